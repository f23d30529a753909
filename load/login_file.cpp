/*
 * Overwrites the password field of each line with blanks, first in memory, then on disk.
 * BlankPasswords reads the whole file, lets WithPasswordsBlanked work through a copy line by line,
 * and writes that copy back only if it differs. Every replacement keeps its length, so line
 * offsets stay valid and the file needs no truncation.
 */
#include "load/login_file.h"

#include <cstdio>
#include <string>

#include "host/host.h"

namespace zeb {

namespace {

constexpr std::string_view kSeparator = network_files::kMiscSeparator;

// Blanks the password field of one line (without its line end).
void BlankPasswordField(std::string& text, std::size_t lineStart, std::size_t lineEnd) {
  std::size_t start = lineStart;
  for (int field = 1; field < kPasswordField; ++field) {
    const std::size_t separator = text.find(kSeparator, start);
    // A separator at or past the line's end belongs to a later line, so this line has too few
    // fields.
    if (separator == std::string::npos || separator >= lineEnd) return;
    start = separator + kSeparator.size();
  }
  std::size_t end = text.find(kSeparator, start);
  if (end == std::string::npos || end > lineEnd) end = lineEnd;
  text.replace(start, end - start, end - start, ' ');
}

}  // namespace

std::string WithPasswordsBlanked(std::string_view text) {
  std::string result(text);
  std::size_t lineStart = 0;
  while (lineStart < result.size()) {
    std::size_t lineEnd = result.find('\n', lineStart);
    const std::size_t next = lineEnd == std::string::npos ? result.size() : lineEnd + 1;
    if (lineEnd == std::string::npos) lineEnd = result.size();
    // With "ab\r\n" lineEnd drops from 3 to 2 while next stays 4, keeping the carriage return out
    // of the field.
    if (lineEnd > lineStart && result[lineEnd - 1] == '\r') --lineEnd;
    BlankPasswordField(result, lineStart, lineEnd);
    lineStart = next;
  }
  return result;
}

bool BlankPasswords(const std::string& path) {
  if (!ffile_exists(path.c_str())) return true;
  // Rewritten in place: a new file would not keep the owner-only access.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  bool blanked = std::ferror(file) == 0;
  const std::string result = WithPasswordsBlanked(text);
  if (blanked && result != text) {
    blanked = std::fseek(file, 0, SEEK_SET) == 0 &&
              std::fwrite(result.data(), 1, result.size(), file) == result.size();
  }
  // Buffered output may fail only when flushed here, so closing also decides the result.
  if (std::fclose(file) != 0) blanked = false;
  return blanked;
}

}  // namespace zeb
