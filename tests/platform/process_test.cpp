// Starting and waiting for a real child process: the test program itself,
// which in child mode checks its arguments and exits with a given code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable
#endif

#include "platform/platform.h"
#include "tests/support/files.h"
#include "tests/support/test_window.h"

namespace zeb::platform {
namespace {

constexpr const char* kChildVariable = "ZEB_PLATFORM_TEST_CHILD_EXIT";
constexpr int kWrongArguments = 99;
const std::vector<std::string> kChildArguments = {"two words", "quote\"inside", "back\\slash\\"};

std::vector<std::string> OwnArguments() {
#ifdef _WIN32
  return SplitCommandLine(::GetCommandLineA());
#else
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  std::string argument;
  while (std::getline(in, argument, '\0')) arguments.push_back(argument);
  return arguments;
#endif
}

// In child mode the program exits here, before any test runs: with the
// requested code after a short sleep when its arguments are kChildArguments.
const bool kChildModeChecked = [] {
  const char* exitCode = std::getenv(kChildVariable);
  if (exitCode == nullptr) return true;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<std::string> arguments = OwnArguments();
  if (!arguments.empty()) arguments.erase(arguments.begin());
  std::_Exit(arguments == kChildArguments ? std::atoi(exitCode) : kWrongArguments);
}();

// A quoted command-line argument by the Windows rules.
std::string Quote(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

std::string ChildCommandLine(const std::vector<std::string>& arguments) {
  std::string commandLine = Quote(testing::TestProgramPath());
  for (const std::string& argument : arguments) commandLine += " " + Quote(argument);
  return commandLine;
}

class ProcessTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { SetEnvironmentVariable(kChildVariable, std::nullopt); }
};

TEST_P(ProcessTest, WaitGivesTheChildsExitCode) {
  ASSERT_TRUE(kChildModeChecked);
  SetEnvironmentVariable(kChildVariable, std::to_string(GetParam()));
  Process child;
  ASSERT_TRUE(child.Start(testing::TestProgramPath(), ChildCommandLine(kChildArguments)))
      << SystemErrorText(LastErrorCode());
  EXPECT_TRUE(child.started());
  EXPECT_EQ(child.Wait(), static_cast<std::uint32_t>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, ProcessTest, ::testing::Values(0, 3, 42),
                         [](const auto& info) { return "Exit" + std::to_string(info.param); });

TEST_F(ProcessTest, ChildSeesTheArgumentsOfTheCommandLine) {
  SetEnvironmentVariable(kChildVariable, "5");
  Process child;
  ASSERT_TRUE(child.Start(testing::TestProgramPath(), ChildCommandLine({"other"})));
  EXPECT_EQ(child.Wait(), static_cast<std::uint32_t>(kWrongArguments));
}

TEST_F(ProcessTest, MovedProcessKeepsItsChildAndExitCode) {
  SetEnvironmentVariable(kChildVariable, "7");
  Process child;
  ASSERT_TRUE(child.Start(testing::TestProgramPath(), ChildCommandLine(kChildArguments)));
  Process owner(std::move(child));
  EXPECT_FALSE(child.started());
  Process last;
  last = std::move(owner);
  EXPECT_EQ(last.Wait(), 7u);
  // The exit code stays with the owner once the child has ended.
  EXPECT_EQ(last.Wait(), 7u);
  Process ended(std::move(last));
  EXPECT_EQ(ended.Wait(), 7u);
}

TEST_F(ProcessTest, MissingProgramIsFileNotFound) {
  testing::TempDirectory dir;
  const std::string program = dir.Path("no-such-program.exe");
  Process child;
  EXPECT_FALSE(child.Start(program, Quote(program)));
  EXPECT_EQ(LastErrorCode(), kErrorFileNotFound);
  EXPECT_FALSE(child.started());
}

// The thread's main window is its first visible top-level window without an
// owner: hidden and owned windows do not count, nor windows of other threads.
TEST(MainWindowTest, IsTheThreadsVisibleUnownedTopLevelWindow) {
  EXPECT_EQ(MainWindowOfCurrentThread(), nullptr);
#ifdef _WIN32
  testing::TestWindow hidden(false);
  if (hidden.handle() == nullptr) {
    ASSERT_FALSE(testing::WindowsRequired()) << "no window could be created";
    GTEST_SKIP() << "no window can be created here (Windows without a display, as Wine without X)";
  }
  EXPECT_EQ(MainWindowOfCurrentThread(), nullptr);
  testing::TestWindow main(true);
  ASSERT_NE(main.handle(), nullptr);
  // Created last, the owned window stands above its owner in z-order.
  testing::TestWindow owned(true, main.handle());
  ASSERT_NE(owned.handle(), nullptr);
  EXPECT_EQ(MainWindowOfCurrentThread(), main.handle());
  WindowHandle otherThreads = main.handle();
  std::thread([&otherThreads] { otherThreads = MainWindowOfCurrentThread(); }).join();
  EXPECT_EQ(otherThreads, nullptr);
#endif
}

}  // namespace
}  // namespace zeb::platform
