// Compares the one-pass conversion of the usual records with the general
// record handlers, record by record: the same input is converted both ways
// (ConvertInterfaceFile, in the run mode of ZEB_FUZZ_RUN_MODE: "RUK" with
// costs, or "Quorl") and every network file, the result and every message
// must be the same. The input holds the five files of a run
// (fuzz_run_files.h). The project comes from the stand-in host, loaded
// once; message boxes are recorded instead of shown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "contract/network_files.h"
#include "convert/converter.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_run_files.h"
#include "harness/host/standin_host.h"
#include "platform/platform.h"
#include "settings/p3project.h"

#ifndef ZEB_FUZZ_RUN_MODE
#error "ZEB_FUZZ_RUN_MODE must name the run mode"
#endif

namespace {

namespace fs = std::filesystem;
using zeb::fuzz::Check;

constexpr bool kRuk = std::string_view(ZEB_FUZZ_RUN_MODE) == "RUK";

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
  zeb::platform::MessageRecorder recorder;
  zeb::P3Project settings(zebhost_Project(), ZEB_FUZZ_RUN_MODE, kRuk ? 1 : 0);
  Outcome outcome;
  zeb::ConversionOptions options;
  options.fastRecords = fast;
  outcome.result = zeb::ConvertInterfaceFile(settings, options);
  for (std::string_view name : zeb::network_files::kNames) {
    outcome.files.push_back(Bytes(zeb::fuzz::RunNetworkDir() / name));
  }
  for (const zeb::platform::ShownMessage& m : recorder.messages()) {
    outcome.messages.push_back(m.text);
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::InitializeRunFiles(kRuk);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)zeb::fuzz::WriteRunFiles(std::string_view(reinterpret_cast<const char*>(data), size));

  const Outcome fast = ConvertOnce(true);
  const Outcome general = ConvertOnce(false);
  Check(fast.result == general.result, "both ways give the same result");
  for (std::size_t i = 0; i < fast.files.size(); ++i) {
    Check(fast.files[i] == general.files[i], "both ways write the same network files");
  }
  Check(fast.messages == general.messages, "both ways show the same messages");
  return 0;
}
