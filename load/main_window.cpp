/*
 * Keeps one provider pointer for all threads and calls it anew for each window request.
 */
#include "load/main_window.h"

namespace zeb {

namespace {
MainWindowProvider mainWindowProvider = nullptr;
}  // namespace

void SetMainWindowProvider(MainWindowProvider provider) { mainWindowProvider = provider; }

void* CurrentMainWindow() { return mainWindowProvider != nullptr ? mainWindowProvider() : nullptr; }

}  // namespace zeb
