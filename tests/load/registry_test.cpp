// CRegistry on keys the tests write below HKEY_CURRENT_USER: the in-memory
// registry natively, the real registry on Windows.
#include "load/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/load/test_support.h"

namespace zeb {
namespace {

using platform::RegistryRoot;
using testing::TestRegistry;

// Exercises CRegistry against keys that each test first writes through keys_ and then opens by
// path. The walks call EnumKey or EnumValue until they return false, which also sets that walk
// back to its first entry. Subkeys and values keep separate positions, and reopening resets both.
// Reads that fail must leave the caller's variables as they were, so many tests fill them with
// marker texts beforehand.
class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() : keys_(RegistryRoot::kCurrentUser, "Software\\" + testing::UniqueKeyName()) {}

  // Every subkey name of one walk.
  static std::vector<std::string> WalkKeys(CRegistry& registry) {
    std::vector<std::string> names;
    std::string name;
    while (registry.EnumKey(name)) names.push_back(name);
    return names;
  }

  // Collects the value names of one walk; the type that EnumValue also delivers is dropped.
  static std::vector<std::string> WalkValues(CRegistry& registry) {
    std::vector<std::string> names;
    std::string name;
    std::uint32_t type = 0;
    while (registry.EnumValue(name, type)) names.push_back(name);
    return names;
  }

  TestRegistry keys_;
};

// The second walk needs no reopening: the call that returned false at the end of the first one has
// already rewound the position. The names are created in alphabetical order, so creation order and
// sorted order expect the same list.
TEST_F(RegistryTest, WalksThreeSubkeysTwiceFromTheFirst) {
  for (const char* name : {"alpha", "beta", "gamma"}) keys_.CreateKey(name);
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  ASSERT_TRUE(registry.is_open());
  const std::vector<std::string> expected = {"alpha", "beta", "gamma"};
  EXPECT_EQ(WalkKeys(registry), expected);
  EXPECT_EQ(WalkKeys(registry), expected);
}

// The calls alternate on purpose. With one shared position, the first EnumValue after "k1" would
// deliver "v2" instead of "v1".
TEST_F(RegistryTest, SubkeyAndValueWalksKeepTheirOwnPositions) {
  for (const char* name : {"k1", "k2"}) keys_.CreateKey(name);
  keys_.SetString("", "v1", "one");
  keys_.SetString("", "v2", "two");
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  std::string name;
  std::uint32_t type = 0;
  ASSERT_TRUE(registry.EnumKey(name));
  EXPECT_EQ(name, "k1");
  ASSERT_TRUE(registry.EnumValue(name, type));
  EXPECT_EQ(name, "v1");
  EXPECT_EQ(type, platform::kRegSz);
  ASSERT_TRUE(registry.EnumKey(name));
  EXPECT_EQ(name, "k2");
  ASSERT_TRUE(registry.EnumValue(name, type));
  EXPECT_EQ(name, "v2");
}

TEST_F(RegistryTest, FinishedWalkLeavesItsArgumentsUntouched) {
  keys_.CreateKey("only");
  keys_.SetString("", "value", "x");
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  std::string name;
  std::uint32_t type = 0;
  ASSERT_TRUE(registry.EnumKey(name));
  EXPECT_FALSE(registry.EnumKey(name));
  EXPECT_EQ(name, "only");
  ASSERT_TRUE(registry.EnumValue(name, type));
  EXPECT_FALSE(registry.EnumValue(name, type));
  EXPECT_EQ(name, "value");
  EXPECT_EQ(type, platform::kRegSz);
}

// One step of each walk is taken before Open, so a position that survived the reopening would make
// the walks below return only "b" and "second".
TEST_F(RegistryTest, ReopeningStartsBothWalksAgain) {
  for (const char* name : {"a", "b"}) keys_.CreateKey(name);
  keys_.SetString("", "first", "1");
  keys_.SetString("", "second", "2");
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  std::string name;
  std::uint32_t type = 0;
  ASSERT_TRUE(registry.EnumKey(name));
  ASSERT_TRUE(registry.EnumValue(name, type));
  ASSERT_TRUE(registry.Open(RegistryRoot::kCurrentUser, keys_.Path("")));
  EXPECT_EQ(WalkKeys(registry), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(WalkValues(registry), (std::vector<std::string>{"first", "second"}));
}

TEST_F(RegistryTest, FailedOpenLeavesAnObjectThatReadsNothing) {
  keys_.CreateKey("present");
  keys_.SetString("present", "value", "text");
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path("absent"));
  EXPECT_FALSE(registry.is_open());
  std::string name = "untouched";
  // An arbitrary marker that shows whether a failed EnumValue writes to the type.
  std::uint32_t type = 77;
  EXPECT_FALSE(registry.EnumKey(name));
  EXPECT_FALSE(registry.EnumValue(name, type));
  EXPECT_FALSE(registry.QueryString("value", name));
  EXPECT_EQ(name, "untouched");
  EXPECT_EQ(type, 77u);
  registry.Close();
  registry.Close();

  // An open that fails after a successful one leaves no key either.
  ASSERT_TRUE(registry.Open(RegistryRoot::kCurrentUser, keys_.Path("present")));
  // The key "present" does hold "value", so if its handle outlived the failed Open, the query
  // below would succeed and return "text".
  EXPECT_FALSE(registry.Open(RegistryRoot::kCurrentUser, keys_.Path("absent")));
  EXPECT_FALSE(registry.QueryString("value", name));
  EXPECT_EQ(name, "untouched");
}

TEST_F(RegistryTest, EmptySubkeyPathOpensTheRootItself) {
  CRegistry registry(RegistryRoot::kCurrentUser, "");
  EXPECT_TRUE(registry.is_open());
}

TEST_F(RegistryTest, ReadsPlainExpandableAndEmptyTexts) {
  keys_.SetString("", "plain", "C:\\Program Files\\Java");
  keys_.SetString("", "expandable", "%SystemRoot%\\system32", platform::kRegExpandSz);
  keys_.SetString("", "notExpanded", "%SystemRoot%\\system32", platform::kRegSz);
  keys_.SetString("", "empty", "");
  // An empty value name addresses the key's default value.
  keys_.SetString("", "", "the default value");
  // The system's variable natively too, so that the case reads the same.
  const std::optional<std::string> systemRoot = platform::GetEnvironmentVariable("SystemRoot");
  // Sets the variable to its present value, or to C:\windows where there is none. The dereference
  // on the next line relies on this, because the lookup would otherwise be empty.
  testing::ScopedEnvironment root("SystemRoot", systemRoot ? *systemRoot : "C:\\windows");
  const std::string expandedRoot = *platform::GetEnvironmentVariable("SystemRoot");

  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"plain", "C:\\Program Files\\Java"},
      {"expandable", expandedRoot + "\\system32"},
      {"notExpanded", "%SystemRoot%\\system32"},
      {"empty", ""},
      {"", "the default value"},
  };
  for (const auto& c : cases) {
    // Starts non-empty so that the "empty" case proves the text is really overwritten with
    // nothing.
    std::string text = "previous";
    EXPECT_TRUE(registry.QueryString(c.name, text)) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

TEST_F(RegistryTest, RefusesOtherTypesAndMissingValuesLeavingTheTextUntouched) {
  // The explicit length is needed: built from the literal alone, the string would stop at the
  // first zero byte and hold one byte instead of four.
  keys_.SetValue("", "number", platform::kRegDword, std::string("\x01\x00\x00\x00", 4));
  keys_.SetValue("", "binary", platform::kRegBinary, "abc");
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  for (const char* name : {"number", "binary", "missing"}) {
    std::string text = "untouched";
    EXPECT_FALSE(registry.QueryString(name, text)) << name;
    EXPECT_EQ(text, "untouched") << name;
  }
}

TEST_F(RegistryTest, TextEndsAtItsTerminatorAndIsTerminatedWithoutOne) {
  keys_.SetValue("", "unterminated", platform::kRegSz, "abc");
  // The eight bytes are abc, a zero, def and a zero. Reading must stop at the first zero, although
  // the stored data is longer.
  keys_.SetValue("", "inner", platform::kRegSz, std::string("abc\0def\0", 8));
  // A name with no such environment variable stays in the text as written, percent signs included,
  // so the result equals the stored bytes.
  keys_.SetValue("", "expandableUnterminated", platform::kRegExpandSz, "x%ZEBLOAD_NONE%");
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  std::string text;
  ASSERT_TRUE(registry.QueryString("unterminated", text));
  EXPECT_EQ(text, "abc");
  ASSERT_TRUE(registry.QueryString("inner", text));
  EXPECT_EQ(text, "abc");
  ASSERT_TRUE(registry.QueryString("expandableUnterminated", text));
  EXPECT_EQ(text, "x%ZEBLOAD_NONE%");
}

#ifndef _WIN32
// The in-memory registry allows names longer than the system's 255
// characters, so the second, longer read of a subkey name shows here.
TEST_F(RegistryTest, ReadsLongSubkeyNamesIntoTheLongerBuffer) {
  // The two lengths lie on either side of the second buffer's limit: 600 characters still fit,
  // 1100 do not.
  const std::string name600(600, 'n');
  const std::string name1100(1100, 'm');
  keys_.CreateKey("short");
  keys_.CreateKey(name600);
  keys_.CreateKey(name1100);
  keys_.CreateKey("after");
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  std::string name;
  ASSERT_TRUE(registry.EnumKey(name));
  EXPECT_EQ(name, "short");
  ASSERT_TRUE(registry.EnumKey(name));
  EXPECT_EQ(name, name600);
  // Too long even for the second buffer: the walk ends and starts again.
  EXPECT_FALSE(registry.EnumKey(name));
  // The failed read has not touched the previous name. The walk also never gets to "after", since
  // the next call begins again at "short".
  EXPECT_EQ(name, name600);
  ASSERT_TRUE(registry.EnumKey(name));
  EXPECT_EQ(name, "short");
}

// Value names get no second, longer read: 600 characters, which a subkey name may have, already
// end this walk. "third" is therefore never reached, and the caller sees the same false as at a
// regular end.
TEST_F(RegistryTest, ValueNameLongerThanItsBufferEndsTheValueWalk) {
  keys_.SetString("", "first", "1");
  keys_.SetString("", std::string(600, 'v'), "2");
  keys_.SetString("", "third", "3");
  CRegistry registry(RegistryRoot::kCurrentUser, keys_.Path(""));
  EXPECT_EQ(WalkValues(registry), (std::vector<std::string>{"first"}));
}
#endif

}  // namespace
}  // namespace zeb
