// Small helpers for handing string views to C-style text interfaces.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "text/text.h"

namespace zeb {

// A terminated copy of a text (cut at its first NUL byte) for interfaces that
// take const char*. Short texts stay in an inline buffer, so the usual field
// values cost no allocation.
class TerminatedText {
 public:
  explicit TerminatedText(std::string_view text) {
    text = UpToNul(text);
    if (text.size() < sizeof inline_) {
      if (!text.empty()) std::memcpy(inline_, text.data(), text.size());
      inline_[text.size()] = '\0';
      data_ = inline_;
    } else {
      long_.assign(text);
      data_ = long_.c_str();
    }
  }
  TerminatedText(const TerminatedText&) = delete;
  TerminatedText& operator=(const TerminatedText&) = delete;

  const char* c_str() const { return data_; }

 private:
  char inline_[64];
  std::string long_;
  const char* data_;
};

}  // namespace zeb
