// The stand-in host's own control surface: what zebhost and the tests use to
// give the host services of host/host.h a project to answer from, and to see
// what the module did with the status window and the error dialog.
//
// A project file is INI text:
//   [Project]  Name, Scenario (absent or empty: none), Directory
//              (zoGetProjectDir's answer; absent: it fails)
//   [Host]     DataDir (CzoAppFiles::GetGAVDir; absent: it fails),
//              InstallDir (ZoRegGetInstallDir "SourceDir")
//   [Settings\Schedule]  the user's settings (ZoRegGetUserInfo)
//   [Config N] one section per usable configuration; a missing key is an
//              item that is not present, an empty value an item present and
//              empty.
// Comments are lines of their own beginning with ";" or "#"; a value is the
// whole text after "=", trimmed; relative paths (Directory, DataDir,
// InstallDir and the user's IntegrationRoot) are taken from the project
// file's folder. A UTF-8 byte order mark at the start is skipped.
#pragma once

#include "host/host.h"

extern "C" {

// Loads a project file and makes it the current project. 0 and a one-line
// reason in `error` (capacity `errorSize`) when the file is missing or
// malformed; the previous project then stays current.
ZEBHOST_API int zebhost_LoadProjectFile(const char* path, char* error, int errorSize);
// As above from INI text; relative paths are taken from `baseDirectory`.
ZEBHOST_API int zebhost_LoadProjectText(const char* text, const char* baseDirectory, char* error,
                                        int errorSize);
// What the current project's file holds that nobody reads, one line each
// beginning "line N: " (the key's or the section's own line): unknown
// sections "Settings\..." and configurations, unknown keys and items, and
// names that differ only in case where names are case-sensitive.
ZEBHOST_API int zebhost_ProjectWarningCount();
// Warning `index` (from 0), or null.
ZEBHOST_API const char* zebhost_ProjectWarningAt(int index);
// The current project; null before the first successful load.
ZEBHOST_API CzoProject* zebhost_Project();
// Forgets the current project and every recorded event.
ZEBHOST_API void zebhost_Reset();

// Every call of the status window and error dialog services is recorded as
// one event text:
//   "status_init TITLE", "status_write PROGRESS LINE TEXT", "status_close",
//   "close_errors", "show_errors PATH"
ZEBHOST_API int zebhost_EventCount();
ZEBHOST_API const char* zebhost_EventAt(int index);
ZEBHOST_API void zebhost_ClearEvents();
// The owner window given to the last error dialog call (close or show); null
// when none was given or the events were cleared since.
ZEBHOST_API void* zebhost_LastDialogOwner();
}
