// A child program for the process tests: writes its current directory to
// "probe.out" there and keeps running while "probe.hold" exists beside it
// (at most a minute).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

int main() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path here = fs::current_path(error);
  {
    std::ofstream out("probe.out.tmp", std::ios::binary);
    out << here.string();
  }
  fs::rename("probe.out.tmp", "probe.out", error);
  for (int i = 0; i < 1200 && fs::exists("probe.hold", error); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}
