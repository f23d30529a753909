// Loading the network files into the scheduling database: run the importer
// on the network directory, judge its result, open the application.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "load/load_reporter.h"

namespace zeb {

class P3Project;

// The importer's Java class, its heap settings file and its error log.
inline constexpr char kImporterClass[] = "xmlimport.ImportDemoApp";
inline constexpr char kHeapSettingsFile[] = "PMDataImport.INI";
inline constexpr char kHeapSettingsSection[] = "JAVA_HEAP_MEMORY";
inline constexpr char kImporterLogFile[] = "SPANNET.LOG";
// Appended to the name of an earlier run's log that is put aside.
inline constexpr char kOldLogSuffix[] = ".old";
// Buffer sizes, terminator included: a heap size holds at most 7 characters,
// the importer's arguments 2046 and its whole command line 2047.
inline constexpr std::size_t kHeapSizeBufferSize = 8;
inline constexpr std::size_t kArgumentsBufferSize = 2047;
inline constexpr std::size_t kCommandLineBufferSize = 2048;

// Runs the importer on the settings' network directory and, when it loaded
// the schedule, starts the scheduling application. 1 on success. Each
// message of what failed goes to `reporter` when it happens.
[[nodiscard]] int LoadIntoP6(const P3Project& settings, LoadReporter& reporter);
// The same for a network directory.
[[nodiscard]] int LoadNetworkDirectoryIntoP6(const std::string& networkDirectory,
                                             LoadReporter& reporter);

// The scheduling application's executable from the open command of the
// "xerFile" (else ".xer") file class. True also when the path found is
// empty; false, and `applicationPath` untouched, without an association.
[[nodiscard]] bool FindApplicationPath(std::string& applicationPath);
// The executable part of an open command: the text before its last "/",
// trimmed, without double quotes ("" when the command holds no "/").
std::string ApplicationPathFromCommand(std::string_view command);
// The default value of HKEY_CLASSES_ROOT\<className>\Shell\open\command, read
// as a text value. False, and `command` untouched, when it cannot be read.
[[nodiscard]] bool ReadOpenCommand(const char* className, std::string& command);

// The drive and directory parts of `path` as the C runtime's path splitter
// gives them, trailing separator kept ("C:\P6\" for "C:\P6\PM.exe"); ""
// when the path has no directory.
std::string ApplicationDirectory(std::string_view path);

// Initial and maximum heap sizes of the Java runtime.
struct HeapSizes {
  std::string initial;
  std::string maximum;
};

// `value` for use between double quotes on a Windows command line: a run of
// backslashes at its end is doubled, so the closing quote stays a quote.
std::string QuotedValue(std::string_view value);
// The importer's arguments: heap options (when `heap` is given), the class
// path, the Integration API root and the importer class with the network
// directory, each quoted value between double quotes, ending in a blank.
std::string FormImporterArguments(const std::optional<HeapSizes>& heap, std::string_view classPath,
                                  std::string_view integrationRoot,
                                  std::string_view networkDirectory);
// The command line of a program: its path between double quotes, a blank,
// the arguments.
std::string FormCommandLine(std::string_view programPath, std::string_view arguments);

// Starts `programPath` with `arguments` in its own console at high priority,
// waits for it without a time limit and gives the foreground window back.
// True when the process was started, and then its exit status in
// `*exitCode` when that is given; false (last error set, nothing started)
// when it was not, when the path is missing or empty or holds a double
// quote, or when the arguments are missing.
[[nodiscard]] bool RunAndWait(const char* programPath, const char* arguments,
                              std::uint32_t* exitCode = nullptr);

}  // namespace zeb
