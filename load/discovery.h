// Finds what the importer run needs: the Integration API and its lib
// directory, the importer's class path and the Java runtime's javaw.exe.
// Only reads; creates and changes nothing.
#pragma once

#include <string>
#include <string_view>

namespace zeb {

// The user setting of the Integration API root and the environment variables
// of the Integration API and the Java runtime.
inline constexpr char kScheduleSettingsKey[] = "Settings\\Schedule";
inline constexpr char kIntegrationRootSetting[] = "IntegrationRoot";
inline constexpr char kIntegrationHomeVariable[] = "INTG_HOME";
inline constexpr char kJavaHomeVariable[] = "JAVA_HOME";
// The registry key (below HKEY_LOCAL_MACHINE) of the installed Java runtimes.
inline constexpr char kJavaRuntimesKey[] = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
// The importer's jar, which the class path takes from the host's
// installation directory.
inline constexpr char kImporterJar[] = "PMDataImport.jar";
// The oldest Java runtime version that qualifies.
inline constexpr double kMinimumJavaVersion = 1.4;

struct IntegrationApiLocation {
  std::string root;              // the Integration API root; may be empty
  std::string libDirectory;      // root, separator, "lib"; empty without a root
  std::string installDirectory;  // the host's installation directory
  bool libExists = false;        // a directory search found the lib directory
};

// The Integration API root from the user's "IntegrationRoot" setting, else
// from INTG_HOME; its lib directory; the host's installation directory.
IntegrationApiLocation LocateIntegrationApi();

// Sets `classPath` to the host's installation directory, the importer's jar
// beside it and every "*.jar" of `libDirectory` in search order, joined by
// ";"; a match whose long name does not end in ".jar" is skipped. False
// (after showing the system's error) when no jar is found.
[[nodiscard]] bool BuildImporterClassPath(const std::string& libDirectory, std::string& classPath);

// What keeps the importer from being found: empty when PMDataImport.jar
// lies in the host's installation directory or in the lib directory (both
// on the class path), else the text that names the folders searched and
// the missing file.
std::string MissingImporterProblem(const IntegrationApiLocation& location);

// The javaw.exe candidate: below JAVA_HOME when it exists there, else below
// the Java home that FindJavaHome leaves in `javaHome`. Existence untested.
std::string LocateJavaRuntime(std::string& javaHome);

// The "JavaHome" of the last subkey of `keyPath` (below HKEY_LOCAL_MACHINE)
// whose name reads as a version of at least 1.4. False, and `javaHome`
// untouched, when that subkey has no non-empty "JavaHome".
[[nodiscard]] bool FindJavaHome(const std::string& keyPath, std::string& javaHome);

// A subkey name read as a decimal number the way the C runtime's atof reads
// it (leading number only: "1.8.0_301" is 1.8); 0 when there is none.
double ReadVersionNumber(std::string_view name);

// Shows the system's message for the calling thread's last error code in a
// box captioned "Error" with the error icon, owned by the focus window.
void ShowLastSystemError();

}  // namespace zeb
