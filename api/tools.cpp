/*
 * Forwards the tools' calls to the conversion and load code of namespace zeb and turns the results
 * into the plain types of api/tools.h. Both conversions end in ConvertInterfaceFile and differ in
 * what they do first: Convert deals with the passwords and lets messages appear, while ConvertInto
 * redirects the output folder and records them. Both change the settings object they are given.
 */
#include "api/tools.h"

#include <cstdio>
#include <cstring>

#include "convert/activity_code_fields.h"
#include "convert/converter.h"
#include "convert/fields.h"
#include "load/discovery.h"
#include "load/import_run.h"
#include "load/login_file.h"
#include "platform/platform.h"

namespace zeb::tools {

// Compared as a string_view because == between two arrays would compare their addresses, not their
// text.
static_assert(std::string_view(kJavaHomeVariable) == zeb::kJavaHomeVariable);

bool Convert(P3Project& settings, bool keepPassword) {
  if (!settings.projectDirectory.empty()) {
    const std::string projectLines =
        platform::JoinPath(settings.projectDirectory, kProjectLineFile);
    // A failure here is shown but does not stop the conversion.
    if (!BlankPasswords(projectLines)) {
      platform::ShowMessage("The password could not be removed from " + projectLines + ".", "Error",
                            platform::MessageIcon::kError, platform::MessageOwner::kFocusWindow);
    }
  }
  // Blanks of the same length replace the password in the caller's own settings, so this has to
  // come before the conversion that uses them.
  if (!keepPassword) std::memset(settings.password, ' ', std::strlen(settings.password));
  return ConvertInterfaceFile(settings) != 0;
}

Conversion ConvertInto(P3Project& settings, const std::string& folder) {
  std::snprintf(settings.networkDir, sizeof settings.networkDir, "%s", folder.c_str());
  Conversion conversion;
  // Has to exist before the conversion starts, or messages shown until then would not be recorded.
  platform::MessageRecorder recorder;
  conversion.converted = ConvertInterfaceFile(settings) != 0;
  for (const platform::ShownMessage& message : recorder.messages()) {
    conversion.messages.push_back(message.text);
  }
  return conversion;
}

IntegrationApi LocateIntegrationApi() {
  const IntegrationApiLocation location = zeb::LocateIntegrationApi();
  // Filled by position. The first three fields are all strings, so reordering them in the struct
  // would still compile and mix them up.
  return {location.root, location.libDirectory, location.installDirectory, location.libExists};
}

std::string MissingImporterProblem(const IntegrationApi& api) {
  IntegrationApiLocation location;
  location.root = api.root;
  location.libDirectory = api.libDirectory;
  location.installDirectory = api.installDirectory;
  location.libExists = api.libExists;
  return zeb::MissingImporterProblem(location);
}

std::optional<std::string> ImporterClassPath(const std::string& libDirectory) {
  std::string classPath;
  if (!BuildImporterClassPath(libDirectory, classPath)) return std::nullopt;
  return classPath;
}

std::string ImporterCheckArguments(const std::string& classPath, const std::string& root,
                                   const std::string& folder) {
  // The -D option has to stand before the class name, since java hands everything after the class
  // to the program, as it does with --check.
  return "-classpath \"" + QuotedValue(classPath) + "\" -Dprimavera.bootstrap.home=\"" +
         QuotedValue(root) + "\" " + kImporterClass + " --check \"" + QuotedValue(folder) + "\" ";
}

// The zeb:: prefix is needed here and in the wrappers below: the bare name would find this
// function, which would call itself without end.
std::string LocateJavaRuntime(std::string& javaHome) { return zeb::LocateJavaRuntime(javaHome); }

bool RunAndWait(const char* program, const char* arguments, std::uint32_t* exitCode) {
  return zeb::RunAndWait(program, arguments, exitCode);
}

namespace fields {

std::string_view TrimTrailing(std::string_view text) { return zeb::TrimTrailing(text); }

LinkSlots CountLinkSlots(std::string_view record) {
  const zeb::LinkSlots slots = zeb::CountLinkSlots(record);
  return {slots.identifiers, slots.types, slots.lags};
}

int CountAssignmentItems(std::string_view record) { return zeb::CountAssignmentItems(record); }

int CountDictionaryItems(std::string_view record) { return zeb::CountDictionaryItems(record); }

int DaysToWholeDayHours(std::string_view days) { return zeb::DaysToWholeDayHours(days); }

int DaysToRoundedHours(std::string_view days) { return zeb::DaysToRoundedHours(days); }

int FormatRightAligned(char* area, std::size_t areaSize, long long value, int width) {
  return zeb::FormatRightAligned(area, areaSize, value, width);
}

std::optional<std::array<std::string, 4>> DictionaryCodes(std::string_view identifier,
                                                          std::string_view userTag) {
  zeb::DictionaryCodes codes;
  if (!DeriveDictionaryCodes(identifier, userTag, &codes)) return std::nullopt;
  std::array<std::string, 4> texts;
  // Copied into strings of their own, because codes ends with this call.
  for (int i = 0; i < 4; ++i) texts[i] = std::string(codes.codes[i].view());
  return texts;
}

long long ActivityNumber(std::string_view identifier) { return zeb::ActivityNumber(identifier); }

}  // namespace fields

}  // namespace zeb::tools
