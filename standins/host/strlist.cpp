// The host's string list: texts in insertion order with a hash index from
// each text to its first position, so that lookups do not scan the list.
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/host.h"

CDLList::CDLList() = default;
CDLList::~CDLList() = default;

struct CStrList::Impl {
  // A deque keeps its elements in place as it grows, so the index can refer
  // to them by view.
  std::deque<std::string> texts;
  std::unordered_map<std::string_view, int> firstPosition;

  void Append(std::string_view text) {
    texts.emplace_back(text);
    firstPosition.emplace(texts.back(), static_cast<int>(texts.size() - 1));
  }
};

CStrList::CStrList() : impl_(new Impl) {}

CStrList::~CStrList() { delete impl_; }

void CStrList::AddTextList(const char* text, int separator) {
  if (text == nullptr) return;
  // A separator ends a piece; a text without one is one piece, also when it
  // is empty.
  std::string_view rest(text);
  const char sep = static_cast<char>(separator);
  do {
    const std::size_t end = rest.find(sep);
    impl_->Append(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  } while (!rest.empty());
}

int CStrList::IsMember(const char* text) const { return FindPos(text) >= 0 ? 1 : 0; }

int CStrList::FindPos(const char* text) const {
  if (text == nullptr) return -1;
  const auto found = impl_->firstPosition.find(std::string_view(text));
  return found == impl_->firstPosition.end() ? -1 : found->second;
}

const char* CStrList::GetTextAt(int index, void*) const {
  if (index < 0 || static_cast<std::size_t>(index) >= impl_->texts.size()) return nullptr;
  return impl_->texts[static_cast<std::size_t>(index)].c_str();
}

int CStrList::GetLength() const { return static_cast<int>(impl_->texts.size()); }

void CStrList::RemoveAll() {
  impl_->firstPosition.clear();
  impl_->texts.clear();
}
