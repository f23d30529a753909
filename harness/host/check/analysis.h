// What a check finds in the files themselves, before any importer sees them:
// the interface file's records, what the conversion silently loses or
// changes, and gaps in the schedule's logic. Pure: texts in, findings out.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zebhost::check {

// One record of the interface file as the converter reads it: a line, or a
// piece of 179 characters of a longer one.
struct InterfaceRecord {
  int line = 0;         // 1-based line of the interface file
  char letter = 0;      // column 0
  std::string text;     // trimmed of trailing blanks and line ends
  bool header = false;  // a record header line such as "G    *"

  // The activity identifier of a G, H, K or N record (columns 6-17).
  std::string_view Identifier() const;
};

// Splits interface file text into its records (lines of any letter).
std::vector<InterfaceRecord> ReadInterfaceRecords(std::string_view text);

// A host data file: its name, its text when it could be read.
struct DataFile {
  std::string name;
  std::optional<std::string> text;
};

struct AnalysisInput {
  bool ruk = true;
  std::string interfaceName;  // the interface file's name, as messages show it
  std::string interfaceText;
  DataFile codes{"ZOCODES.STD", std::nullopt};      // RUK only
  DataFile accounts{"ENGACCTS.STD", std::nullopt};  // RUK only
  bool costs = false;
};

struct Analysis {
  std::vector<InterfaceRecord> records;  // every line, in file order
  std::map<char, int> recordCounts;      // records per letter, header lines excluded
  std::vector<std::string> warnings;     // in file order, then the whole-file ones
};

// Analyses the interface file against the data files.
Analysis Analyse(const AnalysisInput& input);

// "NAME line N (L, activity ID)" for a record; "NAME line N (L)" when it has
// no identifier.
std::string RecordPlace(std::string_view interfaceName, const InterfaceRecord& record);

// True when `text`, blanks and one leading sign aside, is a number of digits.
bool IsDigitText(std::string_view text);

}  // namespace zebhost::check
