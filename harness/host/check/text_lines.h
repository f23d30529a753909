// The lines of a text file's contents, as zebhost check reads the host's
// files and the importer's report.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zebhost::check {

// The lines of `text` (a line feed ends one; a carriage return before it is
// dropped), each cut into pieces of at most `pieceLength` characters, as a
// reader of that limit sees them. A line with nothing in it gives one
// empty piece.
inline std::vector<std::string_view> SplitLines(std::string_view text,
                                                std::size_t pieceLength = std::string_view::npos) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    do {
      lines.push_back(line.substr(0, pieceLength));
      line = line.size() > pieceLength ? line.substr(pieceLength) : std::string_view();
    } while (!line.empty());
  }
  return lines;
}

}  // namespace zebhost::check
