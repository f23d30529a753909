// The source tree's layering, checked from its #include lines.
//
// Every C++ file of the tree belongs to one layer, named by the longest path
// prefix of the layer table that matches it. A file may include files of its
// own layer and of layers of a lower rank; two layers of the same rank (the
// conversion and the loading step) never include each other. Win32 headers
// appear only in Windows-only files: below a win32/ folder, in files whose
// name ends in "_win32", in the Windows-only stand-ins and in the tests.
//
// A new library or folder gets one line in kLayers below, at the rank of what
// it may include; a C++ file in no layer fails the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Layer {
  std::string_view name;
  int rank;  // may include its own layer and every layer of a lower rank
  std::string_view prefix;
};

// From the bottom up. The longest matching prefix decides a file's layer.
constexpr Layer kLayers[] = {
    // Pure text operations over the standard library; include nothing above them.
    {"text", 0, "text/"},
    // The network files' names and Misc.Tmp's fields, which the module, the
    // harness and the importer agree on; the standard library alone.
    {"contract", 0, "contract/"},
    // The operating system in the module's own terms.
    {"platform", 1, "platform/"},
    // The host application's services: their declarations, and the harness's
    // stand-in host's implementation of them, which knows nothing of the module
    // (the real host reaches the module only through the library's exports).
    {"host", 2, "host/"},
    {"host", 2, "harness/host/"},
    // The run's settings record, read by the conversion and the loading step
    // alike: a library of its own (zebsettings) below both.
    {"settings", 3, "settings/"},
    // The conversion and the loading step, independent of each other.
    {"convert", 4, "convert/"},
    {"load", 4, "load/"},
    // The exports and the run driver, which join the conversion and the load.
    {"entry", 5, "entry/"},
    // The module's interface for tools: the settings built from a host
    // project, the conversion into a folder, the importer a load would run and
    // the interface file's fields as the conversion reads them.
    {"api", 5, "api/"},
    // The harness's programs sit on top. They reach the module's own layers
    // only through the interface for tools ("zebhost convert" and "zebhost
    // check") and the library's exports ("zebhost run", loaded at run time):
    // kClosed below keeps them out of the others.
    {"harness", 6, "harness/"},
    {"harness", 6, "harness/host/zebhost/"},
    {"harness", 6, "harness/host/check/"},
    // Tests, benchmarks and fuzz targets drive every layer from outside: the
    // module's tests and the harness's own.
    {"tools", 7, "tests/"},
    {"tools", 7, "harness/tests/"},
    {"tools", 7, "bench/"},
    {"tools", 7, "fuzz/"},
};

// Layers that a layer may not include although they rank below it: the
// harness uses the module's settings, conversion, loading step and driver
// through api/ alone.
constexpr struct {
  std::string_view from;
  std::string_view to;
} kClosed[] = {
    {"harness", "settings"},
    {"harness", "convert"},
    {"harness", "load"},
    {"harness", "entry"},
};

// Places where Win32 headers may appear besides win32/ folders and "_win32"
// files: the stand-ins that exist only for Windows and the tests, which check
// the Windows build through the system's own interfaces.
constexpr std::string_view kWin32Places[] = {
    "harness/javaw/",
    "tests/",
    "harness/tests/",
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The layer of `path` (relative to the source root, '/' between levels), or
// none when no prefix of the table matches.
std::optional<Layer> LayerOf(std::string_view path) {
  std::optional<Layer> best;
  for (const Layer& layer : kLayers) {
    if (StartsWith(path, layer.prefix) && (!best || layer.prefix.size() > best->prefix.size())) {
      best = layer;
    }
  }
  return best;
}

// Whether a file of `from` may include a file of `to`.
bool MayInclude(const Layer& from, const Layer& to) {
  for (const auto& closed : kClosed) {
    if (from.name == closed.from && to.name == closed.to) return false;
  }
  return from.rank > to.rank || from.name == to.name;
}

struct Include {
  bool angled;         // <...> rather than "..."
  std::string target;  // as written between the delimiters
};

// The #include of one source line, or none when the line is no include.
std::optional<Include> ParseInclude(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string_view::npos || line.substr(i, 7) != "include") return std::nullopt;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string_view::npos || (line[i] != '"' && line[i] != '<')) return std::nullopt;
  const char close = line[i] == '"' ? '"' : '>';
  const std::size_t end = line.find(close, i + 1);
  if (end == std::string_view::npos || end == i + 1) return std::nullopt;
  return Include{line[i] == '<', std::string(line.substr(i + 1, end - i - 1))};
}

// Whether `header` (as included) is a header of the Windows SDK.
bool IsWin32Header(std::string_view header) {
  const std::string name = Lower(header.substr(header.find_last_of('/') + 1));
  constexpr std::string_view kHeaders[] = {
      "commctrl.h", "commdlg.h",  "knownfolders.h", "objbase.h", "ole2.h",  "processthreadsapi.h",
      "psapi.h",    "shellapi.h", "shlobj.h",       "shlwapi.h", "tchar.h", "tlhelp32.h",
  };
  if (std::find(std::begin(kHeaders), std::end(kHeaders), name) != std::end(kHeaders)) return true;
  // windows.h, winbase.h, winreg.h, winuser.h, winver.h, winnt.h, winsock2.h...
  return StartsWith(name, "win") && name.size() > 5 && name.substr(name.size() - 2) == ".h";
}

// Whether `path` is a file that only Windows builds compile.
bool IsWindowsOnlyFile(std::string_view path) {
  if (path.find("win32/") != std::string_view::npos) return true;
  const std::size_t dot = path.find_last_of('.');
  const std::string_view stem = path.substr(0, dot);
  if (stem.size() >= 6 && stem.substr(stem.size() - 6) == "_win32") return true;
  for (std::string_view place : kWin32Places) {
    if (StartsWith(path, place)) return true;
  }
  return false;
}

bool IsCppFile(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".cpp" || extension == ".h" || extension == ".cc" || extension == ".hpp";
}

// The C++ files of the tree below `root`, relative to it with '/' between
// levels, sorted. Build trees (any folder with a CMakeCache.txt, or named
// build) and hidden folders are left out.
std::vector<std::string> SourceFiles(const std::filesystem::path& root) {
  std::vector<std::string> files;
  std::filesystem::recursive_directory_iterator it(root), end;
  for (; it != end; ++it) {
    const std::filesystem::path& path = it->path();
    if (it->is_directory()) {
      const std::string name = path.filename().string();
      if (name == "build" || StartsWith(name, ".") ||
          std::filesystem::exists(path / "CMakeCache.txt")) {
        it.disable_recursion_pending();
      }
      continue;
    }
    if (it->is_regular_file() && IsCppFile(path)) {
      files.push_back(std::filesystem::relative(path, root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every breach of the rules by the file `path` (relative to `root`), one
// line each.
std::vector<std::string> Breaches(const std::filesystem::path& root, const std::string& path) {
  std::vector<std::string> breaches;
  const std::optional<Layer> layer = LayerOf(path);
  if (!layer) {
    breaches.push_back(path + ": in no layer; give its folder a line in kLayers");
    return breaches;
  }
  std::ifstream in(root / path, std::ios::binary);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::optional<Include> include = ParseInclude(line);
    if (!include) continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (include->angled) {
      if (IsWin32Header(include->target) && !IsWindowsOnlyFile(path)) {
        breaches.push_back(where + "Win32 header <" + include->target + "> outside the " +
                           "Windows-only files (a win32/ folder or a *_win32 file)");
      }
      continue;
    }
    // Quoted includes name files from the source root; others (generated
    // headers of the build tree) belong to no layer.
    if (!std::filesystem::exists(root / include->target)) continue;
    const std::optional<Layer> target = LayerOf(include->target);
    if (!target) {
      breaches.push_back(where + "includes \"" + include->target + "\", which is in no layer");
    } else if (!MayInclude(*layer, *target)) {
      breaches.push_back(where + std::string(layer->name) + " includes \"" + include->target +
                         "\" of " + std::string(target->name) + ", a layer above or beside it");
    }
  }
  return breaches;
}

TEST(LayeringRulesTest, FilesBelongToTheLayerOfTheirLongestPrefix) {
  const struct {
    std::string_view path;
    std::string_view layer;  // "" no layer
  } cases[] = {
      {"text/number.h", "text"},
      {"contract/network_files.h", "contract"},
      {"platform/platform.h", "platform"},
      {"platform/win32/platform_win32.cpp", "platform"},
      {"host/host.h", "host"},
      {"harness/host/host_services.cpp", "host"},
      {"harness/host/zebhost/main.cpp", "harness"},
      {"harness/javaw/javaw.cpp", "harness"},
      {"settings/p3project.h", "settings"},
      {"api/tools.h", "api"},
      {"entry/driver.cpp", "entry"},
      {"convert/converter.cpp", "convert"},
      {"load/registry.h", "load"},
      {"tests/load/registry_test.cpp", "tools"},
      {"harness/tests/host/check_test.cpp", "tools"},
      {"elsewhere/file.cpp", ""},
      {"platformer/file.cpp", ""},
  };
  for (const auto& c : cases) {
    const std::optional<Layer> layer = LayerOf(c.path);
    EXPECT_EQ(layer ? layer->name : "", c.layer) << c.path;
  }
}

TEST(LayeringRulesTest, LayersIncludeOnlyTheirOwnAndLowerOnes) {
  const struct {
    std::string_view from;
    std::string_view to;
    bool allowed;
  } cases[] = {
      {"convert/a.cpp", "platform/platform.h", true},
      {"convert/a.cpp", "convert/b.h", true},
      {"convert/a.cpp", "settings/p3project.h", true},
      {"convert/a.cpp", "load/registry.h", false},
      {"load/a.cpp", "convert/converter.h", false},
      {"load/a.cpp", "entry/driver.h", false},
      {"platform/a.cpp", "host/host.h", false},
      {"platform/a.cpp", "text/text.h", true},
      {"text/a.cpp", "platform/platform.h", false},
      {"load/a.cpp", "contract/network_files.h", true},
      {"harness/host/check/a.cpp", "contract/network_files.h", true},
      {"contract/network_files.h", "text/text.h", false},
      {"harness/host/a.cpp", "convert/converter.h", false},
      {"harness/host/a.cpp", "settings/p3project.h", false},
      {"harness/host/zebhost/main.cpp", "convert/converter.h", false},
      {"harness/host/zebhost/main.cpp", "settings/p3project.h", false},
      {"harness/host/check/a.cpp", "load/discovery.h", false},
      {"harness/host/check/a.cpp", "entry/driver.h", false},
      {"harness/host/check/a.cpp", "api/tools.h", true},
      {"harness/host/check/a.cpp", "platform/platform.h", true},
      {"api/tools.cpp", "convert/fields.h", true},
      {"api/tools.cpp", "load/discovery.h", true},
      {"api/tools.cpp", "entry/driver.h", false},
      {"convert/a.cpp", "api/tools.h", false},
      {"tests/a.cpp", "convert/fields.h", true},
      {"settings/p3project.cpp", "entry/driver.h", false},
      {"settings/p3project.cpp", "convert/converter.h", false},
      {"load/a.cpp", "settings/p3project.h", true},
      {"tests/a.cpp", "harness/host/standin_host.h", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayInclude(*LayerOf(c.from), *LayerOf(c.to)), c.allowed) << c.from << " -> " << c.to;
  }
}

TEST(LayeringRulesTest, ReadsIncludeLines) {
  const struct {
    std::string_view line;
    bool found;
    bool angled;
    std::string_view target;
  } cases[] = {
      {"#include \"convert/fields.h\"", true, false, "convert/fields.h"},
      {"  #  include <windows.h>  // first", true, true, "windows.h"},
      {"#include<tlhelp32.h>", true, true, "tlhelp32.h"},
      {"// #include \"entry/driver.h\"", false, false, ""},
      {"#define include \"x.h\"", false, false, ""},
      {"#include \"\"", false, false, ""},
      {"#include \"unterminated.h", false, false, ""},
      {"", false, false, ""},
  };
  for (const auto& c : cases) {
    const std::optional<Include> include = ParseInclude(c.line);
    ASSERT_EQ(include.has_value(), c.found) << c.line;
    if (!include) continue;
    EXPECT_EQ(include->angled, c.angled) << c.line;
    EXPECT_EQ(include->target, c.target) << c.line;
  }
}

TEST(LayeringRulesTest, Win32HeadersOnlyInWindowsOnlyFiles) {
  const struct {
    std::string_view header;
    bool win32;
  } headers[] = {{"windows.h", true},  {"Windows.h", true},   {"winreg.h", true},
                 {"tlhelp32.h", true}, {"shellapi.h", true},  {"win.h", false},
                 {"string", false},    {"sys/stat.h", false}, {"dlfcn.h", false}};
  for (const auto& h : headers) EXPECT_EQ(IsWin32Header(h.header), h.win32) << h.header;

  const struct {
    std::string_view path;
    bool windowsOnly;
  } files[] = {{"platform/win32/platform_win32.cpp", true},
               {"harness/host/zebhost/module_library_win32.cpp", true},
               {"harness/javaw/javaw.cpp", true},
               {"tests/support/files.cpp", true},
               {"harness/tests/e2e/hold_app.cpp", true},
               {"platform/platform_common.cpp", false},
               {"entry/app.cpp", false},
               {"harness/host/file_utils.cpp", false},
               {"harness/host/win32ish.cpp", false}};
  for (const auto& f : files) EXPECT_EQ(IsWindowsOnlyFile(f.path), f.windowsOnly) << f.path;
}

TEST(LayeringTest, SourceTreeKeepsItsLayers) {
  const std::filesystem::path root = ZEB_SOURCE_DIR;
  const std::vector<std::string> files = SourceFiles(root);
  ASSERT_FALSE(files.empty()) << "no C++ files below " << root;
  std::vector<std::string> breaches;
  for (const std::string& file : files) {
    for (std::string& breach : Breaches(root, file)) breaches.push_back(std::move(breach));
  }
  std::ostringstream report;
  for (const std::string& breach : breaches) report << "\n  " << breach;
  EXPECT_TRUE(breaches.empty()) << breaches.size() << " layering breaches in " << files.size()
                                << " files:" << report.str();
}

}  // namespace
