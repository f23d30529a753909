// Reading the registry: natively the in-memory registry, on Windows keys that
// the fixture creates below HKEY_CURRENT_USER and removes afterwards.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable
#else
#include "platform/memory_registry.h"
#endif

#include "platform/platform.h"

namespace zeb::platform {
namespace {

// Both builds keep their test data below this key. The Windows cleanup deletes the whole tree, so
// nothing worth keeping may be stored here.
constexpr const char* kTestKey = "Software\\zebexport-test";

// Stores one value under kTestKey\`subkey`, `data` taken as it is.
void StoreValue(const std::string& subkey, const std::string& name, std::uint32_t type,
                const std::string& data) {
#ifdef _WIN32
  // An empty subkey means the test key itself; "Beta" gives Software\zebexport-test\Beta.
  const std::string path = subkey.empty() ? kTestKey : std::string(kTestKey) + "\\" + subkey;
  HKEY key = nullptr;
  // Opens the key if it exists and creates it otherwise, so several values can be stored under one
  // key. A failing ASSERT_EQ returns only from this helper, and it needs the void return type.
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The byte after a text is not zero, so a text given without its
  // terminator is stored without one.
  std::string buffer = data + "X";
  // The size leaves out the added byte: "abc" is passed as the buffer "abcX" with size 3.
  ASSERT_EQ(
      ::RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(buffer.data()),
                       static_cast<DWORD>(data.size())),
      ERROR_SUCCESS);
  ::RegCloseKey(key);
#else
  memory_registry::SetValue(RegistryRoot::kCurrentUser,
                            subkey.empty() ? kTestKey : std::string(kTestKey) + "\\" + subkey, name,
                            type, data);
#endif
}

// Adds a key without values. Missing parents are created along the way, so the fixture never has
// to create kTestKey by itself.
void CreateTestKey(const std::string& subkey) {
#ifdef _WIN32
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kTestKey) + "\\" + subkey).c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
#else
  memory_registry::CreateKey(RegistryRoot::kCurrentUser, std::string(kTestKey) + "\\" + subkey);
#endif
}

void RemoveTestKeys() {
#ifdef _WIN32
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
#else
  // Names no key, so unlike the Windows branch this is not limited to kTestKey.
  memory_registry::Clear();
#endif
}

// Compares byte by byte after folding case, and texts of different length are unequal at once,
// which keeps the index valid for both.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative values, which a plain char above
    // 127 can have.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The zero is added as a string of length 1; appending the literal "\0" would add nothing, as it
// reads as an empty C string.
std::string WithTerminator(const std::string& text) { return text + std::string(1, '\0'); }

// Lays the number out in the machine's own byte order, the same order in which the tests read it
// back into an integer. On a little-endian machine 42 becomes 2A 00 00 00.
std::string DwordBytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Builds the same small tree for each test, with three subkeys and values of several types, and
// opens key_ on its top. Tests may move key_ away, since TearDown only closes it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops whatever a run that stopped before TearDown left behind.
    RemoveTestKeys();
    // Created in alphabetical order, so the expected list is the same whether subkeys come back
    // sorted or in creation order.
    CreateTestKey("Alpha");
    CreateTestKey("Beta");
    CreateTestKey("Gamma");
    StoreValue("", "JavaHome", kRegExpandSz, WithTerminator("%SystemRoot%\\system32"));
    StoreValue("", "Count", kRegDword, DwordBytes(42));
    StoreValue("", "Empty", kRegSz, WithTerminator(""));
    // The one text stored without its terminator, for the test of how QueryValue ends such data.
    StoreValue("", "Bare", kRegSz, "abc");
    StoreValue("Beta", "Inner", kRegSz, WithTerminator("inner text"));
    ASSERT_EQ(key_.Open(RegistryRoot::kCurrentUser, kTestKey), kErrorSuccess);
  }
  void TearDown() override {
    // Closed before the removal, because Windows keeps a deleted key around until its last handle
    // is closed.
    key_.Close();
    RemoveTestKeys();
  }

  RegistryKey key_;
};

TEST_F(RegistryTest, EnumeratesSubkeysUntilNoMoreItems) {
  std::vector<std::string> names;
  char name[64];
  std::uint32_t index = 0;
  for (;; ++index) {
    // Set anew on each turn because the call uses it both ways: in goes the buffer size with room
    // for the terminator, out comes the length without it. For "Alpha" that is 64 in and 5 out.
    std::uint32_t length = sizeof(name);
    const std::uint32_t status = key_.EnumSubkey(index, name, &length);
    if (status != kErrorSuccess) {
      EXPECT_EQ(status, kErrorNoMoreItems);
      break;
    }
    EXPECT_EQ(length, std::strlen(name));
    names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(RegistryTest, SubkeyNameThatDoesNotFitIsMoreDataWithoutALength) {
  char name[5];
  std::uint32_t length = sizeof(name);  // "Alpha" needs 6 with its terminator
  EXPECT_EQ(key_.EnumSubkey(0, name, &length), kErrorMoreData);
  // The length is left as it was, so a caller does not learn the size it needs, unlike with
  // QueryValue.
  EXPECT_EQ(length, sizeof(name));
  char exact[6];
  length = sizeof(exact);
  EXPECT_EQ(key_.EnumSubkey(0, exact, &length), kErrorSuccess);
  EXPECT_EQ(length, 5u);
  EXPECT_STREQ(exact, "Alpha");
}

TEST_F(RegistryTest, EnumeratesValueNamesAndTypes) {
  // A map, so the order in which the values come back does not matter.
  std::map<std::string, std::uint32_t> values;
  char name[64];
  for (std::uint32_t index = 0;; ++index) {
    std::uint32_t length = sizeof(name);
    // Starts at a value that none of the expected types has, so a type that is not written shows
    // up in the comparison.
    std::uint32_t type = 0xFFFF;
    const std::uint32_t status = key_.EnumValue(index, name, &length, &type);
    if (status != kErrorSuccess) {
      EXPECT_EQ(status, kErrorNoMoreItems);
      break;
    }
    EXPECT_EQ(length, std::strlen(name));
    values[name] = type;
  }
  EXPECT_EQ(
      values,
      (std::map<std::string, std::uint32_t>{
          {"JavaHome", kRegExpandSz}, {"Count", kRegDword}, {"Empty", kRegSz}, {"Bare", kRegSz}}));
}

TEST_F(RegistryTest, ValueNameThatDoesNotFitIsMoreDataWithoutALength) {
  char name[3];  // every value name is longer
  std::uint32_t length = sizeof(name);
  std::uint32_t type = 0;
  EXPECT_EQ(key_.EnumValue(0, name, &length, &type), kErrorMoreData);
  EXPECT_EQ(length, sizeof(name));
}

TEST_F(RegistryTest, QueriesTypeAndSizeWithoutData) {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // A null data pointer turns the call into a size query, so the size of 0 passed in does not
  // count as too small.
  ASSERT_EQ(key_.QueryValue("JavaHome", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegExpandSz);
  // The size counts the terminator: 21 characters and one zero byte make 22. The reference inside
  // the text is not expanded.
  EXPECT_EQ(size, std::strlen("%SystemRoot%\\system32") + 1);
}

TEST_F(RegistryTest, QueriesDataOfEachKind) {
  char text[64];
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(text);
  // Spelled in lower case on purpose, as value names are found without regard to case.
  ASSERT_EQ(key_.QueryValue("javahome", &type, text, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegExpandSz);
  EXPECT_STREQ(text, "%SystemRoot%\\system32");
  EXPECT_EQ(size, std::strlen(text) + 1);

  std::uint32_t count = 0;
  // Must be reset, since the call before left its own result of 22 here.
  size = sizeof(count);
  ASSERT_EQ(key_.QueryValue("Count", &type, &count, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(count, 42u);

  // Fills the buffer with other bytes, so the terminator checked below can only come from the
  // call.
  std::memset(text, 'x', sizeof(text));
  size = sizeof(text);
  ASSERT_EQ(key_.QueryValue("Empty", &type, text, &size), kErrorSuccess);
  EXPECT_EQ(size, 1u);
  EXPECT_STREQ(text, "");
}

TEST_F(RegistryTest, TextStoredWithoutTerminatorGetsOneWhereThereIsRoom) {
  char text[16];
  std::memset(text, 'x', sizeof(text));
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(text);
  ASSERT_EQ(key_.QueryValue("Bare", &type, text, &size), kErrorSuccess);
  // The size stays that of the stored data, 3, although a zero was written at text[3].
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(text, "abc");

  std::memset(text, 'x', sizeof(text));
  // Now the buffer holds the data exactly. The call still succeeds, but without a terminator:
  // text[3] keeps its 'x', so callers cannot count on one.
  size = 3;
  ASSERT_EQ(key_.QueryValue("Bare", &type, text, &size), kErrorSuccess);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::string(text, 4), "abcx");
}

TEST_F(RegistryTest, DataThatDoesNotFitIsMoreDataWithTheNeededSize) {
  char text[4];
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(text);
  EXPECT_EQ(key_.QueryValue("JavaHome", &type, text, &size), kErrorMoreData);
  // Only 4 bytes were offered, and the size comes back as the 22 needed, so a caller can allocate
  // and ask again.
  EXPECT_EQ(size, std::strlen("%SystemRoot%\\system32") + 1);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound) {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  EXPECT_EQ(key_.QueryValue("Missing", &type, nullptr, &size), kErrorFileNotFound);
  // The empty name stands for the key's default value, which the fixture does not set.
  EXPECT_EQ(key_.QueryValue("", &type, nullptr, &size), kErrorFileNotFound);
  RegistryKey missing;
  EXPECT_EQ(missing.Open(RegistryRoot::kCurrentUser, std::string(kTestKey) + "\\Delta"),
            kErrorFileNotFound);
  EXPECT_FALSE(missing.is_open());
}

TEST_F(RegistryTest, OpensNestedKeysWithoutRegardToCase) {
  RegistryKey beta;
  ASSERT_EQ(beta.Open(RegistryRoot::kCurrentUser, "SOFTWARE\\ZEBEXPORT-TEST\\beta"), kErrorSuccess);
  char text[32];
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(text);
  ASSERT_EQ(beta.QueryValue("Inner", &type, text, &size), kErrorSuccess);
  EXPECT_STREQ(text, "inner text");
}

TEST_F(RegistryTest, EmptySubkeyOpensTheRoot) {
  RegistryKey root;
  ASSERT_EQ(root.Open(RegistryRoot::kCurrentUser, ""), kErrorSuccess);
  bool foundSoftware = false;
  char name[256];
  for (std::uint32_t index = 0; !foundSoftware; ++index) {
    std::uint32_t length = sizeof(name);
    // Any failure ends the loop, including the end of the list; without this a root lacking the
    // key would be searched on and on.
    if (root.EnumSubkey(index, name, &length) != kErrorSuccess) break;
    foundSoftware = EqualsIgnoringCase(name, "Software");
  }
  EXPECT_TRUE(foundSoftware);
}

TEST_F(RegistryTest, MovedKeyStaysOpenOnce) {
  RegistryKey moved(std::move(key_));
  // Looks at key_ after the move on purpose. The moved-from key must count as closed, and TearDown
  // still calls Close on it.
  EXPECT_FALSE(key_.is_open());
  ASSERT_TRUE(moved.is_open());
  RegistryKey target;
  target = std::move(moved);
  EXPECT_FALSE(moved.is_open());
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  EXPECT_EQ(target.QueryValue("Count", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(size, 4u);
}

#ifndef _WIN32
TEST(MemoryRegistryTest, EnumeratesInCreationOrder) {
  // These tests run without the fixture, so they clear the registry themselves.
  memory_registry::Clear();
  memory_registry::CreateKey(RegistryRoot::kLocalMachine, "Software\\Zeta");
  // Reuses the existing "Software" despite the other case and creates ALPHA as the parent of Deep.
  memory_registry::CreateKey(RegistryRoot::kLocalMachine, "software\\ALPHA\\Deep");
  memory_registry::SetString(RegistryRoot::kLocalMachine, "Software", "z", "1");
  memory_registry::SetString(RegistryRoot::kLocalMachine, "Software", "a", "2");
  memory_registry::SetString(RegistryRoot::kLocalMachine, "SOFTWARE", "Z", "3");  // replaces "z"
  RegistryKey key;
  ASSERT_EQ(key.Open(RegistryRoot::kLocalMachine, "Software"), kErrorSuccess);
  char name[16];
  std::uint32_t length = sizeof(name);
  ASSERT_EQ(key.EnumSubkey(0, name, &length), kErrorSuccess);
  EXPECT_STREQ(name, "Zeta");
  length = sizeof(name);
  ASSERT_EQ(key.EnumSubkey(1, name, &length), kErrorSuccess);
  EXPECT_STREQ(name, "ALPHA");
  length = sizeof(name);
  // Deep lies below ALPHA and is not listed here; only direct subkeys count.
  EXPECT_EQ(key.EnumSubkey(2, name, &length), kErrorNoMoreItems);
  std::uint32_t type = 0;
  length = sizeof(name);
  ASSERT_EQ(key.EnumValue(0, name, &length, &type), kErrorSuccess);
  // The replaced value keeps its first place and its first spelling, while the data read below is
  // the new "3".
  EXPECT_STREQ(name, "z");
  char data[4];
  std::uint32_t size = sizeof(data);
  ASSERT_EQ(key.QueryValue("z", &type, data, &size), kErrorSuccess);
  EXPECT_STREQ(data, "3");
  // The roots are separate trees.
  RegistryKey other;
  EXPECT_EQ(other.Open(RegistryRoot::kCurrentUser, "Software\\Zeta"), kErrorFileNotFound);
}

TEST(MemoryRegistryTest, OpenKeySurvivesClear) {
  memory_registry::Clear();
  memory_registry::SetString(RegistryRoot::kClassesRoot, ".xer", "", "Primavera.xer");
  RegistryKey key;
  ASSERT_EQ(key.Open(RegistryRoot::kClassesRoot, ".xer"), kErrorSuccess);
  memory_registry::Clear();
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // A key opened earlier still answers after Clear, whereas opening the same path again fails.
  EXPECT_EQ(key.QueryValue("", &type, nullptr, &size), kErrorSuccess);
  RegistryKey again;
  EXPECT_EQ(again.Open(RegistryRoot::kClassesRoot, ".xer"), kErrorFileNotFound);
}
#endif

TEST(ExpandEnvironmentReferencesTest, ReplacesKnownNamesOnly) {
  SetEnvironmentVariable("ZEB_TEST_ROOT", std::string("C:\\win"));
  EXPECT_EQ(ExpandEnvironmentReferences("%ZEB_TEST_ROOT%\\system32"), "C:\\win\\system32");
  // Two references in one text, with no separator around them, are both replaced.
  EXPECT_EQ(ExpandEnvironmentReferences("a%ZEB_TEST_ROOT%b%ZEB_TEST_ROOT%"), "aC:\\winbC:\\win");
  EXPECT_EQ(ExpandEnvironmentReferences("%ZEB_NO_SUCH_NAME%\\x"), "%ZEB_NO_SUCH_NAME%\\x");
  // A single percent sign starts no reference and stays as it is.
  EXPECT_EQ(ExpandEnvironmentReferences("100% sure"), "100% sure");
  EXPECT_EQ(ExpandEnvironmentReferences(""), "");
  // The environment is shared by the whole process, so the variable is removed for later tests.
  SetEnvironmentVariable("ZEB_TEST_ROOT", std::nullopt);
#ifdef _WIN32
  const std::string expanded = ExpandEnvironmentReferences("%SystemRoot%\\system32");
  EXPECT_EQ(expanded.find('%'), std::string::npos) << expanded;
#endif
}

}  // namespace
}  // namespace zeb::platform
