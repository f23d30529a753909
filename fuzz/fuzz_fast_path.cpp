// Compares the one-pass conversion of the usual records with the general
// record handlers, record by record: the same input is converted both ways
// (ConvertInterfaceFile, in the run mode of ZEB_FUZZ_RUN_MODE: "RUK" with
// costs, or "Quorl") and every network file, the result and every message
// must be the same. The input holds the
// five files of a run, in this order, separated by kSeparator: the schedule
// interface file, ZOCODES.STD, ZOCODES2.STD, ENGACCTS.STD and sch0000.tmp.
// A file whose part is missing (fewer separators) does not exist for the
// run. The project comes from the stand-in host, loaded once; message boxes
// are recorded instead of shown.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "convert/converter.h"
#include "entry/p3project.h"
#include "fuzz/fuzz_check.h"
#include "platform/platform.h"
#include "standins/host/standin_host.h"

#ifndef ZEB_FUZZ_RUN_MODE
#error "ZEB_FUZZ_RUN_MODE must name the run mode"
#endif

namespace {

namespace fs = std::filesystem;
using zeb::fuzz::Check;

constexpr std::string_view kSeparator = "\n%%%%\n";
constexpr bool kRuk = std::string_view(ZEB_FUZZ_RUN_MODE) == "RUK";

fs::path g_root;
fs::path g_files[5];

void WriteOrRemove(const fs::path& path, const std::string_view* part) {
  if (part == nullptr) {
    std::error_code ec;
    fs::remove(path, ec);
    return;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "the run's file can be written");
  std::fwrite(part->data(), 1, part->size(), file);
  std::fclose(file);
}

struct Outcome {
  int result = -1;
  std::vector<std::string> files;
  std::vector<std::string> messages;
  bool operator==(const Outcome&) const = default;
};

std::string Bytes(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "<missing>";
  std::string bytes;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

Outcome ConvertOnce(bool fast) {
  zeb::UseFastRecords(fast);
  zeb::platform::MessageRecorder recorder;
  zeb::P3Project settings(zebhost_Project(), ZEB_FUZZ_RUN_MODE, kRuk ? 1 : 0);
  Outcome outcome;
  outcome.result = zeb::ConvertInterfaceFile(settings);
  for (const char* name : {"Activity.Tmp", "Relationship.Tmp", "Resource.Tmp", "Retl.Tmp",
                           "Code.Tmp", "Misc.Tmp", "Cost.Tmp", "Curve.Tmp"}) {
    outcome.files.push_back(Bytes(g_root / "net" / name));
  }
  for (const zeb::platform::ShownMessage& m : recorder.messages()) {
    outcome.messages.push_back(m.text);
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/zeb-fuzz-convert-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  g_root = pattern;
  fs::create_directories(g_root / "net");
  fs::create_directories(g_root / "data");
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_root, ec);
  });
  const fs::path net = g_root / "net";
  const fs::path data = g_root / "data";
  g_files[0] = net / (kRuk ? "FUZZ.NET" : "SPANNET");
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
    std::fprintf(stderr, "fuzz_convert: the project does not load: %s\n", error);
    std::abort();
  }
  zeb::platform::SetFixedDateForTesting(zeb::platform::LocalDate{15, 6, 2024});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[5];
  std::size_t count = 0;
  while (count < 5) {
    std::size_t end = count < 4 ? input.find(kSeparator) : std::string_view::npos;
    parts[count++] = input.substr(0, end);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + kSeparator.size());
  }
  for (std::size_t i = 0; i < 5; ++i) WriteOrRemove(g_files[i], i < count ? &parts[i] : nullptr);

  const Outcome fast = ConvertOnce(true);
  const Outcome general = ConvertOnce(false);
  Check(fast.result == general.result, "both ways give the same result");
  for (std::size_t i = 0; i < fast.files.size(); ++i) {
    Check(fast.files[i] == general.files[i], "both ways write the same network files");
  }
  Check(fast.messages == general.messages, "both ways show the same messages");
  return 0;
}
