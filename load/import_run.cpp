#include "load/import_run.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "host/host.h"
#include "load/discovery.h"
#include "load/registry.h"
#include "platform/platform.h"
#include "settings/p3project.h"
#include "text/text.h"

namespace zeb {

namespace {

// Message boxes of the run: captions, and texts of the failures.
constexpr char kCaptionNoBlank[] = "Error(Scheduling)";
constexpr char kCaptionBlank[] = "Error (Scheduling)";
constexpr char kCaptionJava[] = "Error in Scheduling";

constexpr char kLibMissingText[] =
    "Integration root directory not found.\nPlease check whether Integration API is installed";
constexpr char kClassPathText[] = "Error in locating Primavera Integration API";
constexpr char kApplicationMissingText[] = "Project Management Application is not found";
constexpr char kRunningBeforeText[] =
    "Please close the Primavera Project Management application before invoking this feature.";
constexpr char kJavawMissingText[] =
    "javaw.exe not found.\nPlease install Java Runtime Environment 8 before using this feature.";
constexpr char kRunningAfterText[] =
    "Scheduling data is loaded to the Primavera Project Management application successfully. "
    "\nUnable to launch Primavera Project Management application as it is already running.";

// Status window lines, all written with progress 100.
constexpr int kStatusProgress = 100;
constexpr char kLoadedStatus[] = "P6 Database is Loaded";
constexpr char kLoadFailedStatus[] = "Error in loading into P6 database";

constexpr std::uint32_t kErrorInvalidParameter = 87;

void ShowRunMessage(const std::string& text, const char* caption) {
  platform::ShowMessage(text, caption, platform::MessageIcon::kNone, platform::MessageOwner::kNone);
}

// A run that is refused before the importer starts, for a reason the
// importer's command line or its error log gives.
void ShowRefusal(const std::string& text) {
  platform::ShowMessage(text, kCaptionJava, platform::MessageIcon::kError,
                        platform::MessageOwner::kNone);
}

std::string Joined(std::string_view directory, std::string_view name) {
  return JoinWithSeparator(directory, name, platform::kPathSeparator);
}

bool HasQuote(std::string_view text) { return text.find('"') != std::string_view::npos; }

bool IsSingleWord(std::string_view text) {
  for (char c : text) {
    if (c == '"' || IsSpace(c)) return false;
  }
  return true;
}

// What the locate phase found: everything the importer's command and the
// launch afterwards need.
struct ImporterSite {
  IntegrationApiLocation api;
  std::string classPath;
  std::string applicationPath;  // empty without a .xer association
  std::string javaw;
  std::optional<HeapSizes> heap;  // given when the heap settings file exists
};

// The importer's command, formed and checked once: the program, its
// arguments and the whole command line that the process receives.
struct ImporterCommand {
  std::string program;
  std::string arguments;
  std::string commandLine;
};

// What the run phase leaves for the judge: the log's path and how the
// importer's process ended.
struct ImportOutcome {
  std::string logPath;
  std::uint32_t exitStatus = 0;
};

// The heap sizes of the heap settings file beside the host's installation,
// nullopt when there is no such file.
std::optional<HeapSizes> ReadHeapSizes(const std::string& installDirectory) {
  const std::string file = Joined(installDirectory, kHeapSettingsFile);
  if (!ffile_exists(file.c_str())) return std::nullopt;
  return HeapSizes{
      platform::ReadIniString(file, kHeapSettingsSection, "Xms", "64m", kHeapSizeBufferSize),
      platform::ReadIniString(file, kHeapSettingsSection, "Xmx", "256m", kHeapSizeBufferSize)};
}

// Locate phase: the Integration API, the class path, the scheduling
// application (which must exist and not run yet), the Java runtime and the
// heap settings. nullopt after the message of what is missing.
std::optional<ImporterSite> LocateImporter() {
  ImporterSite site;
  site.api = LocateIntegrationApi();
  if (!site.api.libExists) {
    ShowRunMessage(kLibMissingText, kCaptionNoBlank);
    return std::nullopt;
  }
  if (!BuildImporterClassPath(site.api.libDirectory, site.classPath)) {
    ShowRunMessage(kClassPathText, kCaptionNoBlank);
    return std::nullopt;
  }
  if (FindApplicationPath(site.applicationPath)) {
    if (!ffile_exists(site.applicationPath.c_str())) {
      ShowRunMessage(kApplicationMissingText, kCaptionBlank);
      status_write(kStatusProgress, kStatusMessageLine, kApplicationMissingText);
      return std::nullopt;
    }
    if (CzoAppUtils::FindProcessId(site.applicationPath.c_str())) {
      ShowRunMessage(kRunningBeforeText, kCaptionBlank);
      return std::nullopt;
    }
  }
  // Without the importer's jar the Java runtime would only say that it cannot
  // find the importer's class.
  if (const std::string missing = MissingImporterProblem(site.api); !missing.empty()) {
    ShowRefusal("The importer was not started: " + missing + ".");
    return std::nullopt;
  }
  std::string javaHome;
  site.javaw = LocateJavaRuntime(javaHome);
  if (!ffile_exists(site.javaw.c_str())) {
    ShowRunMessage(kJavawMissingText, kCaptionJava);
    return std::nullopt;
  }
  site.heap = ReadHeapSizes(site.api.installDirectory);
  return site;
}

// What keeps `command` from carrying exactly the values of `site` and
// `networkDirectory`: a value that would add or split arguments, or a text
// too long for its buffer. Empty when the command can run.
std::string CommandProblem(const ImporterSite& site, const std::string& networkDirectory,
                           const ImporterCommand& command) {
  const std::string notStarted = "The importer was not started: ";
  const struct {
    const char* what;
    const std::string& value;
  } paths[] = {{"Java runtime path", site.javaw},
               {"Integration API root", site.api.root},
               {"network directory", networkDirectory},
               {"class path", site.classPath}};
  for (const auto& path : paths) {
    if (HasQuote(path.value)) {
      return notStarted + "the " + path.what +
             " contains a double quote, which its command line cannot carry:\n" + path.value;
    }
  }
  if (site.heap) {
    const struct {
      const char* key;
      const std::string& value;
    } sizes[] = {{"Xms", site.heap->initial}, {"Xmx", site.heap->maximum}};
    for (const auto& size : sizes) {
      if (!IsSingleWord(size.value)) {
        return notStarted + "the value of " + size.key + " in " + kHeapSettingsFile +
               " contains a blank or a double quote:\n" + size.value;
      }
    }
  }
  if (command.arguments.size() >= kArgumentsBufferSize) {
    return notStarted + "its arguments are longer than " +
           std::to_string(kArgumentsBufferSize - 1) + " characters.";
  }
  if (command.commandLine.size() >= kCommandLineBufferSize) {
    return notStarted + "its command line is longer than " +
           std::to_string(kCommandLineBufferSize - 1) + " characters.";
  }
  return {};
}

// Command phase: the importer's command line, formed once and checked.
// nullopt after the refusal when it cannot carry the values found.
std::optional<ImporterCommand> FormImporterCommand(const ImporterSite& site,
                                                   const std::string& networkDirectory) {
  ImporterCommand command;
  command.program = site.javaw;
  command.arguments =
      FormImporterArguments(site.heap, site.classPath, site.api.root, networkDirectory);
  command.commandLine = FormCommandLine(command.program, command.arguments);
  const std::string problem = CommandProblem(site, networkDirectory, command);
  if (!problem.empty()) {
    ShowRefusal(problem);
    return std::nullopt;
  }
  return command;
}

// Starts `program` with the full command line `commandLine`, waits for it
// and gives the foreground window back; as RunAndWait.
bool RunCommandLineAndWait(const std::string& program, const std::string& commandLine,
                           std::uint32_t* exitCode) {
  const platform::WindowHandle foreground = platform::GetForegroundWindow();
  bool started = false;
  std::uint32_t startError = platform::kErrorSuccess;
  {
    platform::Process process;
    started = process.Start(program, commandLine);
    if (started) {
      const std::uint32_t status = process.Wait();
      if (exitCode != nullptr) *exitCode = status;
    } else {
      startError = platform::LastErrorCode();
    }
  }
  if (foreground != nullptr) platform::SetForegroundWindow(foreground);
  // The caller reports a failed start with the error of the start itself.
  if (!started) platform::SetLastErrorCode(startError);
  return started;
}

// Clears the place of this run's log. An old log is renamed aside (to
// SPANNET.LOG.old, replacing an older one) and removed under that name:
// a program that holds it open with delete sharing may keep a removed
// file in place until it closes it, and then only the name aside stays
// taken. Where the renaming fails, the log is removed where it is. True
// when no log is left in the place (last error set when one is).
bool ClearOldLog(const std::string& logPath) {
  if (!ffile_exists(logPath.c_str())) return true;
  const std::string aside = logPath + kOldLogSuffix;
  if (platform::RenameFile(logPath, aside)) {
    (void)platform::RemoveFile(aside);  // a copy that stays decides nothing
  } else if (!platform::RemoveFile(logPath)) {
    return false;
  }
  if (!ffile_exists(logPath.c_str())) return true;
  // Removed, yet still there: another program holds it open.
  platform::SetLastErrorCode(platform::kErrorSharingViolation);
  return false;
}

// Keeps an environment variable of this process out of the programs that
// start while it lives: every spelling of its name (Windows names are
// case-insensitive, so a program reads any of them as the variable) is
// removed from the environment, then put back.
class VariableKeptFromChildren {
 public:
  explicit VariableKeptFromChildren(const char* name)
      : name_(name),
        read_(platform::GetEnvironmentVariable(name)),
        saved_(platform::EnvironmentVariablesNamed(name)) {
    for (const auto& [spelling, value] : saved_) {
      platform::SetEnvironmentVariable(spelling.c_str(), std::nullopt);
    }
  }
  ~VariableKeptFromChildren() {
    for (const auto& [spelling, value] : saved_) {
      platform::SetEnvironmentVariable(spelling.c_str(), value);
    }
    // Where names are case-insensitive the spellings are one variable now:
    // it gets the value that the module read.
    if (read_) platform::SetEnvironmentVariable(name_, read_);
  }
  VariableKeptFromChildren(const VariableKeptFromChildren&) = delete;
  VariableKeptFromChildren& operator=(const VariableKeptFromChildren&) = delete;

 private:
  const char* name_;
  std::optional<std::string> read_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Run phase: removes the log of an earlier run, runs the importer and waits
// for it. nullopt after the refusal when the old log cannot go or the
// importer cannot be started.
std::optional<ImportOutcome> RunImporter(const ImporterCommand& command,
                                         const std::string& networkDirectory) {
  ImportOutcome outcome;
  // Only a log that this run's importer writes may decide the result.
  outcome.logPath = Joined(networkDirectory, kImporterLogFile);
  if (!ClearOldLog(outcome.logPath)) {
    const std::string reason = platform::SystemErrorText(platform::LastErrorCode());
    ShowRefusal(
        "The importer was not started: the error log of an earlier run could not be "
        "removed:\n" +
        outcome.logPath + "\n" + reason);
    return std::nullopt;
  }
  if (!RunCommandLineAndWait(command.program, command.commandLine, &outcome.exitStatus)) {
    const std::string reason = platform::SystemErrorText(platform::LastErrorCode());
    ShowRefusal("Unable to start the importer \"" + command.program + "\":\n" + reason);
    return std::nullopt;
  }
  status_write(kStatusProgress, kStatusMessageLine, kLoadedStatus);
  status_write(kStatusProgress, kStatusWaitLine, "");
  return outcome;
}

// Judge phase: true when the importer loaded the schedule. A log means
// failure and is shown in the host's error dialog.
bool JudgeImport(const ImportOutcome& outcome, const ImporterCommand& command) {
  if (ffile_exists(outcome.logPath.c_str())) {
    status_write(kStatusProgress, kStatusMessageLine, kLoadFailedStatus);
    // The module runs on the host's thread: the host's main window owns the dialog.
    void* owner = platform::MainWindowOfCurrentThread();
    gav_dlgs_close_errors(owner);
    gav_dlgs_show_errors(owner, outcome.logPath.c_str());
    return false;
  }
  // An importer that ended in failure without a log (the Java runtime could
  // not load it, say) has loaded nothing: that must not read as success.
  if (outcome.exitStatus != 0) {
    status_write(kStatusProgress, kStatusMessageLine, kLoadFailedStatus);
    ShowRefusal("The importer \"" + command.program + "\" ended with exit status " +
                std::to_string(outcome.exitStatus) +
                " without writing its error log; the schedule was not loaded.");
    return false;
  }
  return true;
}

// Launch phase: starts the scheduling application unless it runs already.
// 1 when its launch was requested.
int LaunchApplication(const std::string& applicationPath) {
  if (CzoAppUtils::FindProcessId(applicationPath.c_str())) {
    ShowRunMessage(kRunningAfterText, kCaptionBlank);
    return 0;
  }
  (void)CzoAppUtils::LaunchProcessWait(applicationPath.c_str(),
                                       ApplicationDirectory(applicationPath).c_str());
  return 1;
}

}  // namespace

int LoadIntoP6(const P3Project& settings) {
  return LoadNetworkDirectoryIntoP6(
      std::string(settings.networkDir, strnlen(settings.networkDir, sizeof settings.networkDir)));
}

int LoadNetworkDirectoryIntoP6(const std::string& networkDirectory) {
  // The default password is the module's setting: neither the importer nor
  // the application inherits it.
  const VariableKeptFromChildren keptBack(kDefaultPasswordVariable);
  const std::optional<ImporterSite> site = LocateImporter();
  if (!site) return 0;
  const std::optional<ImporterCommand> command = FormImporterCommand(*site, networkDirectory);
  if (!command) return 0;
  const std::optional<ImportOutcome> outcome = RunImporter(*command, networkDirectory);
  if (!outcome) return 0;
  if (!JudgeImport(*outcome, *command)) return 0;
  return LaunchApplication(site->applicationPath);
}

bool FindApplicationPath(std::string& applicationPath) {
  std::string command;
  if (!ReadOpenCommand("xerFile", command) && !ReadOpenCommand(".xer", command)) return false;
  applicationPath = ApplicationPathFromCommand(command);
  return true;
}

std::string ApplicationPathFromCommand(std::string_view command) {
  const std::size_t slash = command.rfind('/');
  std::string_view part =
      slash == std::string_view::npos ? std::string_view() : command.substr(0, slash);
  while (!part.empty() && IsBlank(part.front())) part.remove_prefix(1);
  while (!part.empty() && IsBlank(part.back())) part.remove_suffix(1);
  std::string path;
  for (char c : part) {
    if (c != '"') path += c;
  }
  return path;
}

bool ReadOpenCommand(const char* className, std::string& command) {
  if (className == nullptr) return false;
  CRegistry association(platform::RegistryRoot::kClassesRoot,
                        std::string(className) + "\\Shell\\open\\command");
  return association.QueryString("", command);
}

std::string ApplicationDirectory(std::string_view path) {
  // The drive stays: without it the directory would name a folder on the
  // current drive, and an application on another drive would not start.
  const std::size_t drive = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
  const std::size_t last = path.find_last_of("\\/");
  if (last == std::string_view::npos || last < drive) return std::string(path.substr(0, drive));
  return std::string(path.substr(0, last + 1));
}

std::string QuotedValue(std::string_view value) {
  std::size_t trailing = 0;
  while (trailing < value.size() && value[value.size() - 1 - trailing] == '\\') ++trailing;
  std::string quoted(value);
  quoted.append(trailing, '\\');
  return quoted;
}

std::string FormImporterArguments(const std::optional<HeapSizes>& heap, std::string_view classPath,
                                  std::string_view integrationRoot,
                                  std::string_view networkDirectory) {
  std::string arguments;
  if (heap) arguments += "-Xms" + heap->initial + " -Xmx" + heap->maximum + " ";
  arguments += "-classpath \"" + QuotedValue(classPath) + "\" ";
  arguments += "-Dprimavera.bootstrap.home=\"" + QuotedValue(integrationRoot) + "\" ";
  arguments += std::string(kImporterClass) + " \"" + QuotedValue(networkDirectory) + "\" ";
  return arguments;
}

std::string FormCommandLine(std::string_view programPath, std::string_view arguments) {
  std::string commandLine = "\"";
  commandLine += programPath;
  commandLine += "\" ";
  commandLine += arguments;
  return commandLine;
}

bool RunAndWait(const char* programPath, const char* arguments, std::uint32_t* exitCode) {
  if (programPath == nullptr || *programPath == '\0' || arguments == nullptr ||
      std::strchr(programPath, '"') != nullptr) {
    platform::SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  return RunCommandLineAndWait(programPath, FormCommandLine(programPath, arguments), exitCode);
}

}  // namespace zeb
