#include "text/scan.h"

namespace zeb {

std::size_t FindByte(const char* text, std::size_t n, char c) {
  using namespace scan_detail;
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(c);
  return FindFirstVector(
      text, n, [&](__m128i block) { return _mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)); },
      [c](char x) { return x == c; });
#else
  const std::uint64_t pattern = kEveryByte * static_cast<unsigned char>(c);
  return FindFirst(
      text, n, [&](std::uint64_t word) { return ZeroBytes(word ^ pattern); },
      [c](char x) { return x == c; });
#endif
}

std::size_t FindLineFeed(const char* text, std::size_t n) { return FindByte(text, n, '\n'); }

}  // namespace zeb
