// The files of one conversion run for the whole-conversion fuzz targets: a
// temporary folder with a network and a data directory, the stand-in host's
// project pointing at them, and each input split into the run's five files.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "harness/host/standin_host.h"
#include "platform/platform.h"

namespace zeb::fuzz {

// An input holds the five files of a run, in this order, separated by
// kRunFileSeparator: the schedule interface file, ZOCODES.STD, ZOCODES2.STD,
// ENGACCTS.STD and sch0000.tmp. A file whose part is missing (fewer
// separators) does not exist for the run.
inline constexpr std::string_view kRunFileSeparator = "\n%%%%\n";
inline constexpr std::size_t kRunFileCount = 5;

namespace run_files_detail {
inline std::filesystem::path g_root;
inline std::filesystem::path g_files[kRunFileCount];
}  // namespace run_files_detail

// The run's network directory.
inline std::filesystem::path RunNetworkDir() { return run_files_detail::g_root / "net"; }

// Creates the temporary folder (removed at exit), loads the project of the
// run mode into the stand-in host and fixes the date. Aborts on failure.
inline void InitializeRunFiles(bool ruk) {
  namespace fs = std::filesystem;
  using run_files_detail::g_files;
  using run_files_detail::g_root;
  char pattern[] = "/tmp/zeb-fuzz-convert-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  g_root = pattern;
  const fs::path net = g_root / "net";
  const fs::path data = g_root / "data";
  fs::create_directories(net);
  fs::create_directories(data);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(run_files_detail::g_root, ec);
  });
  g_files[0] = net / (ruk ? "FUZZ.NET" : "SPANNET");
  g_files[1] = data / "ZOCODES.STD";
  g_files[2] = data / "ZOCODES2.STD";
  g_files[3] = data / "ENGACCTS.STD";
  g_files[4] = net / "sch0000.tmp";

  const std::string project = "[Project]\nName=FUZZ\nScenario=BASE\nDirectory=" + net.string() +
                              "\n[Host]\nDataDir=" + data.string() +
                              "\n[Settings\\Schedule]\nUserName=fuzz\n"
                              "[Config 2227]\nPrimavera Project Name=FUZZ\n"
                              "[Config 10001]\nProject Title=FUZZ TITLE\n"
                              "[Config 10015]\nSpPrimaveraEPSId=EPS\n";
  char error[256] = "";
  if (zebhost_LoadProjectText(project.c_str(), g_root.c_str(), error, sizeof error) == 0) {
    std::fprintf(stderr, "fuzz: the project does not load: %s\n", error);
    std::abort();
  }
  zeb::platform::SetFixedDateForTesting(zeb::platform::LocalDate{15, 6, 2024});
}

// Writes the parts of `input` into the run's files and removes the files
// whose part is missing. Returns the number of parts (1 to 5).
inline std::size_t WriteRunFiles(std::string_view input) {
  std::string_view parts[kRunFileCount];
  std::size_t count = 0;
  while (count < kRunFileCount) {
    const std::size_t end =
        count < kRunFileCount - 1 ? input.find(kRunFileSeparator) : std::string_view::npos;
    parts[count++] = input.substr(0, end);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + kRunFileSeparator.size());
  }
  for (std::size_t i = 0; i < kRunFileCount; ++i) {
    const std::filesystem::path& path = run_files_detail::g_files[i];
    if (i >= count) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      continue;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "the run's file can be written");
    std::fwrite(parts[i].data(), 1, parts[i].size(), file);
    std::fclose(file);
  }
  return count;
}

}  // namespace zeb::fuzz
