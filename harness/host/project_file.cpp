// Parsing of the stand-in host's INI project files.
#include "harness/host/project_file.h"

#include "text/text.h"

namespace zebhost {

// Includes the carriage return, so a line cut at "\n" from a CRLF file loses its "\r" here.
std::string_view TrimBlanks(std::string_view text) { return zeb::Trim(text, " \t\r"); }

bool EqualsNoCase(std::string_view a, std::string_view b) { return zeb::EqualsIgnoreCase(a, b); }

// The pointer refers into `entries`, so it holds only until that vector changes.
const std::string* IniSection::Find(std::string_view key) const {
  for (const auto& [name, value] : entries) {
    if (name == key) return &value;
  }
  return nullptr;
}

const IniSection* IniDocument::Find(std::string_view name) const {
  for (const IniSection& section : sections) {
    if (EqualsNoCase(section.name, name)) return &section;
  }
  return nullptr;
}

// Sections read before a failing line stay in `document`, so its content counts only when the
// result is true; `error` is written only on failure.
bool ParseIni(std::string_view text, IniDocument& document, std::string& error) {
  document.sections.clear();
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  int lineNumber = 0;
  // The second condition gives an empty text one pass, as a single blank line; a final "\n" adds
  // no further line.
  while (!text.empty() || lineNumber == 0) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // Without the npos case, `end + 1` would wrap to 0 and the last line would be read forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    const std::string_view line = TrimBlanks(raw);
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // A lone "[" fails here too, so the line has at least two characters when `size() - 2` is
      // taken below.
      if (line.back() != ']') {
        error = where + "section header without closing \"]\"";
        return false;
      }
      const std::string_view name = TrimBlanks(line.substr(1, line.size() - 2));
      if (name.empty()) {
        error = where + "section without a name";
        return false;
      }
      // Case is ignored here: [Host] followed by [HOST] is a repeat.
      if (document.Find(name) != nullptr) {
        error = where + "section [" + std::string(name) + "] appears twice";
        return false;
      }
      document.sections.push_back(IniSection{std::string(name), lineNumber, {}, {}});
      continue;
    }
    // The first "=" splits the line: "A=b=c" gives key "A" and value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      error =
          where + "expected \"[SECTION]\" or \"KEY=VALUE\", found \"" + std::string(line) + "\"";
      return false;
    }
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    if (key.empty()) {
      error = where + "\"=\" without a key";
      return false;
    }
    if (document.sections.empty()) {
      error = where + "key \"" + std::string(key) + "\" before any section";
      return false;
    }
    IniSection& section = document.sections.back();
    // Keys compare exactly, so "Name" and "name" can stand in one section.
    if (section.Find(key) != nullptr) {
      error = where + "key \"" + std::string(key) + "\" appears twice in [" + section.name + "]";
      return false;
    }
    section.entries.emplace_back(std::string(key),
                                 std::string(TrimBlanks(line.substr(equals + 1))));
    // Pushed together with the entry, so that `lines[i]` belongs to `entries[i]`.
    section.lines.push_back(lineNumber);
  }
  return true;
}

}  // namespace zebhost
