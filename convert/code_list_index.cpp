#include "convert/code_list_index.h"

#include <cstring>
#include <limits>

namespace zeb {
namespace {

constexpr std::size_t kInitialSlots = 16;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 32;
  h *= kMultiplier;
  return h ^ (h >> 29);
}

}  // namespace

std::uint32_t CodeListIndex::Hash(std::string_view text) {
  // Eight bytes at a time: the values are short (at most 20 characters),
  // so a byte-wise hash would cost more than the probe.
  std::uint64_t h = Mix(text.size() + kMultiplier);
  const char* p = text.data();
  std::size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = Mix(h ^ word);
  }
  if (n > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    h = Mix(h ^ word);
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::string_view CodeListIndex::TextAt(int position) const {
  const std::size_t i = static_cast<std::size_t>(position);
  const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(arena_.data() + begin, ends_[i] - begin);
}

std::size_t CodeListIndex::SlotOf(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = slots_[slot];
    if (entry == 0) return slot;
    const int position = static_cast<int>(entry - 1);
    if (hashes_[entry - 1] == hash && TextAt(position) == text) return slot;
  }
}

void CodeListIndex::Grow() {
  const std::size_t size = slots_.empty() ? kInitialSlots : slots_.size() * 2;
  slots_.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < hashes_.size(); ++i) {
    std::size_t slot = hashes_[i] & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

int CodeListIndex::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  const std::uint32_t entry = slots_[SlotOf(text, Hash(text))];
  return static_cast<int>(entry) - 1;
}

int CodeListIndex::Insert(std::string_view text, bool* added) {
  if (added != nullptr) *added = false;
  // At most half of the slots in use, so every probe ends at an empty one.
  if ((ends_.size() + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = Hash(text);
  const std::size_t slot = SlotOf(text, hash);
  if (slots_[slot] != 0) return static_cast<int>(slots_[slot]) - 1;
  constexpr std::size_t kMaxArena = std::numeric_limits<std::uint32_t>::max();
  if (text.size() > kMaxArena - arena_.size() ||
      ends_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return -1;
  }
  arena_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(arena_.size()));
  hashes_.push_back(hash);
  slots_[slot] = static_cast<std::uint32_t>(ends_.size());
  if (added != nullptr) *added = true;
  return static_cast<int>(ends_.size()) - 1;
}

void CodeListIndex::Clear() {
  // Swapping with empty objects releases the memory, which a module-wide
  // list would otherwise keep from one run to the next.
  std::string().swap(arena_);
  std::vector<std::uint32_t>().swap(ends_);
  std::vector<std::uint32_t>().swap(hashes_);
  std::vector<std::uint32_t>().swap(slots_);
}

}  // namespace zeb
