// The stand-in host's files, status window, error dialog and processes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness/host/standin_host.h"
#include "harness/tests/host/host_test_support.h"
#include "host/host.h"
#include "tests/support/files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using zeb::testing::HostEvents;
using zeb::testing::TempDirectory;

// Events pile up in the host itself, so a test that compares the whole list needs the reset before
// it.
class HostServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { zebhost_Reset(); }
  void TearDown() override { zebhost_Reset(); }
  TempDirectory temp_;
};

TEST_F(HostServicesTest, FileExistsOnlyForFiles) {
  const std::string file = temp_.WriteFile("ZOCODES.STD", "x");
  EXPECT_NE(ffile_exists(file.c_str()), 0);
  EXPECT_EQ(ffile_exists(temp_.Path("missing.std").c_str()), 0);
  EXPECT_EQ(ffile_exists(temp_.path().c_str()), 0);
  EXPECT_EQ(ffile_exists(""), 0);
}

TEST_F(HostServicesTest, StatusWindowCallsAreRecordedAndShownOnStandardError) {
  ::testing::internal::CaptureStderr();
  status_init("Loading Data Into P6 Database", 0, 0);
  status_write(1, 3, "");
  status_write(1, 4, "Please Wait...");
  status_close();
  const std::string shown = ::testing::internal::GetCapturedStderr();
  // An event is the call's name and its arguments joined by spaces, so an empty text leaves a
  // space at the end; the two zeros of status_init are not recorded.
  EXPECT_EQ(HostEvents(), (std::vector<std::string>{
                              "status_init Loading Data Into P6 Database", "status_write 1 3 ",
                              "status_write 1 4 Please Wait...", "status_close"}));
  // The number shown is the second argument of status_write.
  EXPECT_NE(shown.find("status 4: Please Wait...\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("status 3: \n"), std::string::npos) << shown;
  zebhost_ClearEvents();
  EXPECT_EQ(zebhost_EventCount(), 0);
  EXPECT_EQ(zebhost_EventAt(0), nullptr);
}

TEST_F(HostServicesTest, ErrorDialogShowsTheFilesContents) {
  // The text has no newline at its end, while the output is expected to have one after "second
  // line".
  const std::string log = temp_.WriteFile("SPANNET.LOG", "Activity A100 rejected\r\nsecond line");
  ::testing::internal::CaptureStderr();
  gav_dlgs_close_errors(nullptr);
  gav_dlgs_show_errors(nullptr, log.c_str());
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(HostEvents(), (std::vector<std::string>{"close_errors", "show_errors " + log}));
  EXPECT_NE(shown.find("Activity A100 rejected"), std::string::npos) << shown;
  EXPECT_NE(shown.find("second line\n"), std::string::npos) << shown;
}

TEST_F(HostServicesTest, ErrorDialogOfAMissingFileSaysSo) {
  const std::string missing = temp_.Path("SPANNET.LOG");
  ::testing::internal::CaptureStderr();
  gav_dlgs_show_errors(nullptr, missing.c_str());
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("cannot be read"), std::string::npos) << shown;
  // The call is recorded even though the file could not be read.
  EXPECT_EQ(HostEvents(), (std::vector<std::string>{"show_errors " + missing}));
}

TEST_F(HostServicesTest, ResetForgetsProjectAndEvents) {
  ASSERT_EQ(zeb::testing::LoadProject("[Project]\nName=P\n", temp_.path()), "");
  status_close();
  zebhost_Reset();
  EXPECT_EQ(zebhost_Project(), nullptr);
  EXPECT_EQ(zebhost_EventCount(), 0);
  char buffer[kHostBufferSize];
  EXPECT_EQ(zoGetProjectDir("P", "", buffer, sizeof buffer), 0);
}

// ---------------------------------------------------------------------------
// Processes

std::string ProbePath() {
#ifdef _WIN32
  // host_probe has to stand in the directory TestProgramDirectory gives, or the launch test cannot
  // start it.
  return zeb::testing::TestProgramDirectory() + "\\host_probe.exe";
#else
  return zeb::testing::TestProgramDirectory() + "/host_probe";
#endif
}

// Waits until `done` holds, at most about 20 seconds.
template <typename Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One more look after the last of the 400 waits of 50 ms, so a condition met during it still
  // counts.
  return done();
}

TEST(AppUtils, EmptyOrUnknownExecutableIsNotRunning) {
  EXPECT_EQ(CzoAppUtils::FindProcessId(""), 0);
  EXPECT_EQ(CzoAppUtils::FindProcessId(nullptr), 0);
  TempDirectory temp;
  // The question is about this full path in a temporary folder; a PM.exe running elsewhere must
  // not count.
  EXPECT_EQ(CzoAppUtils::FindProcessId(temp.Path("PM.exe").c_str()), 0);
}

TEST(AppUtils, FindsTheRunningTestProgramItself) {
#ifdef _WIN32
  char path[MAX_PATH * 4];
  // The returned length leaves out the terminator, so the string is built from it.
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string self(path, length);
#else
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
#endif
  EXPECT_NE(CzoAppUtils::FindProcessId(self.c_str()), 0);
}

TEST(AppUtils, LaunchesInTheDirectoryAndIsFoundWhileRunning) {
  TempDirectory temp;
  const std::string work = temp.MakeDirectory("work dir");
  // The hold file must be there before the launch: the probe ends as soon as it does not find it,
  // and could be gone before it is looked up.
  temp.WriteFile("work dir/probe.hold", "");
  const std::string probe = ProbePath();
  // A probe left from an earlier run would satisfy the search below by itself and could keep the
  // last check from seeing none.
  ASSERT_EQ(CzoAppUtils::FindProcessId(probe.c_str()), 0) << "a probe is already running";

  ASSERT_NE(CzoAppUtils::LaunchProcessWait(probe.c_str(), work.c_str()), 0);
  const std::string out = temp.Path("work dir/probe.out");
  // The probe writes probe.out.tmp and then renames it, so the text is not read half written.
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); }));
  // Compares the directories themselves, not their spelling, which may differ through links.
  EXPECT_TRUE(std::filesystem::equivalent(zeb::testing::ReadBytes(out), work));
  EXPECT_TRUE(WaitFor([&] { return CzoAppUtils::FindProcessId(probe.c_str()) != 0; }));

  // Lets the probe leave its loop at the next 50 ms check, well within WaitFor's 20 seconds.
  std::filesystem::remove(temp.Path("work dir/probe.hold"));
  EXPECT_TRUE(WaitFor([&] { return CzoAppUtils::FindProcessId(probe.c_str()) == 0; }));
}

TEST(AppUtils, LaunchOfAMissingProgramFails) {
  TempDirectory temp;
  EXPECT_EQ(CzoAppUtils::LaunchProcessWait(temp.Path("missing.exe").c_str(), temp.path().c_str()),
            0);
  EXPECT_EQ(CzoAppUtils::LaunchProcessWait("", temp.path().c_str()), 0);
}

}  // namespace
