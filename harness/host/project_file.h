// The stand-in host's project file: INI text of sections and KEY=VALUE lines,
// parsed into its sections without interpreting them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zebhost {

struct IniSection {
  std::string name;
  int line = 0;                                              // 1-based line of the section header
  std::vector<std::pair<std::string, std::string>> entries;  // in file order
  std::vector<int> lines;  // 1-based line of each entry, in the same order

  // The value of `key` (exact, case-sensitive name), or null when absent.
  const std::string* Find(std::string_view key) const;
};

struct IniDocument {
  std::vector<IniSection> sections;  // in file order

  // The section named `name` (case-insensitive), or null.
  const IniSection* Find(std::string_view name) const;
};

// Trims blanks, tabs and carriage returns at both ends.
std::string_view TrimBlanks(std::string_view text);
// Case-insensitive equality of two 8-bit texts.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Parses INI text (a UTF-8 byte order mark at its start is skipped): blank lines and comment lines
// (first non-blank character
// ";" or "#") are skipped; "[NAME]" opens a section; "KEY=VALUE" belongs to
// the last section, the value being all text after "=", trimmed. False and a
// one-line reason naming the line when a line is none of these, a key comes
// before any section, or a section or a key within a section repeats.
bool ParseIni(std::string_view text, IniDocument& document, std::string& error);

}  // namespace zebhost
