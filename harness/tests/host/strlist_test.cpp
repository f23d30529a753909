// The host's string list: order, splitting, and lookups that agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"

namespace {

std::vector<std::string> Texts(const CStrList& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetLength(); ++i) texts.emplace_back(list.GetTextAt(i, nullptr));
  return texts;
}

struct SplitCase {
  const char* name;  // the case in test listings
  const char* text;
  std::vector<std::string> pieces;
};

class AddTextListSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(AddTextListSplit, AppendsEachPieceInOrder) {
  CStrList list;
  // This element goes in beforehand so that a split that replaced earlier elements, or put its
  // pieces before them, would fail. The separator 10 is the character code of the line feed.
  list.AddTextList("first", 10);
  list.AddTextList(GetParam().text, 10);
  std::vector<std::string> expected{"first"};
  expected.insert(expected.end(), GetParam().pieces.begin(), GetParam().pieces.end());
  EXPECT_EQ(Texts(list), expected);
}

// A line feed at the end of the text opens no further empty piece: "a\n" gives one piece and "\n"
// one empty piece, while "a\n\nb" gives three. Empty text still adds one empty element.
INSTANTIATE_TEST_SUITE_P(Texts, AddTextListSplit,
                         ::testing::Values(SplitCase{"OneLine", "ACME Ltd", {"ACME Ltd"}},
                                           SplitCase{"Empty", "", {""}},
                                           SplitCase{"TwoLines", "a\nb", {"a", "b"}},
                                           SplitCase{"LineFeedAtTheEnd", "a\n", {"a"}},
                                           SplitCase{"EmptyLineBetween", "a\n\nb", {"a", "", "b"}},
                                           SplitCase{"LineFeedOnly", "\n", {""}},
                                           SplitCase{"BlanksKept", " padded  ", {" padded  "}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CStrList, KeepsCopiesNotPointers) {
  CStrList list;
  std::string text = "ZONE 1";
  list.AddTextList(text.c_str(), 10);
  // Had the list kept the caller's pointer, this write would change its element. The lookups below
  // check the same for the text that FindPos compares with.
  text[0] = 'X';
  EXPECT_STREQ(list.GetTextAt(0, nullptr), "ZONE 1");
  EXPECT_EQ(list.FindPos("ZONE 1"), 0);
  EXPECT_EQ(list.FindPos("XONE 1"), -1);
}

TEST(CStrList, OutOfRangeIndexGivesNull) {
  CStrList list;
  EXPECT_EQ(list.GetTextAt(0, nullptr), nullptr);
  list.AddTextList("a", 10);
  EXPECT_EQ(list.GetTextAt(-1, nullptr), nullptr);
  EXPECT_EQ(list.GetTextAt(1, nullptr), nullptr);
  EXPECT_STREQ(list.GetTextAt(0, nullptr), "a");
}

TEST(CStrList, FindPosGivesFirstOfEqualTexts) {
  CStrList list;
  // Duplicates are kept and take up positions, so "C" is at 3, behind A, B and A.
  for (const char* text : {"A", "B", "A", "C", "B"}) list.AddTextList(text, 10);
  EXPECT_EQ(list.GetLength(), 5);
  EXPECT_EQ(list.FindPos("A"), 0);
  EXPECT_EQ(list.FindPos("B"), 1);
  EXPECT_EQ(list.FindPos("C"), 3);
}

// IsMember and FindPos must never disagree: the activity writer takes a
// position for every text that the code dictionary found to be a member.
TEST(CStrList, IsMemberAndFindPosAgreeOnEquality) {
  CStrList list;
  for (const char* text : {"Area 1", "", "area 1 ", "Ärea"}) list.AddTextList(text, 10);
  for (const char* probe :
       {"Area 1", "area 1", "Area 1 ", "area 1 ", "", " ", "Area", "Ärea", "ärea", "Area 12"}) {
    SCOPED_TRACE(std::string("probe \"") + probe + "\"");
    const int position = list.FindPos(probe);
    // IsMember promises only a non-zero result, so it is reduced to a bool before the two answers
    // are compared.
    EXPECT_EQ(list.IsMember(probe) != 0, position >= 0);
    if (position >= 0) {
      EXPECT_STREQ(list.GetTextAt(position, nullptr), probe);
    }
  }
  // This text is close to both "Area 1" and "area 1 " but equals neither, since case and the
  // trailing blank both count.
  EXPECT_EQ(list.FindPos("area 1"), -1);
  EXPECT_EQ(list.FindPos(""), 1);
}

TEST(CStrList, RemoveAllEmptiesListAndIndex) {
  CStrList list;
  list.AddTextList("a\nb", 10);
  list.RemoveAll();
  EXPECT_EQ(list.GetLength(), 0);
  EXPECT_EQ(list.IsMember("a"), 0);
  EXPECT_LT(list.FindPos("b"), 0);
  // Before the removal "b" was at 1; finding it at 0 now shows that no old position survives.
  list.AddTextList("b", 10);
  EXPECT_EQ(list.FindPos("b"), 0);
}

TEST(CStrList, HundredThousandTextsKeepTheirPositions) {
  constexpr int kCount = 100000;
  CStrList list;
  for (int i = 0; i < kCount; ++i) list.AddTextList(("TAG" + std::to_string(i)).c_str(), 10);
  // Every text a second time: positions stay those of the first copies.
  for (int i = 0; i < kCount; ++i) list.AddTextList(("TAG" + std::to_string(i)).c_str(), 10);
  ASSERT_EQ(list.GetLength(), 2 * kCount);
  // A FindPos that scanned the list would need about 5 billion comparisons in this loop (the sum
  // of 1 to 100000). ASSERT stops at the first mismatch instead of reporting up to 100000 of them.
  for (int i = 0; i < kCount; ++i) {
    const std::string text = "TAG" + std::to_string(i);
    ASSERT_EQ(list.FindPos(text.c_str()), i) << text;
    ASSERT_NE(list.IsMember(text.c_str()), 0) << text;
    // The second copies follow the whole first set: TAG7 is at 7 and again at 100007.
    ASSERT_EQ(std::string(list.GetTextAt(kCount + i, nullptr)), text);
  }
  EXPECT_EQ(list.FindPos("TAG100000"), -1);
  EXPECT_EQ(list.IsMember("TAG100000"), 0);
}

}  // namespace
