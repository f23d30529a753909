// Conversion benchmarks: whole conversions of generated projects (RUK with
// costs, Quorl) of 10,000, 100,000 and 1,000,000 activities, each beside
// its floor, plain buffered I/O moving the same bytes: reading the same
// input once and writing as many bytes as the conversion wrote.
//
// Counters: records/s and MB/s (interface file records and bytes per
// second), out_MB (bytes written), and for conversions peak_MB and base_MB,
// the peak resident memory of a fresh process that converts the project once
// and of one that only loads it.
//
// Generated projects are kept in ZEB_BENCH_DATA (default: bench-data beside
// this program) and reused. ZEB_BENCH_SIZES ("10000,100000") limits sizes.
//
// Run with "--zeb-peak MODE N REPORT [--no-convert]" the program converts
// one project once and exits (used for the peak memory counters).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/generate_project.h"
#include "contract/network_files.h"
#include "convert/converter.h"
#include "convert/textio.h"
#include "harness/host/standin_host.h"
#include "platform/platform.h"
#include "settings/p3project.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zeb::bench::GeneratedProject;
using zeb::bench::ProjectMode;

// Bumped whenever the generator's output changes, so old data is rewritten.
constexpr int kDataVersion = 2;

std::string g_self;  // this program's path

}  // namespace

std::string BenchDataRoot() {
  if (const char* root = std::getenv("ZEB_BENCH_DATA"); root != nullptr && *root != '\0') {
    return root;
  }
  return (fs::path(g_self).parent_path() / "bench-data").string();
}

namespace {

std::string CaseDirectory(ProjectMode mode, std::uint64_t activities) {
  return (fs::path(BenchDataRoot()) /
          (std::string(zeb::bench::ModeKeyword(mode)) + "-" + std::to_string(activities)))
      .string();
}

// The project of one case, generated on first use and kept on disk.
const GeneratedProject& Project(ProjectMode mode, std::uint64_t activities) {
  static std::map<std::pair<int, std::uint64_t>, GeneratedProject> projects;
  auto key = std::make_pair(static_cast<int>(mode), activities);
  auto found = projects.find(key);
  if (found != projects.end()) return found->second;

  std::string directory = CaseDirectory(mode, activities);
  fs::path stamp = fs::path(directory) / "generated.txt";
  GeneratedProject project;
  zeb::bench::ProjectShape shape;
  shape.mode = mode;
  shape.activities = activities;
  bool fresh = false;
  {
    std::ifstream in(stamp);
    int version = 0;
    if (in >> version >> project.records >> project.interfaceBytes >> project.dataBytes &&
        version == kDataVersion) {
      fresh = true;
    }
  }
  if (fresh) {
    fs::path root = fs::absolute(directory);
    project.projectFile = (root / "project.ini").string();
    project.networkDir = (root / "net").string();
    project.dataDir = (root / "data").string();
    project.interfaceFile =
        (root / "net" / (mode == ProjectMode::kRuk ? "BENCH.NET" : "SPANNET")).string();
  } else {
    std::string error;
    if (!zeb::bench::GenerateProject(shape, directory, &project, &error)) {
      std::fprintf(stderr, "bench: %s\n", error.c_str());
      std::exit(1);
    }
    std::ofstream out(stamp);
    out << kDataVersion << ' ' << project.records << ' ' << project.interfaceBytes << ' '
        << project.dataBytes << '\n';
  }
  return projects.emplace(key, std::move(project)).first->second;
}

void LoadProject(const GeneratedProject& project) {
  char error[512] = "";
  zebhost_Reset();
  if (zebhost_LoadProjectFile(project.projectFile.c_str(), error, sizeof error) == 0) {
    std::fprintf(stderr, "bench: %s: %s\n", project.projectFile.c_str(), error);
    std::exit(1);
  }
}

// One whole conversion of the loaded project; false when it failed. What it
// reports is added to `report` when given.
bool ConvertOnce(ProjectMode mode, const zeb::ConversionOptions& options = {},
                 zeb::ConversionReport* report = nullptr) {
  int costs = mode == ProjectMode::kRuk ? 1 : 0;
  zeb::P3Project settings(zebhost_Project(), zeb::bench::ModeKeyword(mode), costs);
  zeb::ConversionReport ignored;
  return zeb::ConvertInterfaceFile(settings, options, report != nullptr ? *report : ignored) != 0;
}

// The bytes of the network files of the last conversion.
std::uint64_t OutputBytes(const GeneratedProject& project) {
  std::uint64_t total = 0;
  for (std::string_view name : zeb::network_files::kNames) {
    std::error_code ec;
    auto size = fs::file_size(fs::path(project.networkDir) / name, ec);
    if (!ec) total += size;
  }
  return total;
}

// This process's peak resident memory (VmHWM) in KiB; 0 when unknown.
long PeakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Peak resident memory (MB) of a fresh run of this program with `args`
// (the child writes its own VmHWM to the file named after them; the
// parent's memory does not count, unlike a child's ru_maxrss).
double ChildPeakMegabytes(std::vector<std::string> args) {
  const std::string report =
      (fs::path(BenchDataRoot()) / ("peak-" + std::to_string(getpid()) + ".txt")).string();
  args.insert(args.begin() + 3, report);
  std::vector<char*> argv;
  argv.push_back(g_self.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Messages of the child (there should be none) go nowhere.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  long kilobytes = -1;
  {
    std::ifstream in(report);
    in >> kilobytes;
  }
  std::remove(report.c_str());
  return kilobytes < 0 ? -1 : static_cast<double>(kilobytes) / 1024.0;
}

void SetRateCounters(benchmark::State& state, const GeneratedProject& project,
                     std::uint64_t outputBytes) {
  using benchmark::Counter;
  state.counters["records/s"] =
      Counter(static_cast<double>(project.records), Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = Counter(static_cast<double>(project.interfaceBytes) / 1e6,
                                   Counter::kIsIterationInvariantRate);
  state.counters["records"] = Counter(static_cast<double>(project.records));
  state.counters["out_MB"] = Counter(static_cast<double>(outputBytes) / 1e6);
}

// The conversion with the network files written and the interface file read
// on the caller's thread.
void BM_ConvertSingle(benchmark::State& state, ProjectMode mode) {
  const std::uint64_t activities = static_cast<std::uint64_t>(state.range(0));
  const GeneratedProject& project = Project(mode, activities);
  LoadProject(project);
  zeb::ConversionOptions options;
  options.backgroundWrites = false;
  options.readAhead = false;
  for (auto _ : state) {
    if (!ConvertOnce(mode, options)) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  SetRateCounters(state, project, OutputBytes(project));
}

void BM_Convert(benchmark::State& state, ProjectMode mode) {
  const std::uint64_t activities = static_cast<std::uint64_t>(state.range(0));
  const GeneratedProject& project = Project(mode, activities);
  LoadProject(project);
  zeb::ConversionReport recorder;
  for (auto _ : state) {
    if (!ConvertOnce(mode, {}, &recorder)) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  if (!recorder.messages().empty()) {
    // A generated project should show none; name the first one.
    state.SetLabel(std::to_string(recorder.messages().size()) +
                   " messages, first: " + recorder.messages().front().text);
  }
  SetRateCounters(state, project, OutputBytes(project));
  std::string modeText = zeb::bench::ModeKeyword(mode);
  std::string count = std::to_string(activities);
  state.counters["peak_MB"] = ChildPeakMegabytes({"--zeb-peak", modeText, count});
  state.counters["base_MB"] = ChildPeakMegabytes({"--zeb-peak", modeText, count, "--no-convert"});
}

// Reads the input files once and writes `outputBytes` bytes, both through
// stdio in blocks.
void BM_Floor(benchmark::State& state, ProjectMode mode) {
  const std::uint64_t activities = static_cast<std::uint64_t>(state.range(0));
  const GeneratedProject& project = Project(mode, activities);
  // The conversion's output size: convert once, outside the timing.
  LoadProject(project);
  std::uint64_t outputBytes = 0;
  {
    if (!ConvertOnce(mode)) {
      state.SkipWithError("the conversion failed");
      return;
    }
    outputBytes = OutputBytes(project);
  }
  std::vector<std::string> inputs = {project.interfaceFile};
  for (const char* name : {"ZOCODES.STD", "ZOCODES2.STD", "ENGACCTS.STD"}) {
    inputs.push_back((fs::path(project.dataDir) / name).string());
  }
  inputs.push_back((fs::path(project.networkDir) / "sch0000.tmp").string());
  const std::string outPath = (fs::path(project.networkDir) / "floor.out").string();
  constexpr std::size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (auto _ : state) {
    std::uint64_t checksum = 0;
    for (const std::string& path : inputs) {
      std::FILE* in = std::fopen(path.c_str(), "rb");
      if (in == nullptr) continue;
      std::size_t got = 0;
      while ((got = std::fread(block.get(), 1, kBlock, in)) > 0) checksum += block[got - 1];
      std::fclose(in);
    }
    benchmark::DoNotOptimize(checksum);
    std::remove(outPath.c_str());
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    for (std::uint64_t left = outputBytes; left > 0;) {
      std::size_t n = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
      std::fwrite(block.get(), 1, n, out);
      left -= n;
    }
    std::fclose(out);
  }
  std::remove(outPath.c_str());
  SetRateCounters(state, project, outputBytes);
}

std::vector<std::int64_t> Sizes() {
  std::vector<std::int64_t> sizes;
  const char* text = std::getenv("ZEB_BENCH_SIZES");
  if (text != nullptr && *text != '\0') {
    for (const char* p = text; *p != '\0';) {
      char* end = nullptr;
      long long n = std::strtoll(p, &end, 10);
      if (end == p) break;
      if (n > 0) sizes.push_back(n);
      p = *end == ',' ? end + 1 : end;
    }
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  return sizes;
}

void RegisterCases() {
  for (ProjectMode mode : {ProjectMode::kRuk, ProjectMode::kQuorl}) {
    std::string name = zeb::bench::ModeKeyword(mode);
    for (std::int64_t n : Sizes()) {
      // Big cases take seconds per conversion: a few iterations suffice.
      int iterations = n >= 1000000 ? 3 : n >= 100000 ? 10 : 0;
      for (int kind = 0; kind < 3; ++kind) {
        static constexpr const char* kNames[] = {"BM_Convert/", "BM_ConvertSingle/", "BM_Floor/"};
        static constexpr void (*kRuns[])(benchmark::State&, ProjectMode) = {
            BM_Convert, BM_ConvertSingle, BM_Floor};
        auto* b = benchmark::RegisterBenchmark((kNames[kind] + name).c_str(), kRuns[kind], mode);
        b->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (iterations > 0) b->Iterations(iterations);
      }
    }
  }
}

// "--zeb-peak MODE N REPORT [--no-convert]": load (and convert) one
// project, then write the peak resident memory in KiB to REPORT.
int PeakRun(int argc, char** argv) {
  if (argc < 5) return 2;
  ProjectMode mode = std::strcmp(argv[2], "RUK") == 0 ? ProjectMode::kRuk : ProjectMode::kQuorl;
  std::uint64_t activities = std::strtoull(argv[3], nullptr, 10);
  bool convert = !(argc > 5 && std::strcmp(argv[5], "--no-convert") == 0);
  const GeneratedProject& project = Project(mode, activities);
  LoadProject(project);
  if (convert && !ConvertOnce(mode)) return 1;
  std::ofstream out(argv[4]);
  out << PeakResidentKilobytes() << '\n';
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  g_self = fs::canonical("/proc/self/exe", ec).string();
  if (ec) g_self = argv[0];
  // The benchmarks do not depend on the real date.
  zeb::platform::SetFixedDateForTesting(zeb::platform::LocalDate{15, 6, 2024});
  if (argc > 1 && std::strcmp(argv[1], "--zeb-peak") == 0) return PeakRun(argc, argv);
  RegisterCases();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
