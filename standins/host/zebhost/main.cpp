// zebhost: the stand-in host application's command. It opens a project
// file as the host's current project and either runs the conversion alone
// or calls an export of the module library, as the host does.
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "convert/converter.h"
#include "entry/p3project.h"
#include "standins/host/standin_host.h"
#include "standins/host/zebhost/module_library.h"
#include "zebexport_version.h"

namespace {

// Turns a command line into one action on a project: a credential command, help or version text, a
// conversion, a call of the module's export, or a check. The project file is loaded into the
// host's current project first, and its warnings are copied before the commands part ways. Convert
// and run both end in one success flag that picks the closing message and the exit status, while
// check hands its own result straight back. Bad arguments and a project file that cannot be loaded
// end with status 2 before any conversion starts.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage:\n"
    "  zebhost convert PROJECT.ini [--mode RUK|Quorl] [--costs]\n"
    "  zebhost run PROJECT.ini [--mode RUK|Quorl] [--costs]\n"
    "  zebhost --help\n"
    "  zebhost --version\n"
    "\n"
    "Opens PROJECT.ini as the host's current project and then\n"
    "  convert  builds the run's settings and converts the schedule interface file\n"
    "           into the network files (no loading);\n"
    "  run      calls the module's export of the mode, as the host does:\n"
    "           RUK_Create_Schedule_Import_init or P3Project_Create_Schedule_Import_init\n"
    "           of the zebexport library next to this program.\n"
    "\n"
    "Options:\n"
    "  --mode RUK|Quorl  run mode (default RUK)\n"
    "  --costs           convert costs too (RUK only)\n"
    "\n"
    "Project file (INI; comments on lines of their own begin with ';' or '#';\n"
    "relative paths are taken from the project file's folder):\n"
    "  [Project]            Name, Scenario, Directory\n"
    "  [Host]               DataDir, InstallDir\n"
    "  [Settings\\Schedule]  the user's settings, e.g. UserName\n"
    "  [Config N]           items of configuration N (2227, 10001, 10015)\n"
    "\n"
    "Exit status: 0 success, 1 the conversion or run failed, 2 bad arguments or\n"
    "a missing or malformed project file.\n"
    "Status lines and the error dialog are written to standard error.\n";

enum class Command { kConvert, kRun };

// ParseArguments hands one out after it has seen a project file argument and refused costs in the
// Quorl mode, so the code after it does not test this again.
struct Arguments {
  Command command = Command::kConvert;
  std::string projectFile;
  std::string mode = zeb::kModeRuk;
  bool costs = false;
};

// The returned status suits a caller that can pass it on. ParseArguments drops it, and main
// returns the same status when it gets nullopt.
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
  const std::string_view command = argv[1];
  Arguments arguments;
  if (command == "convert") {
    arguments.command = Command::kConvert;
  } else if (command == "run") {
    arguments.command = Command::kRun;
  } else {
    UsageError("unknown command \"" + std::string(command) + "\"");
    return std::nullopt;
  }
  bool haveProject = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--costs") {
      arguments.costs = true;
    } else if (argument == "--mode" || argument.substr(0, 7) == "--mode=") {
      std::string_view mode;
      if (argument == "--mode") {
        if (i + 1 >= argc) {
          UsageError("--mode needs a value (RUK or Quorl)");
          return std::nullopt;
        }
        mode = argv[++i];
      } else {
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
  // The name chosen here and the function type chosen below must stay paired, since the RUK export
  // takes a costs flag and the other one does not.
  const char* name = arguments.mode == zeb::kModeRuk ? "RUK_Create_Schedule_Import_init"
                                                     : "P3Project_Create_Schedule_Import_init";
  void* symbol = zebhost::FindModuleExport(name);
  if (symbol == nullptr) return std::nullopt;
  int result = 0;
  if (arguments.mode == zeb::kModeRuk) {
    RukExport run = nullptr;
    // The address arrives as an object pointer. Copying its bytes avoids a direct cast to a
    // function pointer, which C++ supports only conditionally.
    std::memcpy(&run, &symbol, sizeof run);
    result = run(project, arguments.costs ? 1 : 0);
  } else {
    QuorlExport run = nullptr;
    std::memcpy(&run, &symbol, sizeof run);
    result = run(project);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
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

  char error[1024] = {};
  if (zebhost_LoadProjectFile(arguments->projectFile.c_str(), error, sizeof error) == 0) {
    std::fprintf(stderr, "zebhost: %s\n", error);
    return kExitUsage;
  }
  CzoProject* project = zebhost_Project();

  if (arguments->command == Command::kConvert) {
    try {
      zeb::P3Project settings(project, arguments->mode.c_str(), arguments->costs ? 1 : 0);
      return zeb::ConvertInterfaceFile(settings) != 0 ? kExitSuccess : kExitFailure;
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "zebhost: conversion failed: %s\n", failure.what());
      return kExitFailure;
    }
  }
  const std::optional<int> result = CallExport(*arguments, project);
  if (!result) return kExitFailure;
  return *result != 0 ? kExitSuccess : kExitFailure;
}
