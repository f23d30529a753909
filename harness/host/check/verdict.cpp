// The verdict lines of the zebhost commands.
#include "harness/host/check/verdict.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "api/tools.h"
#include "contract/network_files.h"
#include "host/host.h"
#include "platform/platform.h"
#include "text/scan.h"

namespace zebhost::check {
namespace {

// The network files in the order the converter creates them; the last two
// only with costs.
using zeb::network_files::kNames;
// Used as the length of the leading part of kNames, so the names that depend on costs must stay at
// the end of that array.
constexpr std::size_t kFilesWithoutCosts = zeb::network_files::kCountWithoutCosts;

std::string Join(const std::string& directory, const std::string& name) {
  return zeb::platform::JoinPath(directory, name);
}

bool IsDirectory(const std::string& path) {
  // The overload with an error code makes an unreadable or missing path false instead of throwing,
  // here and in IsFile.
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The item of a configuration: nullopt when the configuration is not
// usable, "" in `present` false when the item is missing.
struct ConfigItem {
  // `usable` tells a missing configuration from a missing item, which SilentFailureReasons words
  // differently. `value` has a meaning only when `present` is true.
  bool usable = false;
  bool present = false;
  std::string value;
};
ConfigItem ReadConfigItem(CzoProject* project, int number, const char* item) {
  ConfigItem result;
  CzoProjectConfig config(project, number, nullptr, 0);
  if (config.IsValid() == 0) return result;
  result.usable = true;
  CzoSlot slot(nullptr, 0);
  if (config.GetValue(item, slot) != 0 && slot.IsValid() != 0) {
    result.present = true;
    // The text is copied into the result because the slot that holds it is destroyed on return.
    result.value = slot.Text();
  }
  return result;
}

// The line feeds among `n` bytes, eight at a time.
std::size_t CountLineFeeds(const char* text, std::size_t n) {
  std::size_t count = 0;
  std::size_t at = 0;
  // The bound keeps each eight-byte load within the `n` bytes; up to seven bytes are left for the
  // loop below.
  for (; at + 8 <= n; at += 8) {
    // The exclusive or turns each line feed into a zero byte and leaves other bytes nonzero. The
    // count relies on ZeroBytes setting exactly one bit for each zero byte: the eight bytes
    // "a\nb\ncdef" must give two bits and so add 2.
    const std::uint64_t feeds = zeb::ZeroBytes(zeb::LoadWord(text + at) ^ (zeb::kEveryByte * '\n'));
    count += static_cast<std::size_t>(std::popcount(feeds));
  }
  for (; at < n; ++at) count += text[at] == '\n';
  return count;
}

}  // namespace

std::string NetworkFilePath(const zeb::P3Project& settings, const std::string& name) {
  return Join(settings.networkDir, name);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

long CountFileLines(const std::string& path) {
  // Binary mode hands over the bytes as they are, without line end translation, so the count is
  // the same on every system.
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  long lines = 0;
  // Starting as a line feed makes an empty file count 0 lines, since no unfinished last line is
  // then seen.
  char last = '\n';
  std::vector<char> buffer(1 << 20);
  // The last block is usually shorter than the buffer and makes read() fail, so gcount() decides
  // whether there are still bytes to count. It also guarantees that `got` is at least 1 where the
  // last byte is taken.
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    lines += static_cast<long>(CountLineFeeds(buffer.data(), got));
    last = buffer[got - 1];
  }
  // Text after the last line feed is a line too: "a\nb" has one line feed and gives 2.
  if (last != '\n') ++lines;
  return lines;
}

std::vector<std::string> NetworkFileLines(const zeb::P3Project& settings) {
  std::vector<std::string> lines;
  const std::size_t files = settings.costsEnabled != 0 ? std::size(kNames) : kFilesWithoutCosts;
  for (std::size_t i = 0; i < files; ++i) {
    const long count = CountFileLines(Join(settings.networkDir, std::string(kNames[i])));
    // CountFileLines gives -1 for a file it cannot open, which is reported as missing; an empty
    // file is "0 lines".
    lines.push_back(std::string(kNames[i]) + ": " +
                    (count < 0 ? std::string("missing")
                               : std::to_string(count) + (count == 1 ? " line" : " lines")));
  }
  lines.push_back(std::string("in ") + settings.networkDir);
  return lines;
}

// The checks run in order of dependence. A settings error or an unusable network directory ends
// the search at once, as later findings would only follow from it. The data directory and the
// interface file are independent of each other, so both can be reported together.
std::vector<std::string> SilentFailureReasons(CzoProject* project, const zeb::P3Project& settings) {
  std::vector<std::string> reasons;
  if (!settings.settingsError.empty()) {
    reasons.push_back(settings.settingsError);
    return reasons;
  }
  // This name in place of a directory marks the module's fallback. The host is asked again below
  // only to tell which of two causes led to it.
  if (std::string(settings.networkDir) == "UNTITLED.ZEB") {
    char directory[kHostBufferSize] = {};
    // The test for a null project comes first because the names may be read from it. In Quorl mode
    // the settings' own project and scenario names are asked for, otherwise those of the project.
    const bool known =
        project != nullptr &&
        zoGetProjectDir(settings.IsQuorl() ? settings.hostProjectName : project->GetProjectName(),
                        settings.IsQuorl() ? settings.scenarioName : project->GetScenarioName(),
                        directory, sizeof directory) != 0;
    if (!known) {
      reasons.push_back(
          "the host gives no directory for the project ([Project] Directory is missing): the "
          "module used UNTITLED.ZEB, which cannot hold the network files");
    } else {
      reasons.push_back(std::string("the project directory ") + directory +
                        " does not exist: the module used UNTITLED.ZEB, which cannot hold the "
                        "network files");
    }
    return reasons;
  }
  if (!IsDirectory(settings.networkDir)) {
    reasons.push_back(std::string("the project directory ") + settings.networkDir +
                      " does not exist");
    return reasons;
  }
  char dataDir[kHostBufferSize] = {};
  // There is no return here, so a missing interface file is still looked for afterwards.
  if (CzoAppFiles::GetGAVDir(dataDir) == 0) {
    reasons.push_back(
        "the host gives no data directory ([Host] DataDir is missing): the module stops without "
        "a message");
  }
  const std::string interfaceFile = settings.interfaceFile;
  if (!IsFile(interfaceFile)) {
    std::string source;
    const std::string name = FileNameOf(interfaceFile);
    if (settings.IsQuorl()) {
      source = "the Quorl mode reads the interface file SPANNET of the project directory";
    } else {
      // The configuration is read only to explain where the file name came from; whether the file
      // exists was settled from the settings' path.
      const ConfigItem item = ReadConfigItem(project, 2227, "Primavera Project Name");
      if (!item.usable) {
        source = "there is no [Config 2227]: the module used " + name;
      } else if (!item.present) {
        source = "[Config 2227] \"Primavera Project Name\" is missing: the module used " + name;
      } else {
        source = "[Config 2227] \"Primavera Project Name\" is \"" + item.value +
                 "\": the module used " + name;
      }
    }
    reasons.push_back(source + ", and " + interfaceFile + " does not exist");
  }
  return reasons;
}

}  // namespace zebhost::check
