// zeb_floor: the I/O floor of a conversion as a program of its own, for
// timing beside "zebhost convert" (under Wine, where the benchmark program
// does not run): reads every INPUT once in blocks, then removes OUTPUT and
// writes BYTES bytes to it in blocks, all through stdio.
//   zeb_floor BYTES OUTPUT INPUT...
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zeb_floor BYTES OUTPUT INPUT...\n");
    return 2;
  }
  const unsigned long long bytes = std::strtoull(argv[1], nullptr, 10);
  constexpr std::size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block(new char[kBlock]());
  unsigned long long checksum = 0;
  for (int i = 3; i < argc; ++i) {
    std::FILE* in = std::fopen(argv[i], "rb");
    if (in == nullptr) continue;
    std::size_t got = 0;
    while ((got = std::fread(block.get(), 1, kBlock, in)) > 0) {
      checksum += static_cast<unsigned char>(block[got - 1]);
    }
    std::fclose(in);
  }
  std::remove(argv[2]);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  for (unsigned long long left = bytes; left > 0;) {
    const std::size_t n = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
    if (std::fwrite(block.get(), 1, n, out) != n) return 1;
    left -= n;
  }
  if (std::fclose(out) != 0) return 1;
  return checksum == 0xFFFFFFFFFFFFFFFFull ? 3 : 0;
}
