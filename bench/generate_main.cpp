// zeb_generate_project: writes a benchmark project into a directory.
//   zeb_generate_project [--mode RUK|Quorl] [--network chain|realistic] [--activities N]
//                        [--accounts N] [--seed N] DIRECTORY
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/generate_project.h"

namespace {

// Returns the exit status, so a caller can write return Usage(). Status 2 means a bad command
// line, 1 a project that could not be written.
int Usage() {
  std::fprintf(stderr,
               "usage: zeb_generate_project [--mode RUK|Quorl] [--network chain|realistic] "
               "[--activities N] "
               "[--accounts N] [--seed N] DIRECTORY\n");
  return 2;
}

// Accepts the text when strtoull consumes it to the end: "12x" fails because end stops at the x,
// and an empty text because end stays at its start. On failure the value keeps its default.
bool ReadCount(const char* text, std::uint64_t* value) {
  char* end = nullptr;
  unsigned long long parsed = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') return false;
  *value = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zeb::bench::ProjectShape shape;
  std::string directory;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option given last has no value, so it matches none of the option branches, fails the
    // directory test for its dash and ends in Usage.
    bool hasValue = i + 1 < argc;
    if (arg == "--mode" && hasValue) {
      // The increment consumes the value, so the loop does not meet it again as an argument.
      std::string mode = argv[++i];
      if (mode == "RUK") {
        shape.mode = zeb::bench::ProjectMode::kRuk;
      } else if (mode == "Quorl") {
        shape.mode = zeb::bench::ProjectMode::kQuorl;
      } else {
        return Usage();
      }
    } else if (arg == "--network" && hasValue) {
      std::string network = argv[++i];
      if (network == "chain") {
        shape.network = zeb::bench::ProjectNetwork::kChain;
      } else if (network == "realistic") {
        shape.network = zeb::bench::ProjectNetwork::kRealistic;
      } else {
        return Usage();
      }
    } else if (arg == "--activities" && hasValue) {
      if (!ReadCount(argv[++i], &shape.activities)) return Usage();
    } else if (arg == "--accounts" && hasValue) {
      // Zero is refused because the generator takes remainders by the number of accounts.
      if (!ReadCount(argv[++i], &shape.accounts) || shape.accounts == 0) return Usage();
    } else if (arg == "--seed" && hasValue) {
      if (!ReadCount(argv[++i], &shape.seed)) return Usage();
    } else if (!arg.empty() && arg[0] != '-' && directory.empty()) {
      // Taken once, before or after the options; a second directory ends in Usage.
      directory = arg;
    } else {
      return Usage();
    }
  }
  if (directory.empty()) return Usage();
  zeb::bench::GeneratedProject project;
  std::string error;
  if (!zeb::bench::GenerateProject(shape, directory, &project, &error)) {
    std::fprintf(stderr, "zeb_generate_project: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %llu records, %llu bytes\n", project.interfaceFile.c_str(),
              static_cast<unsigned long long>(project.records),
              static_cast<unsigned long long>(project.interfaceBytes));
  return 0;
}
