// The settings of one export run, built from the host project, the host's
// project configuration and the user's settings.
#pragma once

#include <string>

class CzoProject;

namespace zeb {

inline constexpr char kModeRuk[] = "RUK";
inline constexpr char kModeQuorl[] = "Quorl";

// The module's default password, the password used when neither the user's
// settings nor the project configuration give one, is the generic
// credential of this name in the user's credential store ("zebhost
// credential set" stores it). None stored means an empty password.
inline constexpr char kDefaultPasswordCredential[] = "zebexport/DefaultPassword";
// For automated tests only: when this environment variable is set, its
// value is the default password instead of the stored one. The loading
// step keeps it out of the environment of every program it starts.
inline constexpr char kDefaultPasswordVariable[] = "ZEBEXPORT_DEFAULT_PASSWORD";

class P3Project {
 public:
  // Fills the settings for `runMode` ("RUK" or "Quorl"). Never fails: every
  // lookup has a fallback. A project directory too long for the fixed
  // fields leaves `networkDir` at "UNTITLED.ZEB" and sets `settingsError`.
  P3Project(CzoProject* project, const char* runMode, int costFlag);
  virtual ~P3Project();
  P3Project(const P3Project&) = delete;
  P3Project& operator=(const P3Project&) = delete;

  bool IsRuk() const { return runMode == kModeRuk; }
  bool IsQuorl() const { return runMode == kModeQuorl; }

  char scheduleTitle[260];
  char networkDir[260];
  char hostProjectName[260];
  char scenarioName[260];
  char primaveraProjectName[260];
  char epsId[260];
  char epsName[260];
  char obsName[260];
  char interfaceFile[1024];
  char userName[1024];
  char password[1024];
  // The project date in numeric form. Wider than two and three characters
  // so that what the date conversion can give (a four-digit year, the month
  // "0-1") is stored whole; longer texts are cut.
  char projectDateDay[16];
  char projectDateMonth[16];
  char projectDateYear[16];
  std::string runMode;
  int costsEnabled = 0;
  // The project's directory as the network files are written there, kept
  // when the run is refused and `networkDir` goes back to "UNTITLED.ZEB":
  // an earlier run's project lines lie there. Empty when the host gave no
  // directory that the network files could use.
  std::string projectDirectory;
  // Non-empty when the project's directory could not be taken over without
  // cutting it; the run refuses with this text instead of writing elsewhere.
  std::string settingsError;

 private:
  void ResetSettings();
  void LoadRukSettings(CzoProject* project);
  void LoadQuorlSettings(CzoProject* project);
  // Sets `settingsError` when a value of the Misc.Tmp project line holds a
  // line break, or the password the field separator.
  void RefuseLineBreaks();
};

}  // namespace zeb
