// Fuzzes one whole conversion (ConvertInterfaceFile) in the run mode of
// ZEB_FUZZ_RUN_MODE ("RUK" with costs, or "Quorl"). The input holds the
// five files of a run (fuzz_run_files.h). The project comes from the
// stand-in host, loaded once; message boxes are recorded instead of shown.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/converter.h"
#include "convert/network_files.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_run_files.h"
#include "harness/host/standin_host.h"
#include "platform/platform.h"
#include "settings/p3project.h"

#ifndef ZEB_FUZZ_RUN_MODE
#error "ZEB_FUZZ_RUN_MODE must name the run mode"
#endif

namespace {

using zeb::fuzz::Check;

constexpr bool kRuk = std::string_view(ZEB_FUZZ_RUN_MODE) == "RUK";

bool AllStreamsClosed() {
  zeb::NetworkFiles& files = zeb::NetworkStreams();
  for (const zeb::TextWriter* stream :
       {&files.activity, &files.relationship, &files.resource, &files.retl, &files.code,
        &files.misc, &files.cost, &files.curve}) {
    if (stream->is_open()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::InitializeRunFiles(kRuk);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t count =
      zeb::fuzz::WriteRunFiles(std::string_view(reinterpret_cast<const char*>(data), size));

  zeb::platform::MessageRecorder recorder;
  zebhost_ClearEvents();
  zeb::P3Project settings(zebhost_Project(), ZEB_FUZZ_RUN_MODE, kRuk ? 1 : 0);
  const int result = zeb::ConvertInterfaceFile(settings);
  Check(result == 0 || result == 1, "the conversion gives 0 or 1");
  Check(AllStreamsClosed(), "every network file is closed after the conversion");
  // The interface file always exists, so the conversion reads it to the
  // end unless a data file of the RUK preliminary steps is missing.
  if (!kRuk || count == 5) Check(result == 1, "a conversion with all its files succeeds");
  return 0;
}
