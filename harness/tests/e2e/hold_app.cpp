// A Windows program that stays running in place of the scheduling application, so that a run
// finds the application already running:
//   hold_app READY STOP
// creates the file READY once it runs, then waits until the file STOP exists and exits with 0;
// after two minutes without STOP it gives up with 1. Relative names are taken from the current
// folder.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hold_app READY STOP\n");
    return 2;
  }
  HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_app: cannot create %s\n", argv[1]);
    return 2;
  }
  CloseHandle(ready);
  constexpr int kPollMilliseconds = 100;
  constexpr int kLimitMilliseconds = 120000;
  for (int waited = 0; waited < kLimitMilliseconds; waited += kPollMilliseconds) {
    if (GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES) return 0;
    Sleep(kPollMilliseconds);
  }
  return 1;
}
