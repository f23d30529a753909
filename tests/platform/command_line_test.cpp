// Splitting of command lines by the Windows rules, and path joining.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zeb::platform {
namespace {

struct SplitCase {
  const char* name;  // the case in test listings
  const char* commandLine;
  std::vector<std::string> arguments;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAsWindowsDoes) {
  EXPECT_EQ(SplitCommandLine(GetParam().commandLine), GetParam().arguments)
      << "command line: " << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"BlanksOnly", " \t ", {}},
        SplitCase{"BlankAndTab", "a b\tc", {"a", "b", "c"}},
        SplitCase{"LeadingAndTrailingBlanks", "  lead   trail  ", {"lead", "trail"}},
        SplitCase{"QuotedBlank", R"("a b" c)", {"a b", "c"}},
        SplitCase{"QuotesInsideAnArgument", R"(a"b c"d)", {"ab cd"}},
        SplitCase{"EmptyQuotes", R"("")", {""}},
        SplitCase{"EmptyQuotesBetween", R"(a "" b)", {"a", "", "b"}},
        SplitCase{"UnterminatedQuote", R"("unterminated  arg)", {"unterminated  arg"}},
        // Backslashes are literal unless they come before a quote.
        SplitCase{
            "LiteralBackslashes", R"(a\b a\\b trailing\)", {R"(a\b)", R"(a\\b)", R"(trailing\)"}},
        // 2n+1 backslashes and a quote: n backslashes and a literal quote.
        SplitCase{"OddBackslashesBeforeAQuote", R"(a\"b a\\\"b)", {R"(a"b)", R"(a\"b)"}},
        // 2n backslashes and a quote: n backslashes, and the quote toggles.
        SplitCase{"EvenBackslashesBeforeAQuote", R"(a\\"b c" a\\\\"d")", {R"(a\b c)", R"(a\\d)"}},
        SplitCase{"QuotedFolderEndingInABackslash", R"("dir\\" next)", {R"(dir\)", "next"}},
        SplitCase{"JavaCommandLine",
                  R"("C:\Program Files\Java\bin\javaw.exe" -cp "a.jar;b.jar" Main)",
                  {R"(C:\Program Files\Java\bin\javaw.exe)", "-cp", "a.jar;b.jar", "Main"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoinPathTest, AddsOneSeparator) {
  const std::string sep(1, kPathSeparator);
  EXPECT_EQ(JoinPath("dir", "name"), "dir" + sep + "name");
  EXPECT_EQ(JoinPath("dir" + sep, "name"), "dir" + sep + "name");
  EXPECT_EQ(JoinPath("", "name"), "name");
}

}  // namespace
}  // namespace zeb::platform
