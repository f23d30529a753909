// Whole runs through the driver with the module's own converter and loader,
// on projects whose conversion stops early.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "entry/driver.h"
#include "harness/host/standin_host.h"
#include "harness/tests/host/host_test_support.h"
#include "platform/platform.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> FileNames(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { zebhost_Reset(); }
  void TearDown() override { zebhost_Reset(); }

  // Runs and returns the result, recording the events and messages.
  int Run(const char* mode, int costFlag) {
    zebhost_ClearEvents();
    messages_.Clear();
    const int result = zeb::RunScheduleImport(zebhost_Project(), mode, costFlag);
    events_ = zeb::testing::HostEvents();
    return result;
  }

  void ExpectFramedStatusWindow() const {
    ASSERT_GE(events_.size(), 6u);
    EXPECT_EQ(events_[0], "status_init Loading Data Into P6 Database");
    EXPECT_EQ(events_[1], "status_write 1 3 ");
    EXPECT_EQ(events_[2], "status_write 1 4 Please Wait...");
    const std::size_t n = events_.size();
    EXPECT_EQ(events_[n - 3], "status_write 100 3 ");
    EXPECT_EQ(events_[n - 2], "status_write 100 4 ");
    EXPECT_EQ(events_[n - 1], "status_close");
    for (std::size_t i = 1; i < n; ++i) {
      EXPECT_NE(events_[i].rfind("status_init", 0), 0u) << "a second status_init at " << i;
    }
  }

  zeb::testing::TempDirectory temp_;
  zeb::platform::MessageRecorder messages_;
  std::vector<std::string> events_;
};

// The host cannot resolve the project's directory: the network directory
// stays "UNTITLED.ZEB", where no network file can be created.
TEST_F(RunTest, FailedConversionSkipsTheLoaderAndStillClosesTheWindow) {
  ASSERT_FALSE(fs::exists("UNTITLED.ZEB")) << "the test needs a folder without UNTITLED.ZEB";
  const std::string data = temp_.MakeDirectory("data");
  ASSERT_EQ(zeb::testing::LoadProject(
                "[Project]\nName = Tower\nScenario = BASE\n[Host]\nDataDir = " + data +
                    "\n[Config 2227]\n[Config 10001]\n",
                temp_.path()),
            "");
  for (const char* mode : {"RUK", "Quorl"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(Run(mode, 0), 0);
    ExpectFramedStatusWindow();
    // Only the converter's notice of the file it could not create; the
    // loader, which would check for the importer and show its log, never ran.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_NE(messages_.messages()[0].text.find("Activity.Tmp"), std::string::npos)
        << messages_.messages()[0].text;
    for (const std::string& event : events_) {
      EXPECT_EQ(event.find("_errors"), std::string::npos) << event;
    }
  }
}

// A run that gets as far as the host's code file, which is missing: the
// network files, the cost files among them, are created before it stops.
class CostFlagRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    projectDir_ = temp_.MakeDirectory("project");
    const std::string data = temp_.MakeDirectory("data");
    ASSERT_EQ(zeb::testing::LoadProject("[Project]\nName = Tower\nDirectory = " + projectDir_ +
                                            "\n[Host]\nDataDir = " + data +
                                            "\n[Config 2227]\nPrimavera Project Name = TOWER\n",
                                        temp_.path()),
              "");
  }
  std::string projectDir_;
};

TEST_F(CostFlagRunTest, OnlyZeroOrNonZeroOfTheCostFlagMatters) {
  EXPECT_EQ(Run("RUK", 1), 0);
  const std::vector<std::string> eventsOne = events_;
  const std::set<std::string> filesOne = FileNames(projectDir_);
  const std::size_t messagesOne = messages_.messages().size();
  EXPECT_EQ(filesOne.count("Cost.Tmp"), 1u);
  EXPECT_EQ(filesOne.count("Curve.Tmp"), 1u);

  EXPECT_EQ(Run("RUK", 5), 0);
  EXPECT_EQ(events_, eventsOne);
  EXPECT_EQ(FileNames(projectDir_), filesOne);
  EXPECT_EQ(messages_.messages().size(), messagesOne);
  ExpectFramedStatusWindow();
}

// Misc.Tmp carries the login's password: whatever was there before, the run
// leaves it readable and writable by the user alone.
TEST_F(CostFlagRunTest, ProjectLineFileIsTheUsersAlone) {
  const std::string lines = temp_.WriteFile("project/Misc.Tmp", "left by another run\r\n");
#ifndef _WIN32
  // Under Wine a file written plainly takes the Wine server's umask (077
  // for the tests), so it can be the user's alone already.
  ASSERT_NE(zeb::testing::OwnerOnlyProblem(lines), "");
#endif
  EXPECT_EQ(Run("RUK", 0), 0);
  EXPECT_EQ(zeb::testing::OwnerOnlyProblem(lines), "");
  EXPECT_EQ(zeb::testing::ReadBytes(lines), "");
}

TEST_F(CostFlagRunTest, TwoRunsInARowBehaveLikeFirstRuns) {
  EXPECT_EQ(Run("RUK", 0), 0);
  const std::vector<std::string> first = events_;
  const std::set<std::string> files = FileNames(projectDir_);
  EXPECT_EQ(files.count("Cost.Tmp"), 0u);
  EXPECT_EQ(Run("RUK", 0), 0);
  EXPECT_EQ(events_, first);
  EXPECT_EQ(FileNames(projectDir_), files);
}

}  // namespace
