// A top-level window of the calling thread, for tests of what the module
// takes as the thread's main window. Natively there are no windows: the
// object holds no window and its handle is null.
#pragma once

namespace zeb::testing {

// Creates a top-level window on the calling thread, shown when `visible`,
// owned by `owner` when it is not null; destroys it on destruction.
class TestWindow {
 public:
  explicit TestWindow(bool visible, void* owner = nullptr);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  // The window's handle; null natively or when it could not be created.
  void* handle() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

// True when the environment asks for windows (ZEB_TEST_REQUIRE_WINDOWS set):
// a window that cannot be created is then a failure of the test, not a skip.
bool WindowsRequired();

}  // namespace zeb::testing
