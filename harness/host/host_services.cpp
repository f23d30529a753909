// The stand-in host: answers the host services from the current project
// file, shows the status window and the error dialog on standard error and
// records every call of those two as an event text for the tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/host/file_utils.h"
#include "harness/host/project_file.h"
#include "harness/host/standin_host.h"
#include "host/host.h"

namespace zebhost {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// What one project file says, paths already made absolute.
struct ProjectData {
  std::string name;
  std::string scenario;
  // Absent when the key was not given, which makes the matching host service report failure; the
  // same holds for the two directories below.
  std::optional<std::string> directory;
  std::optional<std::string> dataDir;
  std::optional<std::string> installDir;
  // Sections named "Settings\..." by their name, for ZoRegGetUserInfo.
  std::vector<std::pair<std::string, Entries>> userSettings;
  // By the number in "Config N"; BuildProject refuses a number that appears twice.
  std::map<int, Entries> configs;
};

class StandinProject final : public CzoProject {
 public:
  // The data is const and shared, so a project's answers do not change once it is made. The name
  // pointers it returns last as long as the project holds that data.
  explicit StandinProject(std::shared_ptr<const ProjectData> data) : data_(std::move(data)) {}
  const char* GetProjectName() const override { return data_->name.c_str(); }
  const char* GetScenarioName() const override { return data_->scenario.c_str(); }
  const ProjectData& data() const { return *data_; }

 private:
  std::shared_ptr<const ProjectData> data_;
};

// Everything the C functions below share. A successful load replaces `project` and
// `projectWarnings` but leaves the recorded events; zebhost_Reset clears all four.
struct HostState {
  std::unique_ptr<StandinProject> project;
  std::vector<std::string> events;
  void* dialogOwner = nullptr;               // given to the last error dialog call
  std::vector<std::string> projectWarnings;  // of the current project's file
};

HostState& State() {
  // Made at the first call, so the functions that use it do not depend on the order in which
  // static objects are set up.
  static HostState state;
  return state;
}

// The pointer is good only until the next successful load or reset, which destroys the project
// behind it.
const ProjectData* CurrentData() {
  const HostState& state = State();
  return state.project ? &state.project->data() : nullptr;
}

void Record(std::string event) { State().events.push_back(std::move(event)); }

// Turns a null pointer from a caller into empty text, since building a string or view from null is
// not allowed.
std::string_view Text(const char* text) { return text == nullptr ? std::string_view() : text; }

// Copies `text` into `buffer` of `size` characters when it fits with its
// terminator. An empty buffer text and false when it does not.
bool CopyIfFits(std::string_view text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return false;
  // The terminator needs one character more than the text: "PROJ1" fits a size of 6, while a size
  // of 5 empties the buffer and fails. Text is never cut, so a caller cannot mistake part of a
  // path for the whole.
  if (text.size() >= static_cast<std::size_t>(size)) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

// Parses "Config N" into N.
std::optional<int> ConfigNumber(std::string_view sectionName) {
  constexpr std::string_view kPrefix = "config ";
  // The prefix includes its blank, so "Config" alone or "Config2227" is not a configuration and
  // ends up as an unknown section in BuildProject.
  if (sectionName.size() <= kPrefix.size() ||
      !EqualsNoCase(sectionName.substr(0, kPrefix.size()), kPrefix)) {
    return std::nullopt;
  }
  const std::string_view digits = TrimBlanks(sectionName.substr(kPrefix.size()));
  // Nine digits give at most 999999999, which fits an int, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

constexpr char kScheduleSettings[] = "Settings\\Schedule";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string LineOf(int line) { return "line " + std::to_string(line) + ": "; }

// The names a section's keys are read by: exactly (host items and the
// project file's own keys) or, for registry values, in any case.
enum class NameMatch { kExact, kAnyCase };

// Notes every key of `section` that the host or the module does not read:
// unknown names, and names that differ only in case where names are exact.
void WarnOfUnreadKeys(const IniSection& section, const std::vector<std::string_view>& known,
                      NameMatch match, std::string_view kind, std::vector<std::string>& warnings) {
  // Each key is compared with all known names. One that is read passes silently, one that differs
  // only in case is told the right spelling, and any other gets the list of known names. The
  // result is a warning only; loading goes on.
  for (std::size_t i = 0; i < section.entries.size(); ++i) {
    const std::string& key = section.entries[i].first;
    // Entries and their line numbers are kept in parallel; where a number is lacking, the
    // section's own line stands in.
    const int line = i < section.lines.size() ? section.lines[i] : section.line;
    std::string_view sameButCase;
    bool read = false;
    for (const std::string_view name : known) {
      if (key == name || (match == NameMatch::kAnyCase && EqualsNoCase(key, name))) {
        read = true;
      } else if (EqualsNoCase(key, name)) {
        // Reached only with exact names, as kAnyCase has already accepted such a key above. "name"
        // in [Project] is thus answered with "Name".
        sameButCase = name;
      }
    }
    if (read) continue;
    std::string warning = LineOf(line) + "\"" + key + "\" in [" + section.name + "] ";
    if (!sameButCase.empty()) {
      warning += "is not read: " + std::string(kind) + " names are case-sensitive (the " +
                 std::string(kind) + " is \"" + std::string(sameButCase) + "\")";
    } else {
      // The wording follows `kind`: "is not a key", "is not an item the module reads" or "is not a
      // value the module reads".
      warning += kind == "key" ? "is not a key"
                               : "is not " + std::string(kind == "item" ? "an " : "a ") +
                                     std::string(kind) + " the module reads";
      std::string list;
      for (const std::string_view name : known) {
        list += (list.empty() ? "" : ", ") + std::string(name);
      }
      warning += " (" + list + ")";
      if (EqualsNoCase(key, "Password") && EqualsNoCase(section.name, kScheduleSettings)) {
        warning += "; the RUK password is the UserName value";
      }
    }
    warnings.push_back(std::move(warning));
  }
}

// The items the module reads from each configuration.
std::vector<std::string_view> ConfigItems(int number) {
  // An empty list means the configuration is not read at all, which BuildProject turns into a
  // warning for the whole section. The views refer to string literals and so outlive the returned
  // vector.
  switch (number) {
    case 2227:
      return {"Primavera Project Name"};
    case 10001:
      return {"Project Title"};
    case 10015:
      return {"SpPrimaveraUserName", "SpPrimaveraUserPassword", "SpPrimaveraEPSId",
              "SpPrimaveraEPSName", "SpPrimaveraOBSName"};
    default:
      return {};
  }
}

std::optional<std::string> PathValue(const IniSection* section, std::string_view key,
                                     const std::string& baseDirectory) {
  // The section is null when the file does not have it, as may happen for [Host]. A missing
  // section and a missing key both give no value, while a key with an empty value gives an empty
  // path, since ResolvePath returns that unchanged.
  if (section == nullptr) return std::nullopt;
  const std::string* value = section->Find(key);
  if (value == nullptr) return std::nullopt;
  return ResolvePath(*value, baseDirectory);
}

// Turns a parsed project file into project data; false and a reason when a
// section is not one the stand-in knows. What is not read is noted in
// `warnings`, each naming its line.
bool BuildProject(const IniDocument& document, const std::string& baseDirectory, ProjectData& data,
                  std::vector<std::string>& warnings, std::string& error) {
  // These point into `document` and are used only within this call. If a section appears again,
  // the later one takes the pointer and its values are the ones used.
  const IniSection* project = nullptr;
  const IniSection* host = nullptr;
  for (const IniSection& section : document.sections) {
    if (EqualsNoCase(section.name, "Project")) {
      project = &section;
      WarnOfUnreadKeys(section, {"Name", "Scenario", "Directory"}, NameMatch::kExact, "key",
                       warnings);
    } else if (EqualsNoCase(section.name, "Host")) {
      host = &section;
      WarnOfUnreadKeys(section, {"DataDir", "InstallDir"}, NameMatch::kExact, "key", warnings);
    } else if (StartsWithNoCase(section.name, "Settings\\")) {
      // A copy, so that the path can be resolved for the host service while the parsed document
      // stays as it was.
      Entries entries = section.entries;
      if (EqualsNoCase(section.name, kScheduleSettings)) {
        WarnOfUnreadKeys(section, {"UserName", "IntegrationRoot"}, NameMatch::kAnyCase, "value",
                         warnings);
        // The Integration API root is a path like the others of the file.
        for (auto& [name, value] : entries) {
          if (EqualsNoCase(name, "IntegrationRoot")) value = ResolvePath(value, baseDirectory);
        }
      } else {
        warnings.push_back(LineOf(section.line) + "section [" + section.name +
                           "] is not read: the module reads the user's settings of [" +
                           kScheduleSettings + "] only");
      }
      // Sections that drew the warning are stored as well, so ZoRegGetUserInfo can still answer
      // for them.
      data.userSettings.emplace_back(section.name, std::move(entries));
    } else if (const std::optional<int> number = ConfigNumber(section.name)) {
      // Compared by number, not by text: "Config 7" and "Config 007" are the same configuration
      // and the second is an error.
      if (data.configs.count(*number) != 0) {
        error = "configuration " + std::to_string(*number) + " appears twice (line " +
                std::to_string(section.line) + ")";
        return false;
      }
      const auto items = ConfigItems(*number);
      if (items.size() == 0) {
        warnings.push_back(LineOf(section.line) + "section [" + section.name +
                           "] is not read: the module reads configurations 2227, 10001 and "
                           "10015 only");
      } else {
        WarnOfUnreadKeys(section, items, NameMatch::kExact, "item", warnings);
      }
      // Kept even when the warnings above call it unread, so CzoProjectConfig finds every
      // configuration of the file.
      data.configs.emplace(*number, section.entries);
    } else {
      error = "unknown section [" + section.name + "] (line " + std::to_string(section.line) + ")";
      return false;
    }
  }
  // Only [Project] is required. Without [Host] the load succeeds and the services for the data and
  // install directories fail later.
  if (project == nullptr) {
    error = "no [Project] section";
    return false;
  }
  if (const std::string* name = project->Find("Name")) data.name = *name;
  if (const std::string* scenario = project->Find("Scenario")) data.scenario = *scenario;
  data.directory = PathValue(project, "Directory", baseDirectory);
  data.dataDir = PathValue(host, "DataDir", baseDirectory);
  data.installDir = PathValue(host, "InstallDir", baseDirectory);
  return true;
}

int LoadText(std::string_view text, const std::string& baseDirectory, std::string& error) {
  IniDocument document;
  // The new project is built aside, and the shared state is touched only after parsing and
  // checking have both succeeded. A failed load therefore leaves the former project and its
  // warnings in force.
  if (!ParseIni(text, document, error)) return 0;
  auto data = std::make_shared<ProjectData>();
  std::vector<std::string> warnings;
  // The base is made absolute now, so a later change of the current directory does not move the
  // project's paths.
  if (!BuildProject(document, AbsoluteDirectory(baseDirectory), *data, warnings, error)) return 0;
  // This destroys the former project, so pointers handed out by zebhost_Project or taken from its
  // data must not be used afterwards.
  State().project = std::make_unique<StandinProject>(std::move(data));
  State().projectWarnings = std::move(warnings);
  return 1;
}

void ReportError(const std::string& reason, char* error, int errorSize) {
  if (error == nullptr || errorSize <= 0) return;
  // Unlike CopyIfFits this cuts a text that is too long, as part of a reason still helps; snprintf
  // ends it with a terminator in either case.
  std::snprintf(error, static_cast<std::size_t>(errorSize), "%s", reason.c_str());
}

}  // namespace
}  // namespace zebhost

using zebhost::CopyIfFits;
using zebhost::CurrentData;
using zebhost::Record;
using zebhost::Text;

// ---------------------------------------------------------------------------
// Stand-in control

extern "C" {

// Relative paths in the file are taken from the file's own folder. On failure 0 is returned and
// the reason, led by the file name, goes into `error` when there is room for one.
int zebhost_LoadProjectFile(const char* path, char* error, int errorSize) {
  const std::string file(Text(path));
  std::ifstream in(file, std::ios::binary);
  if (file.empty() || !in) {
    zebhost::ReportError("cannot open project file \"" + file + "\"", error, errorSize);
    return 0;
  }
  std::ostringstream content;
  content << in.rdbuf();
  std::string reason;
  if (zebhost::LoadText(content.str(), zebhost::ParentDirectoryOf(file), reason) == 0) {
    zebhost::ReportError("project file \"" + file + "\": " + reason, error, errorSize);
    return 0;
  }
  return 1;
}

// With no file there is no folder to start from, so the caller names the base; null or empty means
// the current directory.
int zebhost_LoadProjectText(const char* text, const char* baseDirectory, char* error,
                            int errorSize) {
  std::string reason;
  if (zebhost::LoadText(Text(text), std::string(Text(baseDirectory)), reason) == 0) {
    zebhost::ReportError(reason, error, errorSize);
    return 0;
  }
  return 1;
}

CzoProject* zebhost_Project() { return zebhost::State().project.get(); }

int zebhost_ProjectWarningCount() {
  return static_cast<int>(zebhost::State().projectWarnings.size());
}

// Null for an index out of range. The text belongs to the state and lasts until the next
// successful load or reset.
const char* zebhost_ProjectWarningAt(int index) {
  const auto& warnings = zebhost::State().projectWarnings;
  if (index < 0 || static_cast<std::size_t>(index) >= warnings.size()) return nullptr;
  return warnings[static_cast<std::size_t>(index)].c_str();
}

void zebhost_Reset() {
  zebhost::State().project.reset();
  zebhost::State().projectWarnings.clear();
  zebhost::State().events.clear();
  zebhost::State().dialogOwner = nullptr;
}

int zebhost_EventCount() { return static_cast<int>(zebhost::State().events.size()); }

// The pointer should be used before another event is recorded or the list is cleared, as either
// can move or destroy the text.
const char* zebhost_EventAt(int index) {
  const auto& events = zebhost::State().events;
  if (index < 0 || static_cast<std::size_t>(index) >= events.size()) return nullptr;
  return events[static_cast<std::size_t>(index)].c_str();
}

// Lets a test begin a new record of calls while the loaded project stays, which zebhost_Reset
// would drop.
void zebhost_ClearEvents() {
  zebhost::State().events.clear();
  zebhost::State().dialogOwner = nullptr;
}

void* zebhost_LastDialogOwner() { return zebhost::State().dialogOwner; }

}  // extern "C"

// ---------------------------------------------------------------------------
// Project and configuration

CzoProject::~CzoProject() = default;

// No size is passed, so each buffer must hold 2048 characters. Without a loaded project both are
// left untouched.
void CzoGAVLib::GetCurrentProjectScenario(char* projectName, char* scenarioName) {
  constexpr int kSize = 2048;
  const zebhost::ProjectData* data = CurrentData();
  if (data == nullptr) return;
  // Names longer than the buffers cannot be handed over; the buffers then
  // read empty.
  CopyIfFits(data->name, projectName, kSize);
  CopyIfFits(data->scenario, scenarioName, kSize);
}

// The buffer is emptied before any check, so after a failure it reads as empty text. A null
// project name is refused, but a null scenario is taken as an empty one and matches a project
// without a scenario.
int zoGetProjectDir(const char* projectName, const char* scenarioName, char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  const zebhost::ProjectData* data = CurrentData();
  // The host resolves only the project it has open, in its scenario.
  if (data == nullptr || !data->directory || projectName == nullptr ||
      Text(projectName) != data->name || Text(scenarioName) != data->scenario) {
    return 0;
  }
  return CopyIfFits(*data->directory, buffer, size) ? 1 : 0;
}

struct CzoValueObject::Items {
  zebhost::Entries entries;
};

// `valid` is kept apart from the text so that an item with an empty value differs from a slot that
// was never filled.
struct CzoSlot::Value {
  bool valid = false;
  std::string text;
};

CzoBase::~CzoBase() = default;

int CzoBase::IsValid() const { return valid_ ? 1 : 0; }

// Names must match in case, and the first entry of a name wins. When nothing is found the slot
// keeps what it held, so a caller that uses one slot for several items must look at the result or
// call Clear in between.
int CzoValueObject::GetValue(const char* itemName, CzoSlot& slot) const {
  if (items_ == nullptr || itemName == nullptr) return 0;
  for (const auto& [name, value] : items_->entries) {
    if (name == itemName) {
      slot.value_->valid = true;
      slot.value_->text = value;
      return 1;
    }
  }
  return 0;
}

CzoProjectConfig::CzoProjectConfig(CzoProject* project, int number, void*, int) {
  // The early returns leave the object invalid instead of throwing; callers learn this from
  // IsValid, and GetValue then finds no items and gives 0.
  if (project == nullptr) return;
  // A project of the stand-in answers from its own file; any other project
  // object from the current project file.
  const auto* standin = dynamic_cast<const zebhost::StandinProject*>(project);
  const zebhost::ProjectData* data = standin != nullptr ? &standin->data() : CurrentData();
  if (data == nullptr) return;
  const auto found = data->configs.find(number);
  if (found == data->configs.end()) return;
  // The entries are copied, so the configuration keeps answering after the project has been
  // replaced or reset.
  items_ = new Items{found->second};
  valid_ = true;
}

CzoProjectConfig::~CzoProjectConfig() { delete items_; }

// Each slot owns one Value for its whole life, so the other methods can use it without a null
// test. The pointer from Text lasts until the slot is filled again, cleared or destroyed.
CzoSlot::CzoSlot(void*, int) : value_(new Value) {}

CzoSlot::~CzoSlot() { delete value_; }

int CzoSlot::IsValid() const { return value_->valid ? 1 : 0; }

// Gives "" for a slot without a value, never null, so the result can go straight into a string.
const char* CzoSlot::Text() const { return value_->valid ? value_->text.c_str() : ""; }

void CzoSlot::Clear() {
  value_->valid = false;
  value_->text.clear();
}

// ---------------------------------------------------------------------------
// Settings and files

int ZoRegGetUserInfo(const char* key, const char* valueName, char* buffer, int size) {
  // Emptied first, so a caller that ignores the result still reads an ended, empty text.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  const zebhost::ProjectData* data = CurrentData();
  if (data == nullptr || key == nullptr || valueName == nullptr) return 0;
  // Registry names are case-insensitive.
  for (const auto& [section, entries] : data->userSettings) {
    if (!zebhost::EqualsNoCase(section, key)) continue;
    for (const auto& [name, value] : entries) {
      // The first matching value decides: if it does not fit, the call fails and no further entry
      // is tried. A section without the value does not end the search, so a later one of the same
      // name can still supply it.
      if (zebhost::EqualsNoCase(name, valueName)) return CopyIfFits(value, buffer, size) ? 1 : 0;
    }
  }
  return 0;
}

int ZoRegGetInstallDir(const char* valueName, char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  const zebhost::ProjectData* data = CurrentData();
  // "SourceDir", in any case, is the one value name answered here; it stands for InstallDir of the
  // [Host] section.
  if (data == nullptr || !data->installDir || valueName == nullptr ||
      !zebhost::EqualsNoCase(valueName, "SourceDir")) {
    return 0;
  }
  return CopyIfFits(*data->installDir, buffer, size) ? 1 : 0;
}

int CzoAppFiles::GetGAVDir(char* buffer) {
  if (buffer != nullptr) buffer[0] = '\0';
  const zebhost::ProjectData* data = CurrentData();
  if (data == nullptr || !data->dataDir) return 0;
  // The caller gives no size, so the buffer must hold kHostBufferSize characters.
  return CopyIfFits(*data->dataDir, buffer, kHostBufferSize) ? 1 : 0;
}

int ffile_exists(const char* path) {
  return path != nullptr && zebhost::IsExistingFile(path) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Status window and error dialog

void status_init(const char* title, int, int) {
  // The event is a copy of the text, so the caller may reuse its buffer. Flushing after each
  // message keeps the window's output in step with other output of the process.
  Record("status_init " + std::string(Text(title)));
  std::fprintf(stderr, "status init: %s\n", std::string(Text(title)).c_str());
  std::fflush(stderr);
}

void status_write(int progress, int line, const char* text) {
  // The event holds progress, line and text in that order, as in "status_write 40 1 Reading"; the
  // printed message leaves the progress out.
  Record("status_write " + std::to_string(progress) + " " + std::to_string(line) + " " +
         std::string(Text(text)));
  std::fprintf(stderr, "status %d: %s\n", line, std::string(Text(text)).c_str());
  std::fflush(stderr);
}

void status_close() {
  Record("status_close");
  std::fprintf(stderr, "status close\n");
  std::fflush(stderr);
}

void gav_dlgs_close_errors(void* owner) {
  // Only the latest owner is kept, and apart from the event. The event text thus holds no pointer
  // value and can be compared between runs.
  zebhost::State().dialogOwner = owner;
  Record("close_errors");
}

void gav_dlgs_show_errors(void* owner, const char* filePath) {
  zebhost::State().dialogOwner = owner;
  const std::string path(Text(filePath));
  // Recorded before the file is opened, so a test sees the call even when the file cannot be read.
  // A null path becomes empty, fails to open and is reported in the same way.
  Record("show_errors " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "error dialog: %s (cannot be read)\n", path.c_str());
    std::fflush(stderr);
    return;
  }
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  // A missing last line end is added so that the next message on standard error starts on a line
  // of its own.
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::fprintf(stderr, "error dialog: %s\n%s", path.c_str(), text.c_str());
  std::fflush(stderr);
}
