// Fuzzes the registry-driven discovery of the loader: the Java runtime
// (FindJavaHome, LocateJavaRuntime), the Integration API
// (LocateIntegrationApi, BuildImporterClassPath) and the scheduling
// application (FindApplicationPath), with the in-memory registry, the
// environment and the user's settings filled from the input. The input is
// lines of one letter and its operands, separated by tabs:
//   K<root><key path>                         creates a key
//   V<root><key path>\t<name>\t<type>\t<data> sets a value (type: decimal)
//   J<text>  JAVA_HOME    I<text>  INTG_HOME
//   S<text>  the user's IntegrationRoot setting   D<text>  SourceDir
// <root> is one character: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER, any
// other HKEY_LOCAL_MACHINE.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "harness/host/standin_host.h"
#include "load/discovery.h"
#include "load/import_run.h"
#include "load/registry.h"
#include "platform/memory_registry.h"
#include "platform/platform.h"

namespace {

namespace registry = zeb::platform::memory_registry;
using zeb::fuzz::Check;
using zeb::platform::RegistryRoot;

// Total over every character, so no input line is rejected for its root.
RegistryRoot RootOf(char c) {
  return c == '0'   ? RegistryRoot::kClassesRoot
         : c == '1' ? RegistryRoot::kCurrentUser
                    : RegistryRoot::kLocalMachine;
}

// Splits at the first `most` - 1 tabs and leaves the rest whole, so the last field may hold tabs:
// with `most` 4, "a\tb\tc\td\te" gives a, b, c and "d\te". Empty text still gives one empty field.
// The views point into the caller's text and must not outlive it.
std::vector<std::string_view> SplitTabs(std::string_view text, std::size_t most) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < most) {
    std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos) break;
    fields.push_back(text.substr(0, tab));
    text.remove_prefix(tab + 1);
  }
  fields.push_back(text);
  return fields;
}

// A walk over a key's subkeys and values ends (and starts again).
void WalkKey(RegistryRoot root, const std::string& path) {
  zeb::CRegistry key(root, path);
  std::string name;
  std::uint32_t type = 0;
  // The bound turns an enumeration that never reports its end into a failed check instead of a
  // hang.
  int steps = 0;
  while (key.EnumKey(name)) Check(++steps < 100000, "a subkey walk ends");
  steps = 0;
  while (key.EnumValue(name, type)) {
    Check(++steps < 100000, "a value walk ends");
    std::string text;
    static_cast<void>(key.QueryString(name, text));  // only has to survive every value
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  registry::Clear();
  // Stays nullopt without a J line, which keeps "not given" apart from a bare "J", an empty
  // string. When a letter repeats, its last line wins.
  std::optional<std::string> javaHome;
  std::optional<std::string> integrationHome;
  std::string settings;
  std::string installDir;
  // Every key named by a K or V line, duplicates included, for the walks after the discovery.
  std::vector<std::pair<RegistryRoot, std::string>> keys;
  while (!input.empty()) {
    std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    // The last line may lack a line feed. `end` is then npos, and npos + 1 would wrap to 0, remove
    // nothing and loop forever.
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (line.empty()) continue;
    const char kind = line[0];
    line.remove_prefix(1);
    switch (kind) {
      case 'K':
        if (!line.empty()) {
          keys.emplace_back(RootOf(line[0]), std::string(line.substr(1)));
          registry::CreateKey(keys.back().first, keys.back().second);
        }
        break;
      case 'V':
        if (!line.empty()) {
          RegistryRoot root = RootOf(line[0]);
          std::vector<std::string_view> fields = SplitTabs(line.substr(1), 4);
          // Pads missing operands with empty views so that indexes 1 to 3 exist: "V2Soft\tName"
          // gets type 0 and empty data.
          fields.resize(4);
          // The copy gives strtoul the terminator a view lacks. Text that is no number reads as 0,
          // and a larger result keeps its low 32 bits.
          std::uint32_t type =
              static_cast<std::uint32_t>(std::strtoul(std::string(fields[2]).c_str(), nullptr, 10));
          registry::SetValue(root, std::string(fields[0]), std::string(fields[1]), type,
                             std::string(fields[3]));
          keys.emplace_back(root, std::string(fields[0]));
        }
        break;
      case 'J':
        javaHome = std::string(line);
        break;
      case 'I':
        integrationHome = std::string(line);
        break;
      case 'S':
        settings = std::string(line);
        break;
      case 'D':
        installDir = std::string(line);
        break;
      default:
        break;
    }
  }
  // Handed over on every input, given or not, because the environment outlives one call.
  zeb::platform::SetEnvironmentVariable("JAVA_HOME", javaHome);
  zeb::platform::SetEnvironmentVariable("INTG_HOME", integrationHome);
  zebhost_Reset();
  std::string project = "[Project]\nName=FUZZ\n[Host]\n";
  // Must directly follow the [Host] line to belong to that section; the settings section comes
  // after it.
  if (!installDir.empty()) project += "InstallDir=" + installDir + "\n";
  if (!settings.empty()) project += "[Settings\\Schedule]\nIntegrationRoot=" + settings + "\n";
  char error[128];
  zebhost_LoadProjectText(project.c_str(), "/nonexistent/zeb-fuzz", error, sizeof error);

  zeb::platform::MessageRecorder recorder;
  std::string home;
  if (zeb::FindJavaHome(zeb::kJavaRuntimesKey, home)) Check(!home.empty(), "a Java home found");
  std::string runtimeHome;
  std::string javaw = zeb::LocateJavaRuntime(runtimeHome);
  // The size test comes first: on a shorter text, size() - 9 would wrap and compare would throw.
  // The check holds for an empty registry too.
  Check(javaw.size() >= 9 && javaw.compare(javaw.size() - 9, 9, "javaw.exe") == 0,
        "the runtime is a javaw.exe");
  zeb::IntegrationApiLocation location = zeb::LocateIntegrationApi();
  if (!location.libDirectory.empty()) {
    std::string classPath;
    static_cast<void>(zeb::BuildImporterClassPath(location.libDirectory, classPath));
  }
  std::string application;
  static_cast<void>(zeb::FindApplicationPath(application));
  for (const auto& [root, path] : keys) {
    WalkKey(root, path);
    // The last path component serves as version text: "Soft\1.8" gives "1.8", a path without a
    // backslash is taken whole, and a trailing backslash gives an empty name.
    std::size_t slash = path.rfind('\\');
    std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                       : std::string_view(path).substr(slash + 1);
    const double version = zeb::ReadVersionNumber(name);
    // NaN compares false with every number, so versions could not be ordered by it.
    Check(!std::isnan(version), "a version number is a number");
  }
  return 0;
}
