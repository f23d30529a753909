// The module's interface for tools that need less than a whole export: the stand-in host's
// "zebhost convert" (the conversion alone) and "zebhost check" (a dry run of what a load would
// do). Beside the two exports of the module library, this header is all of the module that a
// tool includes: the settings that an export builds from the host's project, the conversion of
// those settings' interface file into a folder, the importer that a load would run, and the
// interface file's fields read as the conversion reads them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/p3project.h"

namespace zeb::tools {

// The settings: zeb::P3Project(project, mode, costFlag) as an export builds them, with
// kModeRuk and kModeQuorl for the mode; the default password's credential is
// kDefaultPasswordCredential. All from settings/p3project.h above.

// Converts the interface file of `settings` into the network files of `settings.networkDir`
// showing the messages as an export does, for a conversion that no importer follows: a password
// that an earlier run left in the project lines (Misc.Tmp) is blanked first, and the new project
// lines get blanks in the password's place, as a run leaves them, unless `keepPassword` (for an
// importer run by hand, which must blank it afterwards). True when the whole file was converted.
[[nodiscard]] bool Convert(P3Project& settings, bool keepPassword = false);

// What a conversion into a folder gave: whether it converted the whole file, and the texts of
// the messages an export would have shown, in their order (recorded, not shown).
struct Conversion {
  bool converted = false;
  std::vector<std::string> messages;
};

// Converts the interface file of `settings` into `folder` in place of the project's network
// directory (settings.networkDir becomes `folder`, which must fit it). The schedule detail file
// is read in `folder`: a caller copies it there first.
Conversion ConvertInto(P3Project& settings, const std::string& folder);

// Where a load would find the Integration API: its root, its lib folder (whether that
// exists) and the host's installation directory.
struct IntegrationApi {
  std::string root;
  std::string libDirectory;
  std::string installDirectory;
  bool libExists = false;
};
IntegrationApi LocateIntegrationApi();

// What keeps a load from finding the importer: empty when PMDataImport.jar lies in the host's
// installation directory or the lib folder, else the text that names both and the missing file.
std::string MissingImporterProblem(const IntegrationApi& api);

// The importer's class path as a load builds it from `libDirectory` (';' between entries);
// none when the folder holds no jar.
std::optional<std::string> ImporterClassPath(const std::string& libDirectory);

// The importer's arguments for its check mode on `folder`, quoted as a load quotes them:
// -classpath "CLASSPATH" -Dprimavera.bootstrap.home="ROOT" xmlimport.ImportDemoApp --check
// "FOLDER" (ending in a blank).
std::string ImporterCheckArguments(const std::string& classPath, const std::string& root,
                                   const std::string& folder);

// The variable that names the Java home.
inline constexpr char kJavaHomeVariable[] = "JAVA_HOME";

// The javaw.exe that a load would start (existence untested); `javaHome` is the Java home it
// was found below.
std::string LocateJavaRuntime(std::string& javaHome);

// Starts `program` with `arguments` as a load starts the importer and waits for it; false
// when it cannot be started. `exitCode` receives its exit status.
[[nodiscard]] bool RunAndWait(const char* program, const char* arguments, std::uint32_t* exitCode);

// The interface file's fields as the conversion reads them.
namespace fields {

// The text without its trailing blanks and line feeds (tabs and carriage returns stay).
std::string_view TrimTrailing(std::string_view text);

// How many linked identifiers, types and lags a trimmed relationship record (H) gives.
struct LinkSlots {
  int identifiers = 0;
  int types = 0;
  int lags = 0;
};
LinkSlots CountLinkSlots(std::string_view record);

// Number of assignments (0 to 4) of a trimmed resource assignment record (K).
int CountAssignmentItems(std::string_view record);

// Number of items (0 to 3) of a trimmed resource dictionary record (D).
int CountDictionaryItems(std::string_view record);

// Days with one implied decimal place ("00015" is 1.5 days) to hours: whole working days of
// eight hours (RUK lags and durations), or rounded from days times eight (Quorl lags).
int DaysToWholeDayHours(std::string_view days);
int DaysToRoundedHours(std::string_view days);

// Writes `value` in decimal, right-aligned with blanks in at least `width` characters, exactly
// as snprintf(area, areaSize, "%*lld", width, value) does. The length of the whole text.
int FormatRightAligned(char* area, std::size_t areaSize, long long value, int width);

// The four codes of a RUK activity (category, area, third and account) from its identifier
// and user tag; none when the identifier does not allow them.
std::optional<std::array<std::string, 4>> DictionaryCodes(std::string_view identifier,
                                                          std::string_view userTag);

// The first ten characters of an activity's identifier read as a decimal integer.
long long ActivityNumber(std::string_view identifier);

}  // namespace fields

}  // namespace zeb::tools
