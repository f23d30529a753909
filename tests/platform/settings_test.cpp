// Environment variables and INI settings files.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/files.h"

namespace zeb::platform {
namespace {

TEST(EnvironmentTest, SetsReadsAndRemovesVariables) {
  SetEnvironmentVariable("ZEB_TEST_VARIABLE", std::string("C:\\Java\\jre"));
  EXPECT_EQ(GetEnvironmentVariable("ZEB_TEST_VARIABLE"),
            std::optional<std::string>("C:\\Java\\jre"));
  // Long enough to show a reader that cuts values at a small fixed buffer.
  const std::string longValue(1000, 'v');
  SetEnvironmentVariable("ZEB_TEST_VARIABLE", longValue);
  EXPECT_EQ(GetEnvironmentVariable("ZEB_TEST_VARIABLE"), std::optional<std::string>(longValue));
  // An empty value still counts as set and differs from nullopt, which removes the variable.
  SetEnvironmentVariable("ZEB_TEST_VARIABLE", std::string());
  EXPECT_EQ(GetEnvironmentVariable("ZEB_TEST_VARIABLE"), std::optional<std::string>(""));
  SetEnvironmentVariable("ZEB_TEST_VARIABLE", std::nullopt);
  EXPECT_EQ(GetEnvironmentVariable("ZEB_TEST_VARIABLE"), std::nullopt);
}

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each line is a case of its own: blanks around key and value, quotes, an empty value, a
    // repeated key, and a section name with blanks inside its brackets.
    dir_.WriteFile("PMDataImport.INI",
                   "; settings of the importer\r\n"
                   "[Database]\r\n"
                   "  Name = Value with spaces  \r\n"
                   "Quoted=\"  padded  \"\r\n"
                   "Empty=\r\n"
                   "Twice=first\r\n"
                   "Twice=second\r\n"
                   "\r\n"
                   "[ Other ]\r\n"
                   "Name=Other value\r\n");
  }

  std::string Read(const char* section, const char* key, const char* defaultValue = "dflt",
                   std::size_t bufferSize = 256) {
    return ReadIniString(dir_.Path("PMDataImport.INI"), section, key, defaultValue, bufferSize);
  }

  testing::TempDirectory dir_;
};

TEST_F(IniTest, FindsKeysWithoutRegardToCase) {
  EXPECT_EQ(Read("Database", "Name"), "Value with spaces");
  EXPECT_EQ(Read("DATABASE", "name"), "Value with spaces");
  // The same key exists in both sections, so the section must decide, and "[ Other ]" is found
  // without its blanks.
  EXPECT_EQ(Read("Other", "Name"), "Other value");
  // Of two equal keys the first one wins.
  EXPECT_EQ(Read("Database", "Twice"), "first");
}

TEST_F(IniTest, ValuesLoseTheirQuotesAndEmptyValuesStayEmpty) {
  // Quotes are removed but protect the blanks inside them, which an unquoted value loses at both
  // ends.
  EXPECT_EQ(Read("Database", "Quoted"), "  padded  ");
  // The key exists, so the default is not used.
  EXPECT_EQ(Read("Database", "Empty"), "");
}

TEST_F(IniTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(Read("Database", "Missing"), "dflt");
  EXPECT_EQ(Read("Missing", "Name"), "dflt");
  // A default loses its trailing blanks too.
  EXPECT_EQ(Read("Database", "Missing", "dflt   "), "dflt");
  EXPECT_EQ(ReadIniString(dir_.Path("missing.ini"), "Database", "Name", "none", 256), "none");
}

TEST_F(IniTest, ResultIsCutToTheBuffer) {
  // The buffer size includes the terminator: 6 leaves five characters, "Value", 4 leaves "def",
  // and 1 leaves nothing.
  EXPECT_EQ(Read("Database", "Name", "", 6), "Value");
  EXPECT_EQ(Read("Database", "Missing", "default", 4), "def");
  EXPECT_EQ(Read("Database", "Name", "", 1), "");
}

}  // namespace
}  // namespace zeb::platform
