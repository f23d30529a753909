// What a conversion returns for its caller to show: the messages of its
// failures in the order they happened and, when the curve file could not be
// read, the status line written after them. The conversion itself shows
// nothing; the run driver shows the report as soon as the conversion returns.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace zeb {

class ConversionReport {
 public:
  // Appends an error message (`caption` null: the system's default caption).
  void Add(std::string text, const char* caption,
           platform::MessageOwner owner = platform::MessageOwner::kNone) {
    platform::Message message;
    message.text = std::move(text);
    if (caption != nullptr) message.caption = caption;
    message.icon = platform::MessageIcon::kError;
    message.owner = owner;
    messages_.push_back(std::move(message));
  }

  // The messages, in their order.
  const std::vector<platform::Message>& messages() const { return messages_; }
  // The status line for after the messages; empty when there is none.
  const std::string& statusLine() const { return statusLine_; }
  void SetStatusLine(std::string text) { statusLine_ = std::move(text); }
  // Empties the report.
  void Clear() {
    messages_.clear();
    statusLine_.clear();
  }

 private:
  std::vector<platform::Message> messages_;
  std::string statusLine_;
};

}  // namespace zeb
