// The run's settings record: filled from the host project, the project's
// configurations and the user's settings, with a fallback for every lookup.
#include "settings/p3project.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "platform/platform.h"
#include "text/text.h"

namespace zeb {
namespace {

constexpr char kUntitledDirectory[] = "UNTITLED.ZEB";
constexpr char kUserSettingsKey[] = "Settings\\Schedule";
constexpr char kDefaultUserName[] = "admin";

constexpr int kRukConfig = 2227;
constexpr int kTitleConfig = 10001;
constexpr int kLoginConfig = 10015;

// Longest short directory the system's short-path conversion hands back
// (an output buffer of 256 characters).
constexpr std::size_t kMaxShortDirectory = 255;
// The host's name buffers of GetCurrentProjectScenario.
constexpr int kProjectNameBuffer = 2048;
// The EPS identifier keeps at most this many characters.
constexpr std::size_t kMaxEpsId = 33;

std::string_view Text(const char* text) { return text == nullptr ? std::string_view() : text; }

template <std::size_t N>
bool Fits(const char (&)[N], std::string_view text) {
  return text.size() < N;
}

// One item of a configuration: its text when present, read through `slot`,
// which is cleared afterwards so that the next read starts empty.
std::optional<std::string> ReadItem(const CzoProjectConfig& config, const char* item,
                                    CzoSlot& slot) {
  std::optional<std::string> value;
  if (config.GetValue(item, slot) != 0 && slot.IsValid() != 0) {
    value = std::string(Text(slot.Text()));
  }
  slot.Clear();
  return value;
}

// The user's "UserName" setting, when the host has one.
std::optional<std::string> RegistryUserName() {
  char buffer[kHostBufferSize] = {};
  if (ZoRegGetUserInfo(kUserSettingsKey, "UserName", buffer, sizeof buffer) == 0) {
    return std::nullopt;
  }
  buffer[sizeof buffer - 1] = '\0';
  return std::string(buffer);
}

// The module's default password: the user's stored credential; empty
// when there is none. The environment variable, for automated tests,
// takes its place when it is set.
std::string DefaultPassword() {
  if (std::optional<std::string> forTests =
          platform::GetEnvironmentVariable(kDefaultPasswordVariable)) {
    return *forTests;
  }
  return platform::ReadUserCredential(kDefaultPasswordCredential).value_or(std::string());
}

// The project directory of a project and scenario; nullopt when the host
// cannot resolve it.
std::optional<std::string> ProjectDirectory(const char* projectName, const char* scenarioName) {
  char buffer[kHostBufferSize] = {};
  if (zoGetProjectDir(projectName, scenarioName, buffer, sizeof buffer) == 0) return std::nullopt;
  buffer[sizeof buffer - 1] = '\0';
  // An empty answer names no directory: taken as it is, the network files
  // would land in whatever the current directory happens to be.
  if (buffer[0] == '\0') return std::nullopt;
  return std::string(buffer);
}

// Makes `directory` the network directory: as the host gave it when it fits
// the fixed fields, else its short form. A short form is only taken where it
// is needed: under Wine short names are made up from the first characters
// and a 15-bit hash of the long name, so two folders of one parent can have
// the same one, and which of them it names depends on the order in which
// the parent's listing gives them (a folder created beside the project
// while the run goes on can take its place, and the network files would be
// read and written there). False, with `settingsError` set and the network
// directory left as it was, when the directory does not fit without being
// cut.
bool TakeNetworkDirectory(P3Project& settings, const std::string& directory) {
  std::optional<std::string> shortForm;
  if (directory.size() <= kMaxShortDirectory) {
    shortForm = directory;
  } else {
    shortForm = platform::ShortPathForm(directory, kMaxShortDirectory);
    if (!shortForm) {
      settings.settingsError = "The project directory \"" + directory +
                               "\" is too long for the network files (at most " +
                               std::to_string(kMaxShortDirectory) + " characters).";
      return false;
    }
  }
  if (!Fits(settings.networkDir, *shortForm)) {
    settings.settingsError =
        "The project directory \"" + directory + "\" is too long for the network files.";
    return false;
  }
  StoreCut(settings.networkDir, *shortForm);
  settings.projectDirectory = settings.networkDir;
  return true;
}

// Names the schedule interface file `fileName` in the network directory.
// A path too long for its field is refused as a whole: the network directory
// goes back to its initial text and the interface file stays empty.
bool SetInterfaceFile(P3Project& settings, const std::string& fileName) {
  const std::string path = platform::JoinPath(settings.networkDir, fileName);
  if (!Fits(settings.interfaceFile, path)) {
    settings.settingsError =
        "The path of the schedule interface file \"" + path + "\" is too long.";
    StoreCut(settings.networkDir, kUntitledDirectory);
    settings.interfaceFile[0] = '\0';
    return false;
  }
  StoreCut(settings.interfaceFile, path);
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// True when `name`, taken relative to the project directory, stays inside
// it: no drive (no colon at all), no leading separator (an absolute or UNC
// path) and no ".." component. A plain name and a relative subfolder
// ("SUB/DEMO", "SUB\\DEMO") stay inside.
bool StaysInsideProjectDirectory(std::string_view name) {
  if (name.find(':') != std::string_view::npos) return false;
  if (!name.empty() && IsSeparator(name.front())) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// `name` with either separator written as the platform's own.
std::string WithPlatformSeparators(std::string name) {
  for (char& c : name) {
    if (IsSeparator(c)) c = platform::kPathSeparator;
  }
  return name;
}

}  // namespace

P3Project::P3Project(CzoProject* project, const char* runMode, int costFlag) {
  ResetSettings();
  this->runMode = Text(runMode);
  costsEnabled = costFlag;
  if (project == nullptr) return;
  if (IsQuorl()) {
    LoadQuorlSettings(project);
  } else if (IsRuk()) {
    LoadRukSettings(project);
  }
  RefuseLineBreaks();
}

void P3Project::RefuseLineBreaks() {
  // The project line of Misc.Tmp is one line of the network files: a value
  // with a line break in it would end the line early and shift every field
  // after it, so such a value stops the run instead of reaching the file.
  const struct {
    const char* what;
    const char* text;
  } values[] = {{"project name", primaveraProjectName},
                {"schedule title", scheduleTitle},
                {"EPS identifier", epsId},
                {"EPS name", epsName},
                {"OBS name", obsName},
                {"user name", userName},
                {"password", password}};
  if (!settingsError.empty()) return;
  for (const auto& value : values) {
    if (std::strpbrk(value.text, "\r\n") != nullptr) {
      settingsError = std::string("The Primavera ") + value.what +
                      " contains a line break, which the network files cannot carry.";
      return;
    }
  }
  // The fields of the project line end in "| ": a password holding "|"
  // would be split there, the import would fail, and the part after it
  // would stay in the file in clear when the password field is blanked.
  if (std::strchr(password, '|') != nullptr) {
    settingsError =
        "The Primavera password contains \"|\", the field separator of the network files, "
        "which they cannot carry. Set a password without \"|\".";
  }
}

P3Project::~P3Project() = default;

void P3Project::ResetSettings() {
  scheduleTitle[0] = '\0';
  StoreCut(networkDir, kUntitledDirectory);
  hostProjectName[0] = '\0';
  scenarioName[0] = '\0';
  primaveraProjectName[0] = '\0';
  epsId[0] = '\0';
  epsName[0] = '\0';
  obsName[0] = '\0';
  interfaceFile[0] = '\0';
  userName[0] = '\0';
  password[0] = '\0';
  projectDirectory.clear();
  projectDateDay[0] = '\0';
  projectDateMonth[0] = '\0';
  projectDateYear[0] = '\0';
  settingsError.clear();
}

void P3Project::LoadRukSettings(CzoProject* project) {
  const std::optional<std::string> directory =
      ProjectDirectory(project->GetProjectName(), project->GetScenarioName());
  if (!directory) return;
  if (!TakeNetworkDirectory(*this, *directory)) return;
  if (!SetInterfaceFile(*this, "DFLT.NET")) return;

  CzoProjectConfig config(project, kRukConfig, nullptr, 0);
  if (config.IsValid() != 0) {
    CzoSlot slot(nullptr, 0);
    std::string name = ReadItem(config, "Primavera Project Name", slot).value_or("DFLT");
    // Names shorter than four characters are padded with "_".
    if (name.size() < 4) name.append(4 - name.size(), '_');
    StoreCut(primaveraProjectName, name);
    // The name also chooses the interface file, which may lie in a
    // subfolder of the project directory; a name that would lead out of it
    // is refused rather than followed.
    if (!StaysInsideProjectDirectory(name)) {
      settingsError = "The Primavera project name \"" + name +
                      "\" cannot name the schedule interface file: it leads out of the project "
                      "directory.";
      StoreCut(networkDir, kUntitledDirectory);
      interfaceFile[0] = '\0';
      return;
    }
    if (!SetInterfaceFile(*this, WithPlatformSeparators(name) + ".NET")) return;
  }

  const std::optional<std::string> registryUser = RegistryUserName();
  StoreCut(userName, registryUser.value_or(kDefaultUserName));
  StoreCut(password, registryUser ? *registryUser : DefaultPassword());
  StoreCut(epsId, primaveraProjectName);
  StoreCut(epsName, primaveraProjectName);
  StoreCut(obsName, primaveraProjectName);
}

void P3Project::LoadQuorlSettings(CzoProject* project) {
  char projectName[kProjectNameBuffer] = {};
  char scenario[kProjectNameBuffer] = {};
  const char* hostName = project->GetProjectName();
  std::snprintf(projectName, sizeof projectName, "%s", hostName == nullptr ? "" : hostName);
  CzoGAVLib::GetCurrentProjectScenario(projectName, scenario);
  projectName[sizeof projectName - 1] = '\0';
  scenario[sizeof scenario - 1] = '\0';

  std::string title;
  {
    CzoProjectConfig config(project, kTitleConfig, nullptr, 0);
    if (config.IsValid() != 0) {
      CzoSlot slot(nullptr, 0);
      title = ReadItem(config, "Project Title", slot).value_or(scenario);
    }
  }

  const std::optional<std::string> registryUser = RegistryUserName();
  std::string user = registryUser.value_or(kDefaultUserName);
  std::string secret = registryUser ? *registryUser : DefaultPassword();
  std::string eps;
  std::string epsTitle;
  std::string obs;
  {
    CzoProjectConfig config(project, kLoginConfig, nullptr, 0);
    if (config.IsValid() != 0) {
      CzoSlot slot(nullptr, 0);
      if (auto value = ReadItem(config, "SpPrimaveraUserName", slot)) user = std::move(*value);
      if (auto value = ReadItem(config, "SpPrimaveraUserPassword", slot)) {
        secret = std::move(*value);
      }
      if (auto value = ReadItem(config, "SpPrimaveraEPSId", slot)) {
        eps = value->substr(0, kMaxEpsId);
      }
      if (auto value = ReadItem(config, "SpPrimaveraEPSName", slot)) epsTitle = std::move(*value);
      if (auto value = ReadItem(config, "SpPrimaveraOBSName", slot)) obs = std::move(*value);
    }
  }

  StoreCut(primaveraProjectName, title);
  StoreCut(hostProjectName, projectName);
  StoreCut(scenarioName, scenario);

  // The host is asked with the names as it gave them, whole.
  const std::optional<std::string> directory = ProjectDirectory(projectName, scenario);
  if (!directory) return;
  if (!TakeNetworkDirectory(*this, *directory)) return;
  if (!SetInterfaceFile(*this, "SPANNET")) return;

  StoreCut(scheduleTitle, primaveraProjectName);
  StoreCut(epsId, eps.empty() ? std::string_view(primaveraProjectName) : eps);
  StoreCut(epsName, epsTitle.empty() ? std::string_view(primaveraProjectName) : epsTitle);
  StoreCut(obsName, obs.empty() ? std::string_view(primaveraProjectName) : obs);
  StoreCut(userName, user);
  StoreCut(password, secret);
}

}  // namespace zeb
