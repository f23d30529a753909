// The text file layer alone on the largest generated RUK interface file:
// reading it in the converter's pieces, and writing its lines back through
// a text writer, beside fread/fwrite of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/generate_project.h"
#include "convert/fields.h"
#include "convert/textio.h"

// Where generated projects are kept (bench_convert.cpp).
std::string BenchDataRoot();

namespace {

namespace fs = std::filesystem;

// A generated RUK project of 100,000 activities of its own.
const zeb::bench::GeneratedProject& TextProject() {
  // The lambda runs once, on the first call, so the benchmarks share one project per process. It
  // is written anew in each run, with no check for files left from an earlier one.
  static zeb::bench::GeneratedProject project = [] {
    fs::path directory = fs::path(BenchDataRoot()) / "textio-100000";
    zeb::bench::ProjectShape shape;
    shape.activities = 100000;
    zeb::bench::GeneratedProject generated;
    std::string error;
    if (!zeb::bench::GenerateProject(shape, directory.string(), &generated, &error)) {
      std::fprintf(stderr, "bench: %s\n", error.c_str());
      std::exit(1);
    }
    return generated;
  }();
  return project;
}

// The amounts passed are those of one iteration: kIsIterationInvariantRate multiplies them by the
// iterations and divides by the time. A 20,000,000-byte file read 10 times in 2 s shows as 100
// MB/s.
void SetCounters(benchmark::State& state, const zeb::bench::GeneratedProject& project) {
  using benchmark::Counter;
  state.counters["records/s"] =
      Counter(static_cast<double>(project.records), Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = Counter(static_cast<double>(project.interfaceBytes) / 1e6,
                                   Counter::kIsIterationInvariantRate);
}

// Reading in the converter's pieces; with the argument 0, every block is
// read on this thread instead of ahead on the reader's own.
void BM_TextRead(benchmark::State& state) {
  const auto& project = TextProject();
  for (auto _ : state) {
    zeb::LineReader reader;
    reader.SetBlocks(zeb::LineReader::kDefaultBlockSize, state.range(0) != 0);
    if (!reader.Open(project.interfaceFile)) {
      state.SkipWithError("cannot open the interface file");
      return;
    }
    std::string_view piece;
    std::size_t total = 0;
    while (reader.ReadPiece(179, &piece)) total += zeb::TrimTrailing(piece).size();
    benchmark::DoNotOptimize(total);
  }
  SetCounters(state, project);
}
BENCHMARK(BM_TextRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextReadWrite(benchmark::State& state) {
  const auto& project = TextProject();
  // The output lies beside the generated input and is removed only after the last iteration, so
  // later iterations create it over an existing file.
  const std::string outPath = project.networkDir + "/textio.out";
  for (auto _ : state) {
    zeb::LineReader reader;
    zeb::TextWriter writer;
    if (!reader.Open(project.interfaceFile) || !writer.Create(outPath)) {
      state.SkipWithError("cannot open the files");
      return;
    }
    std::string_view piece;
    while (reader.ReadPiece(179, &piece)) writer.WriteLine(zeb::TrimTrailing(piece));
    (void)writer.Close();
  }
  std::remove(outPath.c_str());
  SetCounters(state, project);
}
BENCHMARK(BM_TextReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StdioReadWrite(benchmark::State& state) {
  const auto& project = TextProject();
  const std::string outPath = project.networkDir + "/stdio.out";
  constexpr std::size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (auto _ : state) {
    std::FILE* in = std::fopen(project.interfaceFile.c_str(), "rb");
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    std::size_t got = 0;
    // Each write passes on exactly what was read: 150,000 bytes go as 65,536, 65,536 and 18,928.
    while ((got = std::fread(block.get(), 1, kBlock, in)) > 0)
      std::fwrite(block.get(), 1, got, out);
    std::fclose(in);
    std::fclose(out);
  }
  std::remove(outPath.c_str());
  SetCounters(state, project);
}
BENCHMARK(BM_StdioReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The field parsers on every activity record of the file, held in memory.
void BM_ParseActivityRecords(benchmark::State& state) {
  const auto& project = TextProject();
  // Collected before the timed loop, so file reading stays out of the figure.
  std::vector<std::string> records;
  {
    zeb::LineReader reader;
    (void)reader.Open(project.interfaceFile);
    std::string_view piece;
    while (reader.ReadPiece(179, &piece)) {
      // The strings are copies, so they outlive the reader and its piece. The section heading
      // starts with G too, so 100,000 activities give 100,001 entries.
      if (!piece.empty() && piece[0] == 'G') records.emplace_back(zeb::TrimTrailing(piece));
    }
  }
  // One object serves every record, with Reset before each parse, so the figure includes the reset
  // but not a construction per record.
  zeb::ActivityFields fields;
  for (auto _ : state) {
    for (const std::string& record : records) {
      fields.Reset();
      zeb::ParseActivityRecord(record, &fields);
      benchmark::DoNotOptimize(fields);
    }
  }
  // Counts only the records parsed here, not project.records, which spans the whole file.
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseActivityRecords)->Unit(benchmark::kMillisecond);

}  // namespace
