// The module's own index of a Quorl code list: the first position of every
// distinct text, found without scanning the list and without a terminated
// copy of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// Distinct texts numbered 0, 1, 2, ... in the order they were added. The
// texts lie one after another in one arena; an open-addressing table of
// positions and hashes finds them, behind a small filter. Per text: its
// bytes and 21 to 38 bytes more.
// Two texts are equal when their bytes are (length included, blanks kept).
class CodeListIndex {
 public:
  // Position of `text`, or -1 when it was never added.
  [[nodiscard]] int Find(std::string_view text) const;
  // Position of `text`, adding it at the end when it is not there yet;
  // `added` (when given) tells which. -1, adding nothing, when the arena
  // cannot hold another 2^32 - 1 bytes of text.
  int Insert(std::string_view text, bool* added = nullptr);
  // The same with one lookup, adding only while fewer than `limit` texts
  // are there: -1, adding nothing, for a new text beyond it.
  int FindOrInsert(std::string_view text, std::size_t limit, bool* added = nullptr);
  // Number of texts.
  [[nodiscard]] int size() const { return static_cast<int>(ends_.size()); }
  // The text at `position` (0 to size() - 1).
  [[nodiscard]] std::string_view TextAt(int position) const;
  // Forgets every text and gives the memory back.
  void Clear();

 private:
  static std::uint32_t Hash(std::string_view text);
  // The slot that holds `text` (whose hash is `hash`), or the empty slot
  // where it would go.
  std::size_t SlotOf(std::string_view text, std::uint32_t hash) const;
  // Adds `text` in the empty slot `slot`; as Insert.
  int Add(std::string_view text, std::uint32_t hash, std::size_t slot, bool* added);
  void Grow();
  // The filter word of a hash and the three bits it sets there.
  std::uint64_t& FilterWord(std::uint32_t hash);
  const std::uint64_t& FilterWord(std::uint32_t hash) const;
  static std::uint64_t FilterBits(std::uint32_t hash);
  // False when no text of this hash was added (true may be wrong).
  bool MayHold(std::uint32_t hash) const;

  std::string arena_;
  std::vector<std::uint32_t> ends_;  // end of each text in the arena
  // A text's hash in the upper half and its position + 1 in the lower;
  // 0 is empty. The hash beside the position spares a probe the look at
  // texts of other hashes.
  std::vector<std::uint64_t> slots_;
  // A filter of one word per eight slots, three bits per text: most texts
  // that are not there are told so without a look at the slots, whose table
  // is several times larger (mostly distinct values are common, and most of
  // them are never added once a list is full).
  std::vector<std::uint64_t> filter_;
  unsigned filterShift_ = 32;  // 32 minus the number of bits of a word's index
};

}  // namespace zeb
