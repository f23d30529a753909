// Every operating-system call that the export module makes, in the module's
// own terms. The Win32 build implements this file in platform/win32, native
// builds in platform/posix (an in-memory registry, posix_spawn processes).
//
// Functions that can fail set the calling thread's last system error
// (LastErrorCode); its codes are Windows error codes on every build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unique_handle.h"

namespace zeb::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Joins a directory and a name with the platform's separator.
std::string JoinPath(std::string_view directory, std::string_view name);

// ---------------------------------------------------------------------------
// System errors
inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorMoreData = 234;
inline constexpr std::uint32_t kErrorNoMoreItems = 259;
inline constexpr std::uint32_t kErrorNotFound = 1168;

// The calling thread's last system error code.
[[nodiscard]] std::uint32_t LastErrorCode();
// Sets the calling thread's last system error code.
void SetLastErrorCode(std::uint32_t code);
// The system's message text for `code` (system message table, user's default
// language, inserts ignored), without the trailing line break. Never empty:
// a code without text gives "Unknown error N".
std::string SystemErrorText(std::uint32_t code);

// ---------------------------------------------------------------------------
// Message boxes
enum class MessageIcon { kNone, kError };
enum class MessageOwner { kNone, kFocusWindow };

struct ShownMessage {
  std::string text;
  std::optional<std::string> caption;  // nullopt: the system's default caption
  MessageIcon icon = MessageIcon::kNone;
  MessageOwner owner = MessageOwner::kNone;
};

// Shows a modal message box with an OK button. `caption` null means the
// system's default caption. Where no box can be shown (native builds, a
// Windows session without a desktop) the message is written to standard
// error as one line "message [CAPTION]: TEXT" with line breaks as "\n".
void ShowMessage(std::string_view text, const char* caption, MessageIcon icon, MessageOwner owner);

// While an object of this class lives, every ShowMessage is also recorded in
// it (for tests). Recorders do not nest.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  const std::vector<ShownMessage>& messages() const { return messages_; }
  void Clear() { messages_.clear(); }

 private:
  friend void ShowMessage(std::string_view, const char*, MessageIcon, MessageOwner);
  std::vector<ShownMessage> messages_;
};

// ---------------------------------------------------------------------------
// Handle kinds: each system's state of an open key, search or process lives
// behind the interface, in platform/win32 or platform/posix, and each kind
// has one owner type.
namespace internal {
struct RegistryKeyState;
struct FileSearchState;
struct ProcessState;
void CloseRegistryKey(RegistryKeyState* key);
void CloseFileSearch(FileSearchState* search);
// Closes the handles of a started process; natively reaps it if it has ended.
void CloseProcess(ProcessState* process);
}  // namespace internal

using RegistryKeyHandle = UniqueHandle<internal::RegistryKeyState*, &internal::CloseRegistryKey>;
using FileSearchHandle = UniqueHandle<internal::FileSearchState*, &internal::CloseFileSearch>;
using ProcessHandle = UniqueHandle<internal::ProcessState*, &internal::CloseProcess>;

// ---------------------------------------------------------------------------
// Files and paths

// The short (8.3) form of an existing path; the path itself where the file
// system has no short names. nullopt (last error set) when the path does not
// exist or the short form does not fit `maxLength` characters.
[[nodiscard]] std::optional<std::string> ShortPathForm(const std::string& path,
                                                       std::size_t maxLength);

// Deletes a file. False (last error set) when it could not be deleted. A
// file that another program holds open with delete sharing may stay in
// place until that program closes it, although the call succeeded.
[[nodiscard]] bool RemoveFile(const std::string& path);

// Renames `from` to `to`, replacing a file `to`. False (last error set) when
// it could not be renamed.
[[nodiscard]] bool RenameFile(const std::string& from, const std::string& to);

// Creates `path` empty (truncating a file there) readable and writable by
// the current user alone: on Windows with an explicit, protected access list
// that grants the user full access and nobody else anything, natively with
// mode 0600. False (last error set) when it could not be created or its
// access could not be restricted.
[[nodiscard]] bool CreateOwnerOnlyFile(const std::string& path);

// A directory search over one pattern ("dir\*.jar", or an exact path). Owns
// the search handle; move-only; closes the search in its destructor. Entries
// come in the order the file system delivers them, "." and ".." included.
class FileSearch {
 public:
  // Starts a search; on true name() is the first entry. False when nothing
  // matches or the search failed (last error set, kErrorFileNotFound when
  // nothing matches).
  [[nodiscard]] bool Start(const std::string& pattern);
  // Advances to the next entry. False at the end (last error
  // kErrorNoMoreFiles) or on any other error.
  [[nodiscard]] bool Next();
  // The current entry's name (no directory part).
  const std::string& name() const { return name_; }
  // Ends the search; does nothing when none is open.
  void Close() { search_.reset(); }

 private:
  FileSearchHandle search_;
  std::string name_;
};

// ---------------------------------------------------------------------------
// Registry (read only)
enum class RegistryRoot { kClassesRoot, kCurrentUser, kLocalMachine };

inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// One open registry key, opened for reading. Move-only; closes the key in its
// destructor. Status results are Windows error codes (kErrorSuccess, ...).
class RegistryKey {
 public:
  // Opens `subkey` below `root` with read access and no registry-view flag
  // (an empty subkey opens the root itself). Closes any key held before.
  [[nodiscard]] std::uint32_t Open(RegistryRoot root, const std::string& subkey);
  // Closes the key; does nothing when none is open.
  void Close() { key_.reset(); }
  // Whether a key is open.
  bool is_open() const { return key_.valid(); }

  // Name of the subkey at `index` into `name` (capacity `*length`
  // characters, terminator included); `*length` becomes the name's length.
  // kErrorMoreData when the name does not fit, kErrorNoMoreItems past the end.
  [[nodiscard]] std::uint32_t EnumSubkey(std::uint32_t index, char* name,
                                         std::uint32_t* length) const;
  // Name and type of the value at `index`, as EnumSubkey.
  [[nodiscard]] std::uint32_t EnumValue(std::uint32_t index, char* name, std::uint32_t* length,
                                        std::uint32_t* type) const;
  // Type and data of value `name` ("" is the default value). With `data`
  // null only the type and the size are reported. `*size` is the data
  // buffer's size in, the data's size out; kErrorMoreData when it does not fit.
  [[nodiscard]] std::uint32_t QueryValue(const char* name, std::uint32_t* type, void* data,
                                         std::uint32_t* size) const;

 private:
  RegistryKeyHandle key_;
};

// Replaces every %NAME% of `text` by the environment variable's value, as
// the system's expansion does (unknown names stay as they are).
std::string ExpandEnvironmentReferences(const std::string& text);

// ---------------------------------------------------------------------------
// Environment and settings files

// The value of an environment variable; nullopt when it is not set.
std::optional<std::string> GetEnvironmentVariable(const char* name);
// Sets (or, with nullopt, removes) an environment variable of this process.
void SetEnvironmentVariable(const char* name, const std::optional<std::string>& value);
// The variables of this process's environment whose names equal `name` in
// any case ("Path" and "PATH"), as name and value, in the environment's
// order. Windows names are case-insensitive, yet an environment block can
// hold two spellings (a Unix environment taken over by Wine, say), and a
// program started from it receives both.
std::vector<std::pair<std::string, std::string>> EnvironmentVariablesNamed(std::string_view name);

// ---------------------------------------------------------------------------
// The user's credential store: generic credentials of the current user
// (Windows Credential Manager; natively files of mode 0600 in the folder
// zebexport/credentials of $XDG_CONFIG_HOME or ~/.config).

// The secret stored under `target`; nullopt when there is none.
[[nodiscard]] std::optional<std::string> ReadUserCredential(const std::string& target);
// Stores `secret` under `target` for the current user on this machine,
// replacing what was stored. False (last error set) when it failed.
[[nodiscard]] bool WriteUserCredential(const std::string& target, const std::string& secret);
// Removes the secret stored under `target`. False (last error set,
// kErrorNotFound when there was none) when nothing was removed.
[[nodiscard]] bool DeleteUserCredential(const std::string& target);

// One line of standard input without its line end, read without echo and
// after `prompt` on standard error when standard input is a terminal (a
// console on Windows); nullopt at the end of the input before any character.
[[nodiscard]] std::optional<std::string> ReadSecretLine(const char* prompt);

// Reads KEY of [SECTION] from an INI file as the private-profile reader
// does: `defaultValue` when the file, section or key is missing; the result
// is cut to `bufferSize` - 1 characters.
std::string ReadIniString(const std::string& file, const char* section, const char* key,
                          const char* defaultValue, std::size_t bufferSize);

// ---------------------------------------------------------------------------
// Processes and windows
using WindowHandle = void*;

// The window in the foreground, or null.
WindowHandle GetForegroundWindow();
// Brings `window` to the foreground.
void SetForegroundWindow(WindowHandle window);
// The calling thread's main window: its first visible top-level window that
// has no owner (in z-order); null when it has none. Natively always null.
WindowHandle MainWindowOfCurrentThread();

// A started process: owns its process and thread handles, closes both in its
// destructor. Move-only.
class Process {
 public:
  // Starts `program` with the full command line `commandLine` (split into
  // arguments by the Windows rules) in a new console and process group, at
  // high priority, with the caller's environment, current directory and
  // startup information (its show-window value or-ed with SW_SHOW). False
  // (last error set) when the process could not be created.
  [[nodiscard]] bool Start(const std::string& program, const std::string& commandLine);
  // Waits without a time limit until the process has ended; its exit code
  // (0xFFFFFFFF, last error set, when no process was started).
  [[nodiscard]] std::uint32_t Wait();
  // Whether Start started a process that this object still owns.
  bool started() const { return process_.valid(); }

 private:
  ProcessHandle process_;
};

// Splits a command line into arguments by the Windows rules (quotes group,
// backslashes before a quote escape it).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// ---------------------------------------------------------------------------
// Clock
struct LocalDate {
  int day = 1;    // 1-31
  int month = 1;  // 1-12
  int year = 2000;
};
// Today's date in local time, or the fixed date while one is set.
LocalDate CurrentLocalDate();
// Fixes the date that CurrentLocalDate returns (nullopt: the real clock).
void SetFixedDateForTesting(std::optional<LocalDate> date);

}  // namespace zeb::platform
