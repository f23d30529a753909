// File searches, short path forms and file removal on a temporary directory.
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zeb::platform {
namespace {

using Names = std::set<std::string>;

// Gives each test its own directory with four files and one subdirectory, so the expected names
// can be listed in full. The names mix upper and lower case, with and without a dot, and one has
// brackets, to set patterns against each other.
class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.WriteFile("a.jar", "a");
    dir_.WriteFile("B.jar", "b");
    dir_.WriteFile("notes.txt", "n");
    dir_.WriteFile("[x].txt", "x");
    dir_.MakeDirectory("lib");
  }

  // Every name that a search over `pattern` (inside the directory) gives.
  std::vector<std::string> Search(const std::string& pattern) {
    std::vector<std::string> names;
    FileSearch search;
    // An empty list stands for a failed start; the error code is left for the caller to read.
    if (!search.Start(dir_.Path(pattern))) return names;
    // Start already stands on the first match, so its name is taken before Next is called; calling
    // Next first would lose it.
    do {
      names.push_back(search.name());
    } while (search.Next());
    // Next gives false both at the end and on an error; only the code tells a complete list from
    // one cut short.
    EXPECT_EQ(LastErrorCode(), kErrorNoMoreFiles) << pattern;
    return names;
  }

  testing::TempDirectory dir_;
};

struct PatternCase {
  const char* name;  // the case in test listings
  const char* pattern;
  Names names;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class FileSearchPatternTest : public FileSearchTest,
                              public ::testing::WithParamInterface<PatternCase> {};

TEST_P(FileSearchPatternTest, FindsTheMatchingNames) {
  const std::vector<std::string> found = Search(GetParam().pattern);
  EXPECT_EQ(Names(found.begin(), found.end()), GetParam().names);
  // The set hides repeats: a.jar, a.jar, B.jar would equal the expected set, but 3 names against 2
  // show it.
  EXPECT_EQ(found.size(), GetParam().names.size()) << "a name came twice";
}

// "*.*" also has to find lib, which has no dot. In "n*s.t?t" the star takes "ote" and the question
// mark "x", giving notes.txt.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FileSearchPatternTest,
    ::testing::Values(
        PatternCase{"Star", "*", {".", "..", "a.jar", "B.jar", "notes.txt", "[x].txt", "lib"}},
        PatternCase{
            "StarDotStar", "*.*", {".", "..", "a.jar", "B.jar", "notes.txt", "[x].txt", "lib"}},
        PatternCase{"Extension", "*.jar", {"a.jar", "B.jar"}},
        // Windows file names, and so their searches, ignore case.
        PatternCase{"ExtensionInCapitals", "*.JAR", {"a.jar", "B.jar"}},
        PatternCase{"OneCharacter", "?.jar", {"a.jar", "B.jar"}},
        PatternCase{"StarAndOneCharacter", "n*s.t?t", {"notes.txt"}},
        // Only '*' and '?' are wildcards; brackets are plain characters.
        PatternCase{"BracketsArePlain", "[x].txt", {"[x].txt"}},
        // An exact name finds a file or a directory.
        PatternCase{"ExactFile", "notes.txt", {"notes.txt"}},
        PatternCase{"ExactDirectory", "lib", {"lib"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSearchTest, DotEntriesComeFirstForAStar) {
  const std::vector<std::string> found = Search("*");
  // Stops the test before the indexing below could run past a shorter list.
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], ".");
  EXPECT_EQ(found[1], "..");
}

TEST_F(FileSearchTest, NothingMatchingIsFileNotFound) {
  FileSearch search;
  // Clears any earlier code, so the one checked next must come from Start.
  SetLastErrorCode(kErrorSuccess);
  EXPECT_FALSE(search.Start(dir_.Path("*.xyz")));
  EXPECT_EQ(LastErrorCode(), kErrorFileNotFound);
  // The .jar names have one character before the dot, so two question marks find nothing.
  EXPECT_FALSE(search.Start(dir_.Path("??.jar")));
  EXPECT_EQ(LastErrorCode(), kErrorFileNotFound);
}

TEST_F(FileSearchTest, MissingDirectoryIsPathNotFound) {
  FileSearch search;
  EXPECT_FALSE(search.Start(JoinPath(dir_.Path("missing"), "*.jar")));
  EXPECT_EQ(LastErrorCode(), kErrorPathNotFound);
}

// The two matches are shared out over the moves: first gives one name, second the other, and third
// has only the end left. A move that restarted the search or lost its place would break this
// count.
TEST_F(FileSearchTest, MovedSearchGoesOn) {
  FileSearch first;
  ASSERT_TRUE(first.Start(dir_.Path("*.jar")));
  Names names{first.name()};
  FileSearch second(std::move(first));
  // A moved-from search has nothing left to give and must not advance the one that took over.
  EXPECT_FALSE(first.Next());
  ASSERT_TRUE(second.Next());
  names.insert(second.name());
  FileSearch third;
  third = std::move(second);
  EXPECT_FALSE(third.Next());
  EXPECT_EQ(LastErrorCode(), kErrorNoMoreFiles);
  EXPECT_EQ(names, (Names{"a.jar", "B.jar"}));
}

TEST_F(FileSearchTest, RestartingASearchStartsOver) {
  FileSearch search;
  ASSERT_TRUE(search.Start(dir_.Path("*.txt")));
  // The first search still has a second .txt match pending; the restart must drop it, or the last
  // Next would find it.
  ASSERT_TRUE(search.Start(dir_.Path("lib")));
  EXPECT_EQ(search.name(), "lib");
  EXPECT_FALSE(search.Next());
}

class PathTest : public ::testing::Test {
 protected:
  testing::TempDirectory dir_;
};

TEST_F(PathTest, ShortFormNamesTheSameExistingFile) {
  dir_.MakeDirectory("A long folder name");
  const std::string file = JoinPath(dir_.Path("A long folder name"), "some file.txt");
  { std::ofstream(file) << "x"; }
  const std::optional<std::string> shortForm = ShortPathForm(file, 259);
  ASSERT_TRUE(shortForm.has_value()) << LastErrorCode();
  // Compares the files themselves, since the two spellings of the path may differ.
  EXPECT_TRUE(std::filesystem::equivalent(*shortForm, file)) << *shortForm;
  EXPECT_LE(shortForm->size(), file.size());
#ifdef _WIN32
  EXPECT_EQ(shortForm->find(' '), std::string::npos) << *shortForm;
#endif
}

TEST_F(PathTest, ShortFormLongerThanTheLimitIsRefused) {
  dir_.WriteFile("file.txt", "x");
  const std::optional<std::string> full = ShortPathForm(dir_.Path("file.txt"), 259);
  ASSERT_TRUE(full.has_value());
  // The limit is inclusive and counts characters without a terminator: a form of 40 passes at 40
  // and is refused at 39.
  EXPECT_EQ(ShortPathForm(dir_.Path("file.txt"), full->size()), full);
  EXPECT_EQ(ShortPathForm(dir_.Path("file.txt"), full->size() - 1), std::nullopt);
}

TEST_F(PathTest, ShortFormOfAMissingPathFails) {
  EXPECT_EQ(ShortPathForm(dir_.Path("missing.txt"), 259), std::nullopt);
  EXPECT_EQ(LastErrorCode(), kErrorFileNotFound);
  EXPECT_EQ(ShortPathForm(JoinPath(dir_.Path("missing"), "file.txt"), 259), std::nullopt);
  // With the folder itself missing, either code is accepted.
  EXPECT_TRUE(LastErrorCode() == kErrorPathNotFound || LastErrorCode() == kErrorFileNotFound)
      << LastErrorCode();
}

TEST_F(PathTest, RemoveFileDeletesAndReportsMissingFiles) {
  dir_.WriteFile("old.tmp", "x");
  EXPECT_TRUE(RemoveFile(dir_.Path("old.tmp")));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("old.tmp")));
  // The folder still exists here, so only the file is reported missing; below, the missing folder
  // gives the path code instead.
  EXPECT_FALSE(RemoveFile(dir_.Path("old.tmp")));
  EXPECT_EQ(LastErrorCode(), kErrorFileNotFound);
  EXPECT_FALSE(RemoveFile(JoinPath(dir_.Path("missing"), "old.tmp")));
  EXPECT_EQ(LastErrorCode(), kErrorPathNotFound);
}

}  // namespace
}  // namespace zeb::platform
