// zebhost: the stand-in host application's command. It opens a project
// file as the host's current project and either runs the conversion alone
// or calls an export of the module library, as the host does.
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/tools.h"
#include "harness/host/check/check_command.h"
#include "harness/host/check/verdict.h"
#include "harness/host/standin_host.h"
#include "harness/host/zebhost/credential.h"
#include "harness/host/zebhost/exit_codes.h"
#include "harness/host/zebhost/module_library.h"
#include "zebexport_version.h"

namespace {

using zebhost::kExitFailure;
using zebhost::kExitSuccess;
using zebhost::kExitUsage;

// Printed with fputs, so a percent sign in it would need no escaping. The limits it states for
// options are enforced in ParseArguments and the exit statuses come from main, so a change there
// has to be repeated here.
constexpr char kUsage[] =
    "Usage:\n"
    "  zebhost convert PROJECT.ini [--mode RUK|Quorl] [--costs] [--quiet] [--keep-password]\n"
    "  zebhost run PROJECT.ini [--mode RUK|Quorl] [--costs] [--quiet]\n"
    "  zebhost check PROJECT.ini [--mode RUK|Quorl] [--costs]\n"
    "  zebhost credential set|clear   (see zebhost credential --help)\n"
    "  zebhost --help\n"
    "  zebhost --version\n"
    "\n"
    "Opens PROJECT.ini as the host's current project and then\n"
    "  convert  builds the run's settings and converts the schedule interface file\n"
    "           into the network files (no loading; Misc.Tmp holds blanks in the\n"
    "           password's place, unless --keep-password);\n"
    "  run      calls the module's export of the mode, as the host does:\n"
    "           RUK_Create_Schedule_Import_init or P3Project_Create_Schedule_Import_init\n"
    "           of the zebexport library next to this program;\n"
    "  check    converts as run does, but into a temporary folder (the project's\n"
    "           network directory is not touched), has the importer check the\n"
    "           files without loading them and prints what it read, every problem,\n"
    "           every warning and what a load would change.\n"
    "On success convert and run name the network files with their line counts;\n"
    "on failure they say what the module does not (which interface file it\n"
    "expected and why, a missing project or data directory).\n"
    "\n"
    "Options:\n"
    "  --mode RUK|Quorl  run mode (default RUK)\n"
    "  --costs           convert costs too (RUK only)\n"
    "  --quiet           convert and run: on success print nothing (the network\n"
    "                    files are not read back to count their lines)\n"
    "  --keep-password   convert: leave the login's password in Misc.Tmp for an\n"
    "                    importer run by hand (which must blank it afterwards)\n"
    "\n"
    "Project file (INI; comments on lines of their own begin with ';' or '#';\n"
    "relative paths are taken from the project file's folder):\n"
    "  [Project]            Name, Scenario, Directory\n"
    "  [Host]               DataDir, InstallDir\n"
    "  [Settings\\Schedule]  the user's settings: UserName, IntegrationRoot\n"
    "  [Config N]           items of configuration N (2227, 10001, 10015)\n"
    "\n"
    "What the project file holds that is not read (unknown keys and items, other\n"
    "[Settings\\...] sections and configurations, names differing only in case\n"
    "where names are case-sensitive) is reported with its line.\n"
    "\n"
    "Exit status: 0 success, 1 the conversion or run failed (check: problems, a\n"
    "load would fail), 2 bad arguments or a missing or malformed project file,\n"
    "3 (check only) warnings but no problems.\n"
    "Status lines and the error dialog are written to standard error.\n";

// Set from the first word of the command line. "credential" is missing because main hands that
// word on before ParseArguments runs.
enum class Command { kConvert, kRun, kCheck };

// The initial values stand for options that were not given. ParseArguments returns a filled object
// only when a project file was named and the options fit together.
struct Arguments {
  Command command = Command::kConvert;
  std::string projectFile;
  std::string mode = zeb::kModeRuk;
  bool costs = false;
  bool quiet = false;         // no verdict on success
  bool keepPassword = false;  // convert: the password stays in Misc.Tmp
};

// The returned status is for callers that end with it. ParseArguments drops it and returns
// nullopt, which main turns into the same kExitUsage.
int UsageError(const std::string& problem) {
  std::fprintf(stderr, "zebhost: %s (see zebhost --help)\n", problem.c_str());
  return kExitUsage;
}

// Parses the command line; nullopt after reporting the problem.
std::optional<Arguments> ParseArguments(int argc, char** argv) {
  if (argc < 2) {
    UsageError("missing command");
    return std::nullopt;
  }
  // A view makes the == comparisons below compare text rather than pointers.
  const std::string_view command = argv[1];
  Arguments arguments;
  if (command == "convert") {
    arguments.command = Command::kConvert;
  } else if (command == "run") {
    arguments.command = Command::kRun;
  } else if (command == "check") {
    arguments.command = Command::kCheck;
  } else {
    UsageError("unknown command \"" + std::string(command) + "\"");
    return std::nullopt;
  }
  // Kept apart from projectFile because an empty argument also counts as the project file. Testing
  // the string for emptiness would let a second file replace it unnoticed.
  bool haveProject = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // An option that belongs to certain commands has the command in its condition. "zebhost check
    // P.ini --quiet" therefore falls through to the branch for a leading '-' and is reported as an
    // unknown option.
    if (argument == "--costs") {
      arguments.costs = true;
    } else if (argument == "--quiet" && arguments.command != Command::kCheck) {
      arguments.quiet = true;
    } else if (argument == "--keep-password" && arguments.command == Command::kConvert) {
      arguments.keepPassword = true;
    } else if (argument == "--mode" || argument.substr(0, 7) == "--mode=") {
      // Both spellings are taken, "--mode Quorl" and "--mode=Quorl". When the option is repeated,
      // the last value wins.
      std::string_view mode;
      if (argument == "--mode") {
        if (i + 1 >= argc) {
          UsageError("--mode needs a value (RUK or Quorl)");
          return std::nullopt;
        }
        // Stepping i here consumes the value. Otherwise the next round would take it for the
        // project file.
        mode = argv[++i];
      } else {
        // 7 is the length of "--mode=". With nothing after the equals sign the value is empty and
        // is refused below as an unknown mode.
        mode = argument.substr(7);
      }
      if (mode != zeb::kModeRuk && mode != zeb::kModeQuorl) {
        UsageError("unknown mode \"" + std::string(mode) + "\" (RUK or Quorl)");
        return std::nullopt;
      }
      arguments.mode = std::string(mode);
    } else if (!argument.empty() && argument[0] == '-') {
      UsageError("unknown option \"" + std::string(argument) + "\"");
      return std::nullopt;
    } else if (haveProject) {
      UsageError("more than one project file (\"" + arguments.projectFile + "\", \"" +
                 std::string(argument) + "\")");
      return std::nullopt;
    } else {
      arguments.projectFile = std::string(argument);
      haveProject = true;
    }
  }
  if (!haveProject) {
    UsageError("missing project file");
    return std::nullopt;
  }
  // Checked after the loop because --costs may stand before --mode, when the final mode is not yet
  // known.
  if (arguments.costs && arguments.mode == zeb::kModeQuorl) {
    UsageError("--costs is only available in the RUK mode");
    return std::nullopt;
  }
  return arguments;
}

using RukExport = int (*)(CzoProject*, int);
using QuorlExport = int (*)(CzoProject*);

// Calls the mode's export of the module library; the export's result, or
// nullopt after reporting why the library or export could not be found.
std::optional<int> CallExport(const Arguments& arguments, CzoProject* project) {
  // The name chosen here and the function type used below must belong to the same mode: the lookup
  // returns a bare address and nothing checks the signature.
  const char* name = arguments.mode == zeb::kModeRuk ? "RUK_Create_Schedule_Import_init"
                                                     : "P3Project_Create_Schedule_Import_init";
  void* symbol = zebhost::FindModuleExport(name);
  if (symbol == nullptr) return std::nullopt;
  int result = 0;
  if (arguments.mode == zeb::kModeRuk) {
    RukExport run = nullptr;
    // The address arrives as an object pointer. Copying its bytes into a function pointer avoids a
    // direct cast between the two kinds, which C++ supports only conditionally; it needs both to
    // have the same size.
    std::memcpy(&run, &symbol, sizeof run);
    result = run(project, arguments.costs ? 1 : 0);
  } else {
    QuorlExport run = nullptr;
    std::memcpy(&run, &symbol, sizeof run);
    // This export has no costs parameter, and ParseArguments has already refused --costs in this
    // mode.
    result = run(project);
  }
  return result;
}

// Says what the command achieved: the network files it left, or why it
// failed where the module says nothing.
void PrintVerdict(CzoProject* project, const Arguments& arguments, bool succeeded) {
  // The settings as the module built them; building them reads only.
  const zeb::P3Project settings(project, arguments.mode.c_str(), arguments.costs ? 1 : 0);
  if (succeeded) {
    // Leaves before NetworkFileLines, so the files are not read back. The failure branch does not
    // look at quiet and reports regardless.
    if (arguments.quiet) return;
    for (const std::string& line : zebhost::check::NetworkFileLines(settings)) {
      std::printf("zebhost: %s\n", line.c_str());
    }
    // Standard output may be buffered when it goes to a file or pipe; the flush hands the lines
    // over before the function returns.
    std::fflush(stdout);
    return;
  }
  const std::vector<std::string> reasons = zebhost::check::SilentFailureReasons(project, settings);
  for (const std::string& reason : reasons) std::fprintf(stderr, "zebhost: %s\n", reason.c_str());
  // With no reason found, one of the two messages below is printed, so a failure that reaches this
  // function gets at least one line.
  if (reasons.empty()) {
    const std::string log = zebhost::check::NetworkFilePath(settings, "SPANNET.LOG");
    // CountFileLines returns -1 for a file that does not exist, so this tests for the log's
    // presence, and an empty log with 0 lines still counts as present. A conversion starts no
    // importer, hence the test for kRun.
    if (arguments.command == Command::kRun && zebhost::check::CountFileLines(log) >= 0) {
      std::fprintf(stderr, "zebhost: the importer did not load the schedule; its log: %s\n",
                   log.c_str());
    } else {
      std::fprintf(stderr, "zebhost: the %s failed; the module's messages above say why\n",
                   arguments.command == Command::kRun ? "run" : "conversion");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the scan for --help, or "zebhost credential --help" would print the general
  // usage. The two words dropped are the program's name and "credential".
  if (argc >= 2 && std::strcmp(argv[1], "credential") == 0)
    return zebhost::CredentialCommand(argc - 2, argv + 2);
  // Looks at every position before the arguments are parsed, so "zebhost convert --help" works
  // without a project file. If both --help and --version are given, the first one decides.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return kExitSuccess;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("zebhost (zebexport) " ZEBEXPORT_VERSION);
      return kExitSuccess;
    }
  }
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) return kExitUsage;

  // Zeroed so that it is a valid empty string even if the loader writes nothing. The loader
  // reports failure by returning 0.
  char error[1024] = {};
  if (zebhost_LoadProjectFile(arguments->projectFile.c_str(), error, sizeof error) == 0) {
    std::fprintf(stderr, "zebhost: %s\n", error);
    return kExitUsage;
  }
  CzoProject* project = zebhost_Project();
  // Copies the texts into strings, so their later use does not depend on how long the host keeps
  // its own.
  std::vector<std::string> projectWarnings;
  for (int i = 0; i < zebhost_ProjectWarningCount(); ++i) {
    projectWarnings.emplace_back(zebhost_ProjectWarningAt(i));
  }

  // The warnings go into the check's own report instead of to standard error, and its result is
  // passed on unchanged because it has a status, 3, that the other commands lack.
  if (arguments->command == Command::kCheck) {
    return zebhost::check::RunCheck(project, arguments->mode, arguments->costs,
                                    zebhost::check::FileNameOf(arguments->projectFile),
                                    projectWarnings, stdout);
  }
  // Printed even with --quiet, which silences just the verdict on success.
  for (const std::string& warning : projectWarnings) {
    std::fprintf(stderr, "zebhost: warning: %s %s\n", arguments->projectFile.c_str(),
                 warning.c_str());
  }

  bool succeeded = false;
  if (arguments->command == Command::kConvert) {
    // The settings are built inside the try block too, so an exception from their constructor is
    // reported in the same way. This path skips PrintVerdict, as the exception's text already
    // gives the reason.
    try {
      zeb::P3Project settings(project, arguments->mode.c_str(), arguments->costs ? 1 : 0);
      succeeded = zeb::tools::Convert(settings, arguments->keepPassword);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "zebhost: conversion failed: %s\n", failure.what());
      return kExitFailure;
    }
  } else {
    const std::optional<int> result = CallExport(*arguments, project);
    // An empty result means that the export was not called and the reason is already printed. A
    // result of 0 means that it ran and failed, which PrintVerdict explains.
    if (!result) return kExitFailure;
    succeeded = *result != 0;
  }
  PrintVerdict(project, *arguments, succeeded);
  return succeeded ? kExitSuccess : kExitFailure;
}
