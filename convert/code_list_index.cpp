#include "convert/code_list_index.h"

#include <bit>
#include <cstring>
#include <limits>

namespace zeb {
namespace {

constexpr std::size_t kInitialSlots = 16;

std::uint64_t SlotEntry(std::uint32_t hash, std::size_t position) {
  return static_cast<std::uint64_t>(hash) << 32 | static_cast<std::uint32_t>(position + 1);
}
std::uint32_t EntryHash(std::uint64_t entry) { return static_cast<std::uint32_t>(entry >> 32); }
std::uint32_t EntryPosition(std::uint64_t entry) { return static_cast<std::uint32_t>(entry) - 1; }

// True when the texts are equal, compared eight bytes at a time in place
// (the values are short: a call of the C runtime's memcmp would cost more).
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t at = 0;
  for (; at + 8 <= a.size(); at += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + at, 8);
    std::memcpy(&y, b.data() + at, 8);
    if (x != y) return false;
  }
  for (; at < a.size(); ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

}  // namespace

std::uint32_t CodeListIndex::Hash(std::string_view text) {
  // Eight bytes at a time, each word multiplied by its own odd constant so
  // the products do not wait on each other; the values are short (at most
  // 20 characters). The tail is gathered byte by byte rather than by a copy
  // of variable length (a call of the C runtime).
  static constexpr std::uint64_t kFactors[] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full,
                                               0x165667B19E3779F9ull, 0xD6E8FEB86659FD93ull};
  std::uint64_t h = (text.size() + 1) * 0xFF51AFD7ED558CCDull;
  const char* p = text.data();
  std::size_t n = text.size();
  std::size_t k = 0;
  for (; n >= 8; p += 8, n -= 8, k = (k + 1) & 3) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h ^= (word + k) * kFactors[k];
  }
  if (n > 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) {
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    h ^= (word + k) * kFactors[k];
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

std::uint64_t& CodeListIndex::FilterWord(std::uint32_t hash) {
  // The word from the hash's bits mixed again, so it does not follow the
  // slot (which takes the low bits).
  return filter_[(hash * 0x9E3779B1u) >> filterShift_];
}

const std::uint64_t& CodeListIndex::FilterWord(std::uint32_t hash) const {
  return filter_[(hash * 0x9E3779B1u) >> filterShift_];
}

std::uint64_t CodeListIndex::FilterBits(std::uint32_t hash) {
  return std::uint64_t{1} << (hash >> 14 & 63) | std::uint64_t{1} << (hash >> 20 & 63) |
         std::uint64_t{1} << (hash >> 26);
}

bool CodeListIndex::MayHold(std::uint32_t hash) const {
  const std::uint64_t bits = FilterBits(hash);
  return (FilterWord(hash) & bits) == bits;
}

std::string_view CodeListIndex::TextAt(int position) const {
  const std::size_t i = static_cast<std::size_t>(position);
  const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(arena_.data() + begin, ends_[i] - begin);
}

std::size_t CodeListIndex::SlotOf(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t entry = slots_[slot];
    if (entry == 0) return slot;
    if (EntryHash(entry) == hash &&
        SameText(TextAt(static_cast<int>(EntryPosition(entry))), text)) {
      return slot;
    }
  }
}

void CodeListIndex::Grow() {
  const std::size_t size = slots_.empty() ? kInitialSlots : slots_.size() * 2;
  std::vector<std::uint64_t> old(size, 0);
  old.swap(slots_);
  const std::size_t words = size / 8;
  filter_.assign(words, 0);
  filterShift_ = 32 - static_cast<unsigned>(std::countr_zero(words));
  const std::size_t mask = size - 1;
  for (const std::uint64_t entry : old) {
    if (entry == 0) continue;
    std::size_t slot = EntryHash(entry) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = entry;
    FilterWord(EntryHash(entry)) |= FilterBits(EntryHash(entry));
  }
}

int CodeListIndex::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  const std::uint32_t hash = Hash(text);
  if (!MayHold(hash)) return -1;
  const std::uint64_t entry = slots_[SlotOf(text, hash)];
  return entry == 0 ? -1 : static_cast<int>(EntryPosition(entry));
}

int CodeListIndex::Insert(std::string_view text, bool* added) {
  return FindOrInsert(text, std::numeric_limits<std::size_t>::max(), added);
}

int CodeListIndex::FindOrInsert(std::string_view text, std::size_t limit, bool* added) {
  if (added != nullptr) *added = false;
  // At most half of the slots in use, so every probe ends at an empty one.
  if ((ends_.size() + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = Hash(text);
  if (ends_.size() >= limit && !MayHold(hash)) return -1;
  const std::size_t slot = SlotOf(text, hash);
  if (slots_[slot] != 0) return static_cast<int>(EntryPosition(slots_[slot]));
  if (ends_.size() >= limit) return -1;
  return Add(text, hash, slot, added);
}

int CodeListIndex::Add(std::string_view text, std::uint32_t hash, std::size_t slot, bool* added) {
  constexpr std::size_t kMaxArena = std::numeric_limits<std::uint32_t>::max();
  if (text.size() > kMaxArena - arena_.size() ||
      ends_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return -1;
  }
  arena_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(arena_.size()));
  slots_[slot] = SlotEntry(hash, ends_.size() - 1);
  FilterWord(hash) |= FilterBits(hash);
  if (added != nullptr) *added = true;
  return static_cast<int>(ends_.size()) - 1;
}

void CodeListIndex::Clear() {
  // Swapping with empty objects releases the memory, which a module-wide
  // list would otherwise keep from one run to the next.
  std::string().swap(arena_);
  std::vector<std::uint32_t>().swap(ends_);
  std::vector<std::uint64_t>().swap(slots_);
  std::vector<std::uint64_t>().swap(filter_);
  filterShift_ = 32;
}

}  // namespace zeb
