// The parts of the platform layer that are the same on every system: path
// joining, the message recorder and the standard-error form of messages.
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "text/text.h"

namespace zeb::platform {
namespace {

// The recorder that currently receives shown messages (recorders do not nest).
MessageRecorder* g_recorder = nullptr;

std::mutex g_clockMutex;
// While set, this date stands in for the system's in CurrentLocalDate; read and written only under
// g_clockMutex.
std::optional<LocalDate> g_fixedDate;

}  // namespace

std::string JoinPath(std::string_view directory, std::string_view name) {
  return zeb::JoinPath(directory, name, kPathSeparator);
}

MessageRecorder::MessageRecorder() { g_recorder = this; }

MessageRecorder::~MessageRecorder() {
  // A recorder built later has already taken the slot, so the older one must not clear it when it
  // goes.
  if (g_recorder == this) g_recorder = nullptr;
}

namespace internal {

std::string MessageLine(std::string_view text, const char* caption) {
  std::string line = "message [";
  if (caption != nullptr) line += caption;
  line += "]: ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // "\r\n" and a lone "\r" are one line break each.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += "\\n";
    } else if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace internal

void ShowMessage(std::string_view text, const char* caption, MessageIcon icon, MessageOwner owner) {
  // Recording does not replace showing: the message still goes on to the box or to standard error.
  if (g_recorder != nullptr) {
    ShownMessage shown;
    shown.text = std::string(text);
    if (caption != nullptr) shown.caption = std::string(caption);
    shown.icon = icon;
    shown.owner = owner;
    g_recorder->messages_.push_back(std::move(shown));
  }
  // The view need not end in a null character and the box function takes a std::string, hence the
  // copy.
  const std::string textCopy(text);
  if (internal::ShowSystemMessageBox(textCopy, caption, icon, owner)) return;
  const std::string line = internal::MessageLine(text, caption);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void ShowMessage(const Message& message) {
  ShowMessage(message.text, message.caption ? message.caption->c_str() : nullptr, message.icon,
              message.owner);
}

// Blanks separate arguments except between quotes, and an unclosed quote runs to the end of the
// text. Quotes may open and close inside an argument: a" b"c gives the single argument "a bc".
std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  std::size_t pos = 0;
  const std::size_t n = commandLine.size();
  for (;;) {
    while (pos < n && IsBlank(commandLine[pos])) ++pos;
    if (pos >= n) break;
    std::string argument;
    bool quoted = false;
    while (pos < n && (quoted || !IsBlank(commandLine[pos]))) {
      const char c = commandLine[pos];
      if (c == '\\') {
        std::size_t backslashes = 0;
        while (pos < n && commandLine[pos] == '\\') {
          ++backslashes;
          ++pos;
        }
        if (pos < n && commandLine[pos] == '"') {
          // 2n backslashes and a quote: n backslashes, the quote toggles;
          // 2n+1: n backslashes and a literal quote.
          argument.append(backslashes / 2, '\\');
          // With an even count the quote is left unread, so the next round of the loop toggles on
          // it. Three backslashes and a quote give \" as text; two give one backslash and then
          // toggle.
          if (backslashes % 2 == 1) {
            argument += '"';
            ++pos;
          }
        } else {
          // Backslashes not followed by a quote are all kept, so C:\dir\file comes through
          // unchanged.
          argument.append(backslashes, '\\');
        }
      } else if (c == '"') {
        quoted = !quoted;
        ++pos;
      } else {
        argument += c;
        ++pos;
      }
    }
    // Added even when empty, so that "" on the command line counts as an argument.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

LocalDate CurrentLocalDate() {
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_fixedDate) return *g_fixedDate;
  }
  return internal::SystemLocalDate();
}

void SetFixedDateForTesting(std::optional<LocalDate> date) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_fixedDate = date;
}

std::optional<std::string> internal::ReadLine(std::FILE* in) {
  std::string line;
  // An int, so that EOF stays distinct from a byte 0xFF.
  int c = 0;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
  // A last line without a line end is still returned, and a blank line gives an empty string
  // rather than nullopt.
  if (c == EOF && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace zeb::platform
