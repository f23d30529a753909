// Byte scans for the conversion's hot loops, independent of the C runtime's
// memchr (slow in some runtimes): a portable word-at-a-time scan, and SSE2
// where the compiler offers it. The search for a line's end is inline, as
// the text reader runs it once per line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeb {

// Position of the first line feed among the first `n` bytes of `text`, or n.
std::size_t FindLineFeed(const char* text, std::size_t n);

// Position of the first byte among the first `n` of `text` that is a line
// feed, a carriage return or a NUL, or n.
inline std::size_t FindLineEndOrUnusual(const char* text, std::size_t n);

// Position of the first byte equal to `c` among the first `n`, or n.
std::size_t FindByte(const char* text, std::size_t n, char c);

// Word-at-a-time helpers for scans of our own.

// A word of eight bytes of 1: times a byte value, that byte in every place.
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

// The eight bytes at `text` as one word, in the machine's byte order.
inline std::uint64_t LoadWord(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  return word;
}

// The high bit of every byte of `word` that is zero, and of no other (exact:
// no borrow reaches a neighbour). `ZeroBytes(word ^ kEveryByte * c)` marks
// the bytes equal to c.
inline std::uint64_t ZeroBytes(std::uint64_t word) {
  const std::uint64_t low7 = kEveryByte * 0x7F;
  return ~(((word & low7) + low7) | word | low7);
}

// Copies `n` bytes with a few fixed-size moves (the last one overlapping
// the one before it where `n` is not a whole number of them) instead of the
// C runtime's copy, for the short fields of the hot loops.
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    std::size_t at = 0;
    for (; at + 16 <= n; at += 16) std::memcpy(to + at, from + at, 16);
    if (at < n) std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

namespace scan_detail {

// Position of the first byte of `text` (n bytes) that `marks` flags: `marks`
// gives, for a word, the high bit of each flagged byte; `test` for a single
// byte.
template <typename WordMarks, typename ByteTest>
std::size_t FindFirst(const char* text, std::size_t n, WordMarks marks, ByteTest test) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      const std::uint64_t found = marks(LoadWord(text + i));
      if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  for (; i < n; ++i) {
    if (test(text[i])) return i;
  }
  return n;
}

#if defined(__SSE2__)
// Sixteen bytes at a time; `marks` gives the 16-bit mask of flagged bytes.
template <typename VectorMarks, typename ByteTest>
std::size_t FindFirstVector(const char* text, std::size_t n, VectorMarks marks, ByteTest test) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const unsigned mask = static_cast<unsigned>(marks(block));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  for (; i < n; ++i) {
    if (test(text[i])) return i;
  }
  return n;
}
#endif

}  // namespace scan_detail

inline std::size_t FindLineEndOrUnusual(const char* text, std::size_t n) {
  using namespace scan_detail;
  const auto test = [](char x) { return x == '\n' || x == '\r' || x == '\0'; };
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i ret = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  return FindFirstVector(
      text, n,
      [&](__m128i block) {
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, feed), _mm_cmpeq_epi8(block, ret)),
                         _mm_cmpeq_epi8(block, nul));
        return _mm_movemask_epi8(hits);
      },
      test);
#else
  return FindFirst(
      text, n,
      [](std::uint64_t word) {
        return ZeroBytes(word) | ZeroBytes(word ^ (kEveryByte * '\n')) |
               ZeroBytes(word ^ (kEveryByte * '\r'));
      },
      test);
#endif
}

}  // namespace zeb
