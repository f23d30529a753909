// Fuzzes the stand-in host's project file reader: the input is the text of
// a project file (up to its first NUL). When it loads, every host service
// that answers from it is asked with buffers of exactly their documented
// sizes on the heap, and the settings record is built from it in both run
// modes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "harness/host/standin_host.h"
#include "host/host.h"
#include "platform/platform.h"
#include "settings/p3project.h"

namespace {

using zeb::fuzz::Check;

// Each buffer is its own heap block of exactly the asked size, so a write past the documented size
// leaves the allocation instead of landing in spare room. The fill has no zero byte, so a
// terminator found later was put there after the fill.
std::unique_ptr<char[]> Buffer(std::size_t size) {
  std::unique_ptr<char[]> buffer(new char[size]);
  std::memset(buffer.get(), '#', size);
  return buffer;
}

// A buffer that a host service filled holds a terminated text.
void CheckTerminated(const char* buffer, std::size_t size, const char* what) {
  Check(std::memchr(buffer, '\0', size) != nullptr, what);
}

// N is deduced from the array, so the search covers the whole field and stops at its last byte.
template <std::size_t N>
void CheckField(const char (&field)[N], const char* what) {
  CheckTerminated(field, N, what);
}

void AskHostServices(CzoProject* project) {
  const char* name = project->GetProjectName();
  const char* scenario = project->GetScenarioName();
  Check(name != nullptr && scenario != nullptr, "the project has a name and a scenario");

  // Size 1 has room for the terminator alone, and 16 is short enough to force a longer path to be
  // cut.
  for (int size : {1, 16, kHostBufferSize}) {
    auto directory = Buffer(static_cast<std::size_t>(size));
    zoGetProjectDir(name, scenario, directory.get(), size);
    CheckTerminated(directory.get(), static_cast<std::size_t>(size), "project directory");
    auto user = Buffer(static_cast<std::size_t>(size));
    ZoRegGetUserInfo("Settings\\Schedule", "UserName", user.get(), size);
    CheckTerminated(user.get(), static_cast<std::size_t>(size), "user setting");
    auto install = Buffer(static_cast<std::size_t>(size));
    ZoRegGetInstallDir("SourceDir", install.get(), size);
    CheckTerminated(install.get(), static_cast<std::size_t>(size), "installation directory");
  }
  {
    auto data = Buffer(kHostBufferSize);
    if (CzoAppFiles::GetGAVDir(data.get())) {
      CheckTerminated(data.get(), kHostBufferSize, "data directory");
    }
  }
  {
    auto projectName = Buffer(2048);
    auto scenarioName = Buffer(2048);
    // Both texts start empty, so the checks below also hold when the call leaves a name unwritten.
    projectName[0] = scenarioName[0] = '\0';
    CzoGAVLib::GetCurrentProjectScenario(projectName.get(), scenarioName.get());
    CheckTerminated(projectName.get(), 2048, "current project");
    CheckTerminated(scenarioName.get(), 2048, "current scenario");
  }
  // The first three numbers are the config sections that InitializeRunFiles writes; 0 and -1 ask
  // for numbers outside that set.
  for (int number : {2227, 10001, 10015, 0, -1}) {
    CzoProjectConfig config(project, number, nullptr, 0);
    // One slot serves every item of a config. It is cleared after each one, so a text left from
    // one item cannot answer for the next. The last item name is empty on purpose.
    CzoSlot slot(nullptr, 0);
    for (const char* item : {"Primavera Project Name", "Project Title", "SpPrimaveraUserName",
                             "SpPrimaveraUserPassword", "SpPrimaveraEPSId", "SpPrimaveraEPSName",
                             "SpPrimaveraOBSName", ""}) {
      if (config.IsValid() && config.GetValue(item, slot) && slot.IsValid()) {
        Check(slot.Text() != nullptr, "a present item has a text");
      }
      slot.Clear();
    }
  }
}

void BuildSettings(CzoProject* project) {
  // Two modes with costs off and on give four settings records for each project that loads.
  for (const char* mode : {zeb::kModeRuk, zeb::kModeQuorl}) {
    for (int costs : {0, 1}) {
      zeb::P3Project settings(project, mode, costs);
      CheckField(settings.scheduleTitle, "scheduleTitle");
      CheckField(settings.networkDir, "networkDir");
      CheckField(settings.hostProjectName, "hostProjectName");
      CheckField(settings.scenarioName, "scenarioName");
      CheckField(settings.primaveraProjectName, "primaveraProjectName");
      CheckField(settings.epsId, "epsId");
      CheckField(settings.epsName, "epsName");
      CheckField(settings.obsName, "obsName");
      CheckField(settings.interfaceFile, "interfaceFile");
      CheckField(settings.userName, "userName");
      CheckField(settings.password, "password");
      // The CheckField calls come first because strlen needs a terminator inside the field.
      Check(std::strlen(settings.epsId) <= 259, "epsId fits");
      Check(settings.runMode == mode, "the run mode is kept");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fuzzer's bytes carry no terminator, so they are copied into a string. The loader gets
  // c_str() and therefore sees nothing behind an embedded NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Host state outlives one call of this function. Without the reset, a project from an earlier
  // input could still be current, and the check after a failed load would no longer hold.
  zebhost_Reset();
  char error[128];
  // As in Buffer, the fill makes sure that a terminator in the reason comes from the loader.
  std::memset(error, '#', sizeof error);
  zeb::platform::MessageRecorder recorder;
  if (zebhost_LoadProjectText(text.c_str(), "/nonexistent/zeb-fuzz", error, sizeof error) == 0) {
    CheckTerminated(error, sizeof error, "the reason is terminated");
    Check(zebhost_Project() == nullptr, "a failed first load leaves no project");
    return 0;
  }
  CzoProject* project = zebhost_Project();
  Check(project != nullptr, "a loaded project is current");
  AskHostServices(project);
  BuildSettings(project);
  return 0;
}
