// The module's index of a code list: positions by exact bytes, growth and
// clearing.
#include "convert/code_list_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zeb {
namespace {

using namespace std::string_view_literals;

// Inserts each pair into a new index: an equal second text gives position 0 again, a different one
// position 1. The sv suffix matters, since a plain literal turned into a string_view would stop at
// the NUL and make "A\0B" equal "A".
TEST(CodeListIndex, TextsAreEqualOnlyByteForByte) {
  struct Case {
    std::string_view first;
    std::string_view second;
    bool same;
  } cases[] = {
      {"PIPE-01", "PIPE-01", true},
      {"PIPE-01", "PIPE-01 ", false},  // a trailing blank counts
      {" PIPE-01", "PIPE-01", false},
      {"pipe-01", "PIPE-01", false},
      {"", "", true},
      {"", " ", false},
      {"A\0B"sv, "A"sv, false},
      {"A\0B"sv, "A\0C"sv, false},
      {"CONTRACTOR 00000001", "CONTRACTOR 00000002", false},  // past the first eight bytes
      {"CONTRACTOR 0000000X", "CONTRACTOR 0000000X", true},
  };
  for (const Case& c : cases) {
    CodeListIndex index;
    EXPECT_EQ(index.Insert(c.first), 0);
    bool added = false;
    EXPECT_EQ(index.Insert(c.second, &added), c.same ? 0 : 1);
    EXPECT_EQ(added, !c.same);
    EXPECT_EQ(index.Find(c.second), c.same ? 0 : 1);
    EXPECT_EQ(index.size(), c.same ? 1 : 2);
    // The last position holds the second text's bytes in both cases, as an equal pair shares
    // position 0.
    EXPECT_EQ(index.TextAt(index.size() - 1), c.second);
  }
}

// The empty text is a valid entry, yet it too gives -1 until it is inserted.
TEST(CodeListIndex, EmptyIndexFindsNothing) {
  CodeListIndex index;
  EXPECT_EQ(index.Find(""), -1);
  EXPECT_EQ(index.Find("ANY"), -1);
  EXPECT_EQ(index.size(), 0);
}

TEST(CodeListIndex, KeepsFirstPositionsWhileItGrows) {
  // Texts alike but for a digit or two make long probe runs likelier.
  CodeListIndex index;
  std::vector<std::string> texts;
  // Groups as (i % 25000) * 7, so the texts run from TAG0 to TAG174993 and the second half repeats
  // the first.
  for (int i = 0; i < 50000; ++i) texts.push_back("TAG" + std::to_string(i % 25000 * 7));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    bool added = false;
    const int position = index.Insert(texts[i], &added);
    EXPECT_EQ(added, i < 25000) << i;
    // A repeat returns its first position: i = 25003 gives 3.
    EXPECT_EQ(position, static_cast<int>(i % 25000)) << i;
  }
  ASSERT_EQ(index.size(), 25000);
  for (int i = 0; i < 25000; ++i) {
    ASSERT_EQ(index.Find(texts[static_cast<std::size_t>(i)]), i);
    ASSERT_EQ(index.TextAt(i), texts[static_cast<std::size_t>(i)]);
  }
  // 1 is no multiple of 7, and "TAG" is only a prefix of stored texts.
  EXPECT_EQ(index.Find("TAG1"), -1);
  EXPECT_EQ(index.Find("TAG"), -1);
}

TEST(CodeListIndex, ClearForgetsEveryText) {
  CodeListIndex index;
  for (int i = 0; i < 100; ++i) index.Insert("VALUE " + std::to_string(i));
  index.Clear();
  EXPECT_EQ(index.size(), 0);
  EXPECT_EQ(index.Find("VALUE 7"), -1);
  // Position 0 instead of the earlier 7 shows that numbering restarts after Clear.
  EXPECT_EQ(index.Insert("VALUE 7"), 0);
  EXPECT_EQ(index.Find("VALUE 7"), 0);
}

}  // namespace
}  // namespace zeb
