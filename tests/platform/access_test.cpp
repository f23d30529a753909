// Files for their owner alone, renaming, and the user's credential store.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "tests/support/files.h"

namespace zeb::platform {
namespace {

using testing::OwnerOnlyProblem;
using testing::ReadBytes;
using testing::TempDirectory;

TEST(OwnerOnlyFileTest, NewFileIsTheOwnersAloneAndEmpty) {
  TempDirectory dir;
  const std::string path = dir.Path("Misc.Tmp");
  ASSERT_TRUE(CreateOwnerOnlyFile(path)) << SystemErrorText(LastErrorCode());
  EXPECT_EQ(OwnerOnlyProblem(path), "");
  EXPECT_EQ(ReadBytes(path), "");
}

// A file left by someone else's run is emptied and made the owner's alone
// too: its own access rights are not kept.
TEST(OwnerOnlyFileTest, ExistingFileIsEmptiedAndRestricted) {
  TempDirectory dir;
  const std::string path = dir.WriteFile("Misc.Tmp", "old line\r\n");
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
#ifndef _WIN32
  // Under Wine a file written plainly takes the Wine server's umask (077
  // for the tests), so it can be the user's alone already.
  ASSERT_NE(OwnerOnlyProblem(path), "") << "a file written plainly is open to others";
#endif
  ASSERT_TRUE(CreateOwnerOnlyFile(path)) << SystemErrorText(LastErrorCode());
  EXPECT_EQ(OwnerOnlyProblem(path), "");
  EXPECT_EQ(ReadBytes(path), "");
}

TEST(OwnerOnlyFileTest, MissingFolderFails) {
  TempDirectory dir;
  EXPECT_FALSE(CreateOwnerOnlyFile(JoinPath(dir.Path("missing"), "Misc.Tmp")));
  // The folder is what is missing, so the code is path not found, not file not found. It is read
  // right after the failing call, before other calls can change it.
  EXPECT_EQ(LastErrorCode(), kErrorPathNotFound);
}

TEST(RenameFileTest, ReplacesTheTargetAndReportsAMissingSource) {
  TempDirectory dir;
  const std::string from = dir.WriteFile("SPANNET.LOG", "new");
  const std::string to = dir.WriteFile("SPANNET.LOG.old", "old");
  ASSERT_TRUE(RenameFile(from, to)) << SystemErrorText(LastErrorCode());
  EXPECT_FALSE(testing::Exists(from));
  EXPECT_EQ(ReadBytes(to), "new");
  // The first rename moved the source away, so the same call now has nothing to rename.
  EXPECT_FALSE(RenameFile(from, to));
  EXPECT_EQ(LastErrorCode(), kErrorFileNotFound);
}

// The credential store of the test: natively a temporary configuration
// folder, on Windows the user's own store under a target of the test's.
class CredentialTest : public ::testing::Test {
 protected:
  // The variable is saved before the body changes it. The deletion that follows removes a
  // credential left by an earlier run.
  CredentialTest() : savedConfig_(GetEnvironmentVariable("XDG_CONFIG_HOME")) {
    SetEnvironmentVariable("XDG_CONFIG_HOME", config_.path());
    (void)DeleteUserCredential(kTarget);
  }
  ~CredentialTest() override {
    (void)DeleteUserCredential(kTarget);
    // Restored after the deletion, which natively has to work in the temporary folder and not in
    // the user's own configuration. A saved nullopt unsets the variable.
    SetEnvironmentVariable("XDG_CONFIG_HOME", savedConfig_);
  }

  static constexpr char kTarget[] = "zebexport-test/credential";
  TempDirectory config_;
  std::optional<std::string> savedConfig_;
};

TEST_F(CredentialTest, StoredSecretIsReadReplacedAndRemoved) {
  EXPECT_EQ(ReadUserCredential(kTarget), std::nullopt);
  // The "|" and the space have to come back unchanged as part of the secret.
  ASSERT_TRUE(WriteUserCredential(kTarget, "first| s3cret")) << SystemErrorText(LastErrorCode());
  EXPECT_EQ(ReadUserCredential(kTarget), "first| s3cret");
  // Writing to a target that already has a secret replaces it, with no deletion in between.
  ASSERT_TRUE(WriteUserCredential(kTarget, "second"));
  EXPECT_EQ(ReadUserCredential(kTarget), "second");
  ASSERT_TRUE(DeleteUserCredential(kTarget));
  EXPECT_EQ(ReadUserCredential(kTarget), std::nullopt);
  // A second deletion fails with a code of its own, so callers can tell a missing credential from
  // other failures.
  EXPECT_FALSE(DeleteUserCredential(kTarget));
  EXPECT_EQ(LastErrorCode(), kErrorNotFound);
}

TEST_F(CredentialTest, EmptySecretIsStoredAsEmpty) {
  ASSERT_TRUE(WriteUserCredential(kTarget, "")) << SystemErrorText(LastErrorCode());
  // An optional holding an empty text is not equal to nullopt, so this tells a stored empty secret
  // from a missing one.
  EXPECT_EQ(ReadUserCredential(kTarget), "");
}

}  // namespace
}  // namespace zeb::platform
