// The host's string list: texts in insertion order with a hash index from
// each text to its first position, so that lookups do not scan the list.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host.h"

CDLList::CDLList() = default;
CDLList::~CDLList() = default;

struct CStrList::Impl {
  // A deque keeps its elements in place as it grows.
  std::deque<std::string> texts;
  // The index: open addressing over a power-of-two number of slots, at most
  // half of them used. A used slot holds a text's hash in its upper half and
  // its first position plus one in its lower half; an empty slot holds 0.
  std::vector<std::uint64_t> slots = std::vector<std::uint64_t>(kInitialSlots, 0);
  std::size_t used = 0;

  static constexpr std::size_t kInitialSlots = 16;

  static std::uint32_t Hash(std::string_view text) {
    // FNV-1a, folded to 32 bits.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }
  static std::uint64_t Slot(std::uint32_t hash, int position) {
    return (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint32_t>(position + 1);
  }
  static std::uint32_t SlotHash(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot >> 32);
  }
  static int SlotPosition(std::uint64_t slot) {
    return static_cast<int>(static_cast<std::uint32_t>(slot)) - 1;
  }

  // The first position of `text` (whose hash is `hash`), or -1.
  int Find(std::string_view text, std::uint32_t hash) const {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask; slots[i] != 0; i = (i + 1) & mask) {
      if (SlotHash(slots[i]) != hash) continue;
      const int position = SlotPosition(slots[i]);
      if (texts[static_cast<std::size_t>(position)] == text) return position;
    }
    return -1;
  }

  void Insert(std::uint64_t slot) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = SlotHash(slot) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }

  void Append(std::string_view text) {
    const std::uint32_t hash = Hash(text);
    texts.emplace_back(text);
    if (Find(text, hash) >= 0) return;  // the index keeps the first position
    if ((used + 1) * 2 > slots.size()) {
      // Twice the slots; the used ones are inserted anew.
      const std::vector<std::uint64_t> old =
          std::exchange(slots, std::vector<std::uint64_t>(slots.size() * 2, 0));
      for (std::uint64_t slot : old) {
        if (slot != 0) Insert(slot);
      }
    }
    Insert(Slot(hash, static_cast<int>(texts.size() - 1)));
    ++used;
  }

  void Clear() {
    texts.clear();
    slots.assign(kInitialSlots, 0);
    used = 0;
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
  const std::string_view view(text);
  return impl_->Find(view, Impl::Hash(view));
}

const char* CStrList::GetTextAt(int index, void*) const {
  if (index < 0 || static_cast<std::size_t>(index) >= impl_->texts.size()) return nullptr;
  return impl_->texts[static_cast<std::size_t>(index)].c_str();
}

int CStrList::GetLength() const { return static_cast<int>(impl_->texts.size()); }

void CStrList::RemoveAll() { impl_->Clear(); }
