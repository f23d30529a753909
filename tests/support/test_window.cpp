#include "tests/support/test_window.h"

#include <cstdlib>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace zeb::testing {

#ifdef _WIN32

TestWindow::TestWindow(bool visible, void* owner) {
  // A popup is a top-level window that may have an owner; the predefined
  // STATIC class needs no registration.
  const DWORD style = WS_POPUP | WS_CAPTION | (visible ? WS_VISIBLE : 0);
  handle_ =
      ::CreateWindowExA(0, "STATIC", "zebexport test window", style, 0, 0, 200, 100,
                        static_cast<HWND>(owner), nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

TestWindow::~TestWindow() {
  if (handle_ != nullptr) ::DestroyWindow(static_cast<HWND>(handle_));
}

#else

TestWindow::TestWindow(bool, void*) {}

TestWindow::~TestWindow() = default;

#endif

bool WindowsRequired() { return std::getenv("ZEB_TEST_REQUIRE_WINDOWS") != nullptr; }

}  // namespace zeb::testing
