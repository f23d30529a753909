/*
 * Checks the network files of one folder against fixed line shapes and returns the findings as
 * text. Each file present is read whole and cut into lines; most files then have their lines
 * measured against a layout, while Misc.Tmp has its separators counted and Curve.Tmp gets the
 * line-end check alone. The helpers append to one shared string instead of stopping, so a single
 * call can report problems from several files.
 */
#include "tests/robustness/network_file_check.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"

namespace zeb::testing {
namespace {

// Columns in `bars` count from 0 and must be below `length`, since CheckLayout uses them as
// indexes into the line.
struct Layout {
  std::size_t length;
  std::vector<std::size_t> bars;
};

// The file's lines without their CR LF; a problem when a line end is not
// CR LF or a bare CR or LF sits inside a line.
std::vector<std::string> Lines(const std::string& name, const std::string& bytes,
                               std::string& problems) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // An unterminated tail is reported but not returned: "A\r\nB" yields the one line "A" and one
  // problem. An empty file yields no lines and no problem.
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      problems += name + ": last line does not end with CR LF\n";
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The CR LF pairs are already cut away, so a CR or LF still here stands alone: "a\nb\r\n"
    // arrives as the one line "a\nb".
    if (lines[i].find_first_of("\r\n") != std::string::npos) {
      problems += name + " line " + std::to_string(i + 1) + ": stray CR or LF\n";
    }
  }
  return lines;
}

void CheckLayout(const std::string& name, std::size_t index, const std::string& line,
                 const Layout& layout, std::string& problems) {
  const std::string where = name + " line " + std::to_string(index + 1) + ": ";
  // The length comes first because the loop below indexes the line without a bounds check; a short
  // line must return here.
  if (line.size() != layout.length) {
    problems += where + "length " + std::to_string(line.size()) + ", expected " +
                std::to_string(layout.length) + ": [" + line + "]\n";
    return;
  }
  for (std::size_t bar : layout.bars) {
    if (line[bar] != '|') {
      problems += where + "no separator at column " + std::to_string(bar) + ": [" + line + "]\n";
    }
  }
}

std::size_t CountSeparators(std::string_view line) {
  std::size_t count = 0;
  // The search resumes after both characters of a match. A bar without a blank after it does not
  // count, so "a|b| " has one separator.
  for (std::size_t at = line.find("| "); at != std::string_view::npos;
       at = line.find("| ", at + 2)) {
    ++count;
  }
  return count;
}

}  // namespace

std::string NetworkFileProblems(const std::string& directory, const std::string& mode,
                                int miscSeparators) {
  // Any mode other than "RUK" selects the second set of lengths and columns.
  const bool ruk = mode == "RUK";
  const Layout activity = ruk ? Layout{120, {12, 15, 24, 33, 37, 87, 107, 110, 113, 116}}
                              : Layout{122, {12, 15, 24, 33, 37, 87, 107, 109, 112, 114, 117}};
  const struct {
    const char* name;
    Layout layout;
  } fixed[] = {{"Activity.Tmp", activity},
               {"Relationship.Tmp", {33, {12, 25, 28}}},
               {"Resource.Tmp", {30, {12, 20, 29}}},
               {"Retl.Tmp", {73, {0, 9, 14}}},
               {"Cost.Tmp", {34, {12, 21, 23, 32}}}};
  std::string problems;
  auto path = [&](const char* name) { return (std::filesystem::path(directory) / name).string(); };
  for (const auto& file : fixed) {
    // An absent file is no problem, so a folder with none of these files gives an empty result.
    if (!Exists(path(file.name))) continue;
    const std::vector<std::string> lines = Lines(file.name, ReadBytes(path(file.name)), problems);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      CheckLayout(file.name, i, lines[i], file.layout, problems);
    }
  }
  if (Exists(path("Code.Tmp"))) {
    const std::vector<std::string> lines = Lines("Code.Tmp", ReadBytes(path("Code.Tmp")), problems);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // With start position 0, rfind can match at the front only, which makes this a prefix test.
      if (lines[i].rfind("T|", 0) == 0) {
        CheckLayout("Code.Tmp", i, lines[i], {31, {1, 3}}, problems);
      } else {
        // The unsigned suffixes are needed: a choice between plain ints would be a narrowing
        // conversion to size_t inside the braces and would not compile.
        CheckLayout("Code.Tmp", i, lines[i], {ruk ? 40u : 28u, {1, 7}}, problems);
      }
    }
  }
  for (const char* name : {"Misc.Tmp", "Curve.Tmp"}) {
    if (!Exists(path(name))) continue;
    const std::vector<std::string> lines = Lines(name, ReadBytes(path(name)), problems);
    if (std::string_view(name) != "Misc.Tmp") continue;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t count = CountSeparators(lines[i]);
      const bool endsWithSeparator = lines[i].size() >= 2 && lines[i].ends_with("| ");
      // With 0 the count is a minimum of 14, otherwise it must match exactly: 15 separators pass
      // for 0 but fail for 14.
      const bool countOk =
          miscSeparators == 0 ? count >= 14 : count == static_cast<std::size_t>(miscSeparators);
      if (!endsWithSeparator || !countOk) {
        problems += "Misc.Tmp line " + std::to_string(i + 1) + ": " + std::to_string(count) +
                    " separators: [" + lines[i] + "]\n";
      }
    }
  }
  return problems;
}

}  // namespace zeb::testing
