// The owner window of the host's error dialog: the main window of the
// current thread's application. The module's application object supplies
// it; until one is supplied there is none.
#pragma once

namespace zeb {

using MainWindowProvider = void* (*)();

// Makes `provider` the source of the current thread's main window (null:
// none).
void SetMainWindowProvider(MainWindowProvider provider);
// The current thread's main window; null when there is none.
void* CurrentMainWindow();

}  // namespace zeb
