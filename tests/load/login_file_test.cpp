// The password field of the project lines blanked after the importer.
#include "load/login_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

// Checks that field seven of every line is overwritten with spaces, first on plain text and then
// on a file on disk. The text cases run through one parameterized test that compares the whole
// result and its length. The file tests write a project line file into a temporary directory,
// blank it in place and read the bytes back.
struct BlankCase {
  const char* label;
  std::string text;
  std::string blanked;
};

class PasswordBlanking : public ::testing::TestWithParam<BlankCase> {};

TEST_P(PasswordBlanking, BlanksFieldSevenOfEveryLineKeepingTheLayout) {
  const BlankCase& c = GetParam();
  const std::string blanked = WithPasswordsBlanked(c.text);
  EXPECT_EQ(blanked, c.blanked);
  EXPECT_EQ(blanked.size(), c.text.size());
}

// The label becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores. The blank after the separator counts as part of the field: " s3cret" turns into
// seven spaces, while an empty password keeps its single one.
INSTANTIATE_TEST_SUITE_P(
    Lines, PasswordBlanking,
    ::testing::Values(
        BlankCase{"one_line",
                  "DEMO1| T| E| E| O| admin| s3cret| 1| 105| 00| 15| MONDAY| 5| RUK| \r\n",
                  "DEMO1| T| E| E| O| admin|       | 1| 105| 00| 15| MONDAY| 5| RUK| \r\n"},
        BlankCase{"two_lines_and_blanks_in_the_password",
                  "A1| T| E| E| O| u| pass word| 1| \r\nB1| T| E| E| O| u| x| 1| \r\n",
                  "A1| T| E| E| O| u|          | 1| \r\nB1| T| E| E| O| u|  | 1| \r\n"},
        BlankCase{"empty_password", "A1| T| E| E| O| u| | 1| \r\n", "A1| T| E| E| O| u| | 1| \r\n"},
        BlankCase{"last_line_without_line_end", "A1| T| E| E| O| u| pw| 1| ",
                  "A1| T| E| E| O| u|   | 1| "},
        BlankCase{"password_field_last", "A1| T| E| E| O| u| pw\r\n", "A1| T| E| E| O| u|   \r\n"},
        BlankCase{"too_few_fields", "A1| T| E| E| O| u\r\n", "A1| T| E| E| O| u\r\n"},
        BlankCase{"empty_file", "", ""}),
    [](const ::testing::TestParamInfo<BlankCase>& info) { return info.param.label; });

TEST(PasswordFileTest, FileIsBlankedInPlaceAndKeepsItsAccess) {
  testing::TempDirectory dir;
  const std::string path = dir.Path(kProjectLineFile);
  // Created with owner-only access first; the fopen below then truncates the existing file, which
  // leaves its access rights as they were.
  ASSERT_TRUE(platform::CreateOwnerOnlyFile(path));
  {
    // Binary mode keeps \r\n as written on Windows, so the bytes compare exactly.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("DEMO1| T| E| E| O| admin| s3cret| 1| RUK| \r\n", file);
    std::fclose(file);
  }
  ASSERT_TRUE(BlankPasswords(path));
  EXPECT_EQ(testing::ReadBytes(path), "DEMO1| T| E| E| O| admin|       | 1| RUK| \r\n");
  EXPECT_EQ(testing::OwnerOnlyProblem(path), "");
  // Blanked already: nothing to do, still true.
  EXPECT_TRUE(BlankPasswords(path));
}

TEST(PasswordFileTest, MissingFileHoldsNoPassword) {
  testing::TempDirectory dir;
  EXPECT_TRUE(BlankPasswords(dir.Path(kProjectLineFile)));
  EXPECT_FALSE(testing::Exists(dir.Path(kProjectLineFile)));
}

}  // namespace
}  // namespace zeb
