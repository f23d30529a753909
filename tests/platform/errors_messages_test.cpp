// Last error codes, system error texts, message boxes and the clock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace zeb::platform {
namespace {

// Each thread sets its code, waits until the other has set its own, then
// reads its code back; nothing between the set and the read touches it.
TEST(LastErrorTest, IsKeptPerThread) {
  // Counts the threads that have set their code. Neither reads before it reaches 2, so a code
  // shared by the process would give both threads the same value and fail one of the checks.
  std::atomic<int> codesSet{0};
  std::uint32_t seen[2] = {0, 0};
  auto run = [&](int slot, std::uint32_t code) {
    SetLastErrorCode(code);
    codesSet.fetch_add(1);
    while (codesSet.load() < 2) {
    }
    // Each thread writes its own slot, and the slots are read after both joins, so they need no
    // lock.
    seen[slot] = LastErrorCode();
  };
  std::thread first(run, 0, kErrorAccessDenied);
  std::thread second(run, 1, kErrorNoMoreFiles);
  first.join();
  second.join();
  EXPECT_EQ(seen[0], kErrorAccessDenied);
  EXPECT_EQ(seen[1], kErrorNoMoreFiles);
}

TEST(SystemErrorTextTest, GivesTheSystemTextWithoutLineBreak) {
  for (const std::uint32_t code :
       {kErrorFileNotFound, kErrorPathNotFound, kErrorAccessDenied, kErrorNoMoreFiles}) {
    const std::string text = SystemErrorText(code);
    // Has to stop the test on an empty text, because back() is undefined on an empty string.
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_NE(text.back(), '\n') << code;
    EXPECT_NE(text.back(), '\r') << code;
    EXPECT_EQ(text.find("Unknown error"), std::string::npos) << code << ": " << text;
  }
#ifndef _WIN32
  // The exact wording is compared natively only; on Windows the text depends on the system's
  // language.
  EXPECT_EQ(SystemErrorText(kErrorFileNotFound), "The system cannot find the file specified.");
#endif
}

TEST(SystemErrorTextTest, CodeWithoutTextIsUnknownError) {
  // The code is shown as an unsigned decimal number, here "Unknown error 536936447".
  EXPECT_EQ(SystemErrorText(0x2000FFFFu), "Unknown error " + std::to_string(0x2000FFFFu));
}

TEST(MessageTest, RecorderRecordsEveryShownMessage) {
  MessageRecorder recorder;
  ::testing::internal::CaptureStderr();
  ShowMessage("Cannot open file", "Error(Scheduling)", MessageIcon::kError,
              MessageOwner::kFocusWindow);
  ShowMessage("Done", nullptr, MessageIcon::kNone, MessageOwner::kNone);
  ::testing::internal::GetCapturedStderr();
  // Stops the test on a wrong count, before the messages are indexed.
  ASSERT_EQ(recorder.messages().size(), 2u);
  const ShownMessage& first = recorder.messages()[0];
  EXPECT_EQ(first.text, "Cannot open file");
  EXPECT_EQ(first.caption, std::optional<std::string>("Error(Scheduling)"));
  EXPECT_EQ(first.icon, MessageIcon::kError);
  EXPECT_EQ(first.owner, MessageOwner::kFocusWindow);
  const ShownMessage& second = recorder.messages()[1];
  EXPECT_EQ(second.text, "Done");
  // A null caption is recorded as nullopt, not as an empty text.
  EXPECT_EQ(second.caption, std::nullopt);
  EXPECT_EQ(second.icon, MessageIcon::kNone);
  EXPECT_EQ(second.owner, MessageOwner::kNone);
  // The references first and second point into the recorder's list and must not be used after
  // this.
  recorder.Clear();
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(MessageTest, NothingIsRecordedOnceTheRecorderIsGone) {
  ::testing::internal::CaptureStderr();
  {
    MessageRecorder recorder;
    ShowMessage("inside", "Error", MessageIcon::kError, MessageOwner::kNone);
    EXPECT_EQ(recorder.messages().size(), 1u);
  }
  ShowMessage("outside", "Error", MessageIcon::kError, MessageOwner::kNone);
  // Created after both messages, so it would show "inside" or "outside" only if messages were kept
  // beyond the life of a recorder.
  MessageRecorder later;
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(later.messages().empty());
}

// Natively, and under Wine without a display, messages go to standard error.
TEST(MessageTest, WritesOneLineToStandardErrorWhereNoBoxCanBeShown) {
  ::testing::internal::CaptureStderr();
  // Both "\n" and "\r\n" inside the text are written as a backslash and an n, so each message
  // takes one line of output.
  ShowMessage("first line\nsecond\r\nthird", "Error", MessageIcon::kError, MessageOwner::kNone);
  ShowMessage("default caption", nullptr, MessageIcon::kNone, MessageOwner::kNone);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(written,
            "message [Error]: first line\\nsecond\\nthird\n"
            "message []: default caption\n");
}

TEST(ClockTest, FixedDateReplacesTheClockUntilCleared) {
  // The fields are day, month and year; 29 February is valid here because 2024 is a leap year.
  SetFixedDateForTesting(LocalDate{29, 2, 2024});
  const LocalDate fixed = CurrentLocalDate();
  EXPECT_EQ(fixed.day, 29);
  EXPECT_EQ(fixed.month, 2);
  EXPECT_EQ(fixed.year, 2024);
  // The fixed date would otherwise stay in force for later tests in the same process.
  SetFixedDateForTesting(std::nullopt);
  const LocalDate today = CurrentLocalDate();
  // The real date is not known in advance, so only its ranges are checked.
  EXPECT_GE(today.year, 2024);
  EXPECT_GE(today.month, 1);
  EXPECT_LE(today.month, 12);
  EXPECT_GE(today.day, 1);
  EXPECT_LE(today.day, 31);
}

}  // namespace
}  // namespace zeb::platform
