// The importer's check report (CHECK.LOG) and its findings told in the
// user's terms: each network file line traced back to the interface record
// it came from.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/host/check/analysis.h"

namespace zebhost::check {

struct TableChange {
  std::string table;
  long long now = 0;
  long long after = 0;
};

// The database's current project of the name, as the report gives it.
struct ExistingProject {
  std::string name, owner, mode, revision, loaded;
};

struct ImporterReport {
  std::vector<std::string> problems;        // the texts after "problem: "
  bool projectKnown = false;                // a "project:" line was given
  std::optional<ExistingProject> existing;  // absent for "project: new"
  std::vector<TableChange> tables;
  std::vector<std::string> added, removed, changed;  // activity identifiers
  std::vector<std::string> review;        // the schedule review: health, compare and why lines
  std::vector<std::string> unknownLines;  // lines of no known form
};

// Parses the report's lines (CR LF or LF).
ImporterReport ParseCheckReport(std::string_view text);

// The network files of the checked folder by name (absent ones missing).
using NetworkTexts = std::map<std::string, std::string>;

// One importer problem in the user's terms: "FILE line N: TEXT" becomes the
// interface record's place and what is wrong with it; other problems are
// given as they stand.
std::string DescribeProblem(std::string_view problem, const NetworkTexts& network,
                            const Analysis& analysis, std::string_view interfaceName);

}  // namespace zebhost::check
