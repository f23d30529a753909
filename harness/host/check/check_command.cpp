// The dry run: conversion into a temporary folder, the importer's check
// mode, and the report.
#include "harness/host/check/check_command.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>

#include "api/tools.h"
#include "contract/network_files.h"
#include "harness/host/check/analysis.h"
#include "harness/host/check/importer_process.h"
#include "harness/host/check/importer_report.h"
#include "harness/host/check/review_lines.h"
#include "harness/host/check/verdict.h"
#include "host/host.h"
#include "platform/platform.h"

namespace zebhost::check {
namespace {

namespace fs = std::filesystem;

// The importer's check writes this file into the folder it is given. RunImporterCheck takes a
// missing file as a failed check, whatever the exit status was.
constexpr char kCheckReportFile[] = "CHECK.LOG";
// This file is read from the project's network directory and copied into the temporary folder
// before the conversion, which looks for it beside the files it writes.
constexpr char kScheduleDetailFile[] = "sch0000.tmp";

std::string Join(const std::string& directory, const std::string& name) {
  return zeb::platform::JoinPath(directory, name);
}

// Binary mode keeps line ends as they are in the file, so a "\r\n" reaches the callers unchanged.
// Nullopt means the file could not be opened; an empty file gives an empty string instead, and
// callers rely on that difference.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A folder of its own below the system's temporary folder, readable by the
// user only (Misc.Tmp holds the password); removed with everything in it
// when the object ends.
class TemporaryFolder {
 public:
  // Tries up to 16 random names and keeps the first folder it creates itself. If there is no
  // temporary folder or every attempt fails, path_ stays empty; nothing is thrown for that, so the
  // user of the object has to test path() first, as RunCheck does.
  TemporaryFolder() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return;
    std::random_device random;
    for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "zebcheck-%08x", static_cast<unsigned>(random()));
      const fs::path candidate = base / name;
      // create_directory returns false without an error when the folder already exists, so a
      // folder made by someone else is not adopted, and later not deleted; the loop goes on to
      // another random name.
      if (fs::create_directory(candidate, error) && !error) {
        fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
        path_ = candidate.string();
      }
    }
  }
  // An empty path_ means no folder was made, so there is nothing to remove. The error_code
  // overload keeps a failed removal from throwing out of the destructor.
  ~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code error;
    fs::remove_all(path_, error);
  }
  // A copy would hold the same path, and the first of the two to end would delete the folder under
  // the other.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What the importer's check said, or why it could not say anything.
struct ImporterOutcome {
  // RunImporterCheck fills exactly one of the two: with a report, failure stays empty; without
  // one, failure holds the text that RunCheck lists as a problem.
  std::optional<ImporterReport> report;
  std::string failure;
};

// Checks what the importer needs in turn (API folder, jar files, importer, Java) and returns at
// the first thing missing, with a text that quotes the message a real run would stop with. Only
// then does it start the importer on the converted files in `folder`, wait for it and parse the
// report it left there.
ImporterOutcome RunImporterCheck(const std::string& folder) {
  ImporterOutcome outcome;
  const zeb::tools::IntegrationApi location = zeb::tools::LocateIntegrationApi();
  if (!location.libExists) {
    outcome.failure = "the Integration API is not found (its lib folder \"" +
                      location.libDirectory +
                      "\" does not exist; the user's IntegrationRoot setting, else INTG_HOME): a "
                      "run stops with \"Integration root directory not found\"";
    return outcome;
  }
  std::optional<std::string> classPath = zeb::tools::ImporterClassPath(location.libDirectory);
  if (!classPath) {
    outcome.failure = "no jar file in " + location.libDirectory +
                      ": a run stops with \"Error in locating Primavera Integration API\"";
    return outcome;
  }
  if (const std::string missing = zeb::tools::MissingImporterProblem(location); !missing.empty()) {
    outcome.failure = missing + ": a run stops with \"The importer was not started\"";
    return outcome;
  }
  // The class path is taken as separated by ";" and is rewritten for the Java program found here:
  // with ":" as separator, "a.jar;b.jar" becomes "a.jar:b.jar". With ";" the loop changes nothing.
  const char separator = ClassPathSeparator();
  for (char& c : *classPath) c = c == ';' ? separator : c;
  const std::optional<std::string> java = FindJavaProgram();
  if (!java) {
    outcome.failure = "no Java runtime is found: a run stops with \"javaw.exe not found\"";
    return outcome;
  }
  const std::string arguments =
      zeb::tools::ImporterCheckArguments(*classPath, location.root, folder);
  // The exit status serves only the message about a missing report. An importer that ends with a
  // nonzero status but wrote its report still has that report parsed.
  std::uint32_t status = 0;
  bool started = false;
  {
    // The importer prints its report too; the report file is what counts.
    QuietStandardOutput quiet;
    // The block around this call ends the redirection as soon as the importer has finished, so the
    // check's own report, which may go to standard output, is not discarded with the importer's.
    // That is why `started` is declared outside it.
    started = zeb::tools::RunAndWait(java->c_str(), arguments.c_str(), &status);
  }
  if (!started) {
    outcome.failure = "the importer cannot be started with " + *java + ": " +
                      zeb::platform::SystemErrorText(zeb::platform::LastErrorCode());
    return outcome;
  }
  const std::optional<std::string> report = ReadFile(Join(folder, kCheckReportFile));
  if (!report) {
    outcome.failure = "the importer's check wrote no report (exit status " +
                      std::to_string(status) + "; an importer without a check mode?)";
    return outcome;
  }
  outcome.report = ParseCheckReport(*report);
  return outcome;
}

std::string Plural(long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Findings are gathered in two lists, problems and warnings, and printed after all stages have
// run; only the "read:" lines go out along the way. A stage that fails adds a problem instead of
// returning, so the report always reaches its last line, and the lists alone decide the exit
// status.
int RunCheck(CzoProject* project, const std::string& mode, bool costs,
             const std::string& projectFileName, const std::vector<std::string>& projectWarnings,
             std::FILE* out) {
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  for (const std::string& warning : projectWarnings) {
    warnings.push_back(projectFileName + " " + warning);
  }
  zeb::P3Project settings(project, mode.c_str(), costs ? 1 : 0);
  const bool ruk = settings.IsRuk();

  // Any reason found here also keeps the conversion and the importer from being tried further
  // down; the analysis of the interface file still runs.
  const std::vector<std::string> silent = SilentFailureReasons(project, settings);
  problems.insert(problems.end(), silent.begin(), silent.end());

  // What the run reads.
  const std::string interfacePath = settings.interfaceFile;
  const std::string interfaceName = FileNameOf(interfacePath);
  const std::optional<std::string> interfaceText = ReadFile(interfacePath);
  char dataDirBuffer[kHostBufferSize] = {};
  const bool haveDataDir = CzoAppFiles::GetGAVDir(dataDirBuffer) != 0;
  const std::string dataDir = dataDirBuffer;

  AnalysisInput input;
  input.ruk = ruk;
  input.costs = costs;
  input.interfaceName = interfaceName;
  // An interface file that cannot be read is analysed as empty text, and its "read:" line is left
  // out below.
  input.interfaceText = interfaceText.value_or("");
  // Outside the RUK mode, or without a data directory, both texts stay nullopt, which tells the
  // analysis that the files were not read, as opposed to being empty.
  if (ruk && haveDataDir) {
    input.codes.text = ReadFile(Join(dataDir, input.codes.name));
    input.accounts.text = ReadFile(Join(dataDir, input.accounts.name));
  }
  const Analysis analysis = Analyse(input);

  if (interfaceText) {
    std::string counts;
    // The map is ordered by letter, so three G and two H records print as "G 3, H 2" wherever they
    // stand in the file.
    for (const auto& [letter, count] : analysis.recordCounts) {
      counts += (counts.empty() ? "" : ", ") + std::string(1, letter) + " " + std::to_string(count);
    }
    std::fprintf(out, "read: %s, %s, records %s\n", interfacePath.c_str(),
                 Plural(CountFileLines(interfacePath), "line", "lines").c_str(),
                 counts.empty() ? "none" : counts.c_str());
  }
  if (ruk) {
    if (haveDataDir) {
      for (const char* name : {"ZOCODES.STD", "ZOCODES2.STD", "ENGACCTS.STD"}) {
        const std::string path = Join(dataDir, name);
        const long lines = CountFileLines(path);
        // A negative count gets no line, while an empty file is still listed, with "0 lines".
        if (lines >= 0) {
          std::fprintf(out, "read: %s, %s\n", path.c_str(), Plural(lines, "line", "lines").c_str());
        }
      }
    }
    const std::string detail = Join(settings.networkDir, kScheduleDetailFile);
    const long lines = CountFileLines(detail);
    if (lines >= 0) {
      std::fprintf(out, "read: %s, %s\n", detail.c_str(), Plural(lines, "line", "lines").c_str());
    }
  }
  warnings.insert(warnings.end(), analysis.warnings.begin(), analysis.warnings.end());

  std::optional<ImporterReport> report;
  if (silent.empty()) {
    TemporaryFolder folder;
    // The folder takes the place of the network directory in the conversion, so its path must be
    // shorter than that setting's buffer, with room left for the terminating zero.
    if (folder.path().empty() || folder.path().size() >= sizeof settings.networkDir) {
      problems.push_back("no temporary folder for the network files can be made");
    } else {
      // The schedule detail file lies beside the network files; the
      // conversion reads it there.
      std::error_code error;
      const std::string detail = Join(settings.networkDir, kScheduleDetailFile);
      // The detail file is optional here: without one nothing is copied and the conversion goes
      // ahead.
      if (fs::is_regular_file(detail, error)) {
        fs::copy_file(detail, Join(folder.path(), kScheduleDetailFile), error);
      }
      const zeb::tools::Conversion conversion = zeb::tools::ConvertInto(settings, folder.path());
      const bool converted = conversion.converted;
      std::map<std::string, int> messages;
      std::vector<std::string> messageOrder;
      for (const std::string& message : conversion.messages) {
        // Repeated messages are reported once with a count, in the order they first appeared: A,
        // B, A gives A "2 times" and then B. The map alone would sort them by text.
        if (messages[message]++ == 0) messageOrder.push_back(message);
      }
      for (const std::string& text : messageOrder) {
        std::string line = "the module showed the message \"" + text + "\"";
        if (messages[text] > 1) line += " " + std::to_string(messages[text]) + " times";
        (converted ? warnings : problems).push_back(line);
      }
      if (!converted) {
        problems.push_back("the conversion failed: a run stops before loading");
      } else {
        ImporterOutcome outcome = RunImporterCheck(folder.path());
        if (!outcome.report) {
          problems.push_back(outcome.failure);
        } else {
          // The report is moved out because it is printed after this block, when the temporary
          // folder is already gone.
          report = std::move(outcome.report);
          // The network files are read only to trace problems back.
          NetworkTexts network;
          // The files have to be read now, while the folder exists. One that cannot be read is
          // left out of the map, and DescribeProblem then works without its lines.
          if (!report->problems.empty()) {
            for (std::string_view name : zeb::network_files::kNames) {
              if (auto text = ReadFile(Join(folder.path(), std::string(name)))) {
                network.emplace(name, std::move(*text));
              }
            }
          }
          for (const std::string& problem : report->problems) {
            problems.push_back(DescribeProblem(problem, network, analysis, interfaceName));
          }
          for (const std::string& line : report->unknownLines) {
            warnings.push_back("the importer's report line \"" + line + "\" is not understood");
          }
          // A replace that removes most of the project looks like a cut-off
          // interface file.
          long long now = 0;
          // If the report has no "activities" table, `now` stays 0 and the test for a large
          // removal below is skipped.
          for (const TableChange& table : report->tables) {
            if (table.table == "activities") now = table.now;
          }
          if (const auto health = HealthWarning(report->review)) warnings.push_back(*health);
          const long long removed = static_cast<long long>(report->removed.size());
          // Doubling avoids a rounded division: of 11 activities, 6 removed gives 12 > 11 and
          // warns, 5 gives 10 and does not. Exactly half does not warn.
          if (report->existing && now > 0 && removed * 2 > now) {
            warnings.push_back("a load would remove " + std::to_string(removed) + " of the " +
                               std::to_string(now) + " activities of project " +
                               report->existing->name + " (more than half): is " + interfaceName +
                               " complete?");
          }
        }
      }
    }
  }

  for (const std::string& problem : problems) std::fprintf(out, "problem: %s\n", problem.c_str());
  for (const std::string& warning : warnings) std::fprintf(out, "warning: %s\n", warning.c_str());
  // There is a report only if the conversion succeeded and the importer's check wrote one;
  // otherwise no change can be told and these lines are left out.
  if (report) {
    for (const TableChange& table : report->tables) {
      std::fprintf(out, "change: %s %lld -> %lld\n", table.table.c_str(), table.now, table.after);
    }
    for (const std::string& id : report->added)
      std::fprintf(out, "change: activity added %s\n", id.c_str());
    for (const std::string& id : report->removed)
      std::fprintf(out, "change: activity removed %s\n", id.c_str());
    for (const std::string& id : report->changed)
      std::fprintf(out, "change: activity changed %s\n", id.c_str());
    if (report->existing && !problems.empty()) {
      const ExistingProject& existing = *report->existing;
      std::fprintf(out, "existing project: %s, owner %s, mode %s, revision %s, loaded %s\n",
                   existing.name.c_str(), existing.owner.c_str(), existing.mode.c_str(),
                   existing.revision.c_str(), existing.loaded.c_str());
    }
    for (const std::string& line : DescribeReview(report->review, analysis, interfaceName)) {
      std::fprintf(out, "%s\n", line.c_str());
    }
  }
  // Problems outrank warnings: one problem and two warnings give kCheckProblems.
  const int status = !problems.empty()   ? kCheckProblems
                     : !warnings.empty() ? kCheckWarnings
                                         : kCheckClean;
  // The closing words depend on problems only, so a check with nothing but warnings says that a
  // load would succeed and still returns kCheckWarnings.
  std::fprintf(out, "check: %s, %s: %s\n",
               Plural(static_cast<long>(problems.size()), "problem", "problems").c_str(),
               Plural(static_cast<long>(warnings.size()), "warning", "warnings").c_str(),
               status == kCheckProblems ? "a load would fail" : "a load would succeed");
  std::fflush(out);
  return status;
}

}  // namespace zebhost::check
