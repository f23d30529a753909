/*
 * Collects the paths for starting the Java importer from the user's settings, the environment, the
 * registry and directory searches. The lib directory that LocateIntegrationApi finds is what
 * BuildImporterClassPath searches for jars and MissingImporterProblem checks for the importer. The
 * Java runtime is looked up separately, first through JAVA_HOME and then through the registry.
 * Nothing is cached, so each call reads the machine's state anew. Failed jar searches are reported
 * through the thread's last error code, which has to be still intact when ShowLastSystemError
 * reads it.
 */
#include "load/discovery.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "load/registry.h"
#include "platform/platform.h"
#include "text/number.h"
#include "text/text.h"

namespace zeb {

namespace {

constexpr char kInstallDirectoryName[] = "SourceDir";
constexpr char kJavaHomeValue[] = "JavaHome";

// The text of a host buffer, never read past its end.
std::string FromHostBuffer(const char* buffer) {
  return std::string(buffer, strnlen(buffer, kHostBufferSize));
}

// The result code can be ignored because the host terminates the buffer even when it returns 0.
std::string InstallDirectory() {
  char buffer[kHostBufferSize] = {};
  ZoRegGetInstallDir(kInstallDirectoryName, buffer, kHostBufferSize);
  return FromHostBuffer(buffer);
}

std::string Joined(std::string_view directory, std::string_view name) {
  return JoinWithSeparator(directory, name, platform::kPathSeparator);
}

std::string JavawBelow(const std::string& javaHome) {
  return Joined(Joined(javaHome, "bin"), "javaw.exe");
}

// The strict size comparison keeps out a file named just ".jar"; case does not matter, so "A.JAR"
// passes.
bool IsJarName(std::string_view name) {
  constexpr std::string_view kJarExtension = ".jar";
  return name.size() > kJarExtension.size() &&
         EqualsIgnoreCase(name.substr(name.size() - kJarExtension.size()), kJarExtension);
}

}  // namespace

IntegrationApiLocation LocateIntegrationApi() {
  IntegrationApiLocation location;
  // This root is provisional: a user's setting that can be read replaces it below.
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
    // The search is for the lib entry itself, not for jars in it. A lib directory without jars
    // therefore passes here and is refused later by BuildImporterClassPath.
    location.libExists = search.Start(location.libDirectory);
  }
  return location;
}

bool BuildImporterClassPath(const std::string& libDirectory, std::string& classPath) {
  const std::string installDirectory = InstallDirectory();
  // Joining an empty name leaves the directory with a trailing separator. Java searches the class
  // path in order, so classes here and in the importer's jar win over those in the lib jars.
  classPath = Joined(installDirectory, "") + ";";
  classPath += Joined(installDirectory, kImporterJar) + ";";

  platform::FileSearch search;
  if (!search.Start(Joined(libDirectory, "*.jar"))) {
    ShowLastSystemError();
    return false;
  }
  std::vector<std::string> names;
  do {
    // The pattern also matches names whose short (8.3) form ends in .JAR
    // ("readme.jarx"): only a long name that ends in ".jar" is a jar.
    if (search.name() != "." && search.name() != ".." && IsJarName(search.name())) {
      names.push_back(search.name());
    }
  } while (search.Next());
  // Running out of files is the normal end. Another error is shown, but the names collected so far
  // are still used. The code is read before Close, which could replace it.
  if (platform::LastErrorCode() != platform::kErrorNoMoreFiles) ShowLastSystemError();
  search.Close();
  if (names.empty()) {
    // Only names that are no jars: as if nothing had matched.
    platform::SetLastErrorCode(platform::kErrorFileNotFound);
    ShowLastSystemError();
    return false;
  }

  for (std::size_t i = 0; i < names.size(); ++i) {
    // The first jar needs no separator, because the text so far already ends in ";".
    if (i > 0) classPath += ';';
    classPath += Joined(libDirectory, names[i]);
  }
  return true;
}

std::string MissingImporterProblem(const IntegrationApiLocation& location) {
  if (ffile_exists(Joined(location.installDirectory, kImporterJar).c_str())) return {};
  if (!location.libDirectory.empty() &&
      ffile_exists(Joined(location.libDirectory, kImporterJar).c_str())) {
    return {};
  }
  return std::string("the importer ") + kImporterJar +
         " is not in the host's installation directory \"" + location.installDirectory +
         "\" (nor in the Integration API's lib folder \"" + location.libDirectory +
         "\"); install it there, or correct the installation directory";
}

// When JAVA_HOME has no javaw.exe and the registry gives no home either, `javaHome` still holds
// the JAVA_HOME value. The path returned is then the one that has just failed the test, and the
// caller's own test refuses it.
std::string LocateJavaRuntime(std::string& javaHome) {
  if (auto home = platform::GetEnvironmentVariable(kJavaHomeVariable)) {
    javaHome = *home;
    std::string candidate = JavawBelow(javaHome);
    if (ffile_exists(candidate.c_str())) return candidate;
  }
  // Whether a home was found does not matter: the candidate is tested by the caller.
  (void)FindJavaHome(kJavaRuntimesKey, javaHome);
  return JavawBelow(javaHome);
}

bool FindJavaHome(const std::string& keyPath, std::string& javaHome) {
  std::string chosenKey;
  {
    CRegistry runtimes(platform::RegistryRoot::kLocalMachine, keyPath);
    std::string name;
    // With subkeys enumerated as "1.3", "1.8" and "1.7", the first is too old and "1.7" is chosen,
    // because it comes after "1.8".
    while (runtimes.EnumKey(name)) {
      // The last qualifying subkey wins; versions are not compared.
      if (ReadVersionNumber(name) >= kMinimumJavaVersion) chosenKey = keyPath + "\\" + name;
    }
  }
  CRegistry runtime(platform::RegistryRoot::kLocalMachine, chosenKey);
  std::string valueName;
  std::uint32_t type = platform::kRegNone;
  while (runtime.EnumValue(valueName, type)) {
    if (!EqualsIgnoreCase(valueName, kJavaHomeValue)) continue;
    // Reading into a local first keeps the caller's `javaHome` unchanged when the value is empty
    // or cannot be read, which LocateJavaRuntime relies on.
    std::string home;
    if (runtime.QueryString(kJavaHomeValue, home) && !home.empty()) {
      javaHome = std::move(home);
      return true;
    }
  }
  return false;
}

// A name without a leading number gives 0, which is below the minimum, so FindJavaHome passes over
// such subkeys.
double ReadVersionNumber(std::string_view name) { return ReadDecimal(name).value; }

void ShowLastSystemError() {
  // The code is fetched before anything else here, since a later system call could overwrite it.
  const std::string text = platform::SystemErrorText(platform::LastErrorCode());
  platform::ShowMessage(text, "Error", platform::MessageIcon::kError,
                        platform::MessageOwner::kFocusWindow);
}

}  // namespace zeb
