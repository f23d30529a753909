#include "load/discovery.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "load/registry.h"
#include "platform/platform.h"

namespace zeb {

namespace {

constexpr char kInstallDirectoryName[] = "SourceDir";
constexpr char kImporterJar[] = "PMDataImport.jar";
constexpr char kJavaHomeValue[] = "JavaHome";

// The text of a host buffer, never read past its end.
std::string FromHostBuffer(const char* buffer) {
  return std::string(buffer, strnlen(buffer, kHostBufferSize));
}

std::string InstallDirectory() {
  char buffer[kHostBufferSize] = {};
  ZoRegGetInstallDir(kInstallDirectoryName, buffer, kHostBufferSize);
  return FromHostBuffer(buffer);
}

std::string Joined(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path += platform::kPathSeparator;
  path += name;
  return path;
}

std::string JavawBelow(const std::string& javaHome) {
  return Joined(Joined(javaHome, "bin"), "javaw.exe");
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

IntegrationApiLocation LocateIntegrationApi() {
  IntegrationApiLocation location;
  if (auto home = platform::GetEnvironmentVariable(kIntegrationHomeVariable)) location.root = *home;
  char setting[kHostBufferSize] = {};
  if (ZoRegGetUserInfo(kScheduleSettingsKey, kIntegrationRootSetting, setting, kHostBufferSize)) {
    location.root = FromHostBuffer(setting);
    location.libDirectory = Joined(location.root, "lib");
  } else if (!location.root.empty()) {
    // Without the user's setting, INTG_HOME names the whole Integration API,
    // its lib directory included.
    location.libDirectory = Joined(location.root, "lib");
  }
  location.installDirectory = InstallDirectory();
  if (!location.libDirectory.empty()) {
    platform::FileSearch search;
    location.libExists = search.Start(location.libDirectory);
  }
  return location;
}

bool BuildImporterClassPath(const std::string& libDirectory, std::string& classPath) {
  const std::string installDirectory = InstallDirectory();
  classPath = Joined(installDirectory, "") + ";";
  classPath += Joined(installDirectory, kImporterJar) + ";";

  platform::FileSearch search;
  if (!search.Start(Joined(libDirectory, "*.jar"))) {
    ShowLastSystemError();
    return false;
  }
  std::vector<std::string> names;
  do {
    if (search.name() != "." && search.name() != "..") names.push_back(search.name());
  } while (search.Next());
  if (platform::LastErrorCode() != platform::kErrorNoMoreFiles) ShowLastSystemError();
  search.Close();

  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) classPath += ';';
    classPath += Joined(libDirectory, names[i]);
  }
  return true;
}

std::string LocateJavaRuntime(std::string& javaHome) {
  if (auto home = platform::GetEnvironmentVariable(kJavaHomeVariable)) {
    javaHome = *home;
    std::string candidate = JavawBelow(javaHome);
    if (ffile_exists(candidate.c_str())) return candidate;
  }
  FindJavaHome(kJavaRuntimesKey, javaHome);
  return JavawBelow(javaHome);
}

bool FindJavaHome(const std::string& keyPath, std::string& javaHome) {
  std::string chosenKey;
  {
    CRegistry runtimes(platform::RegistryRoot::kLocalMachine, keyPath);
    std::string name;
    while (runtimes.EnumKey(name)) {
      // The last qualifying subkey wins; versions are not compared.
      if (ReadVersionNumber(name) >= kMinimumJavaVersion) chosenKey = keyPath + "\\" + name;
    }
  }
  CRegistry runtime(platform::RegistryRoot::kLocalMachine, chosenKey);
  std::string valueName;
  std::uint32_t type = platform::kRegNone;
  while (runtime.EnumValue(valueName, type)) {
    if (!EqualsIgnoringCase(valueName, kJavaHomeValue)) continue;
    std::string home;
    if (runtime.QueryString(kJavaHomeValue, home) && !home.empty()) {
      javaHome = std::move(home);
      return true;
    }
  }
  return false;
}

double ReadVersionNumber(std::string_view name) {
  std::size_t pos = 0;
  while (pos < name.size() && IsSpace(name[pos])) ++pos;
  bool negative = false;
  if (pos < name.size() && (name[pos] == '+' || name[pos] == '-')) {
    negative = name[pos] == '-';
    ++pos;
  }
  // The decimal magnitude of the number (position of its first significant
  // digit relative to the point), to tell an overflow from an underflow.
  const std::size_t numberStart = pos;
  std::size_t digits = 0;
  long magnitude = 0;
  bool significant = false;
  for (; pos < name.size() && IsDigit(name[pos]); ++pos, ++digits) {
    significant = significant || name[pos] != '0';
    if (significant) ++magnitude;
  }
  if (pos < name.size() && name[pos] == '.') {
    for (++pos; pos < name.size() && IsDigit(name[pos]); ++pos, ++digits) {
      if (!significant && name[pos] == '0') --magnitude;
      significant = significant || name[pos] != '0';
    }
  }
  if (digits == 0) return 0.0;
  if (pos < name.size() && (name[pos] == 'e' || name[pos] == 'E')) {
    std::size_t exponent = pos + 1;
    const bool negativeExponent = exponent < name.size() && name[exponent] == '-';
    if (exponent < name.size() && (name[exponent] == '+' || name[exponent] == '-')) ++exponent;
    if (exponent < name.size() && IsDigit(name[exponent])) {
      long exponentValue = 0;
      for (pos = exponent; pos < name.size() && IsDigit(name[pos]); ++pos) {
        if (exponentValue < 100000) exponentValue = exponentValue * 10 + (name[pos] - '0');
      }
      magnitude += negativeExponent ? -exponentValue : exponentValue;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(name.data() + numberStart, name.data() + pos, value,
                                      std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // As atof: a number too large is huge, one too small is zero.
    value = magnitude > 0 ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

void ShowLastSystemError() {
  const std::string text = platform::SystemErrorText(platform::LastErrorCode());
  platform::ShowMessage(text, "Error", platform::MessageIcon::kError,
                        platform::MessageOwner::kFocusWindow);
}

}  // namespace zeb
