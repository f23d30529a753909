// Byte scans for the conversion's hot loops, independent of the C runtime's
// memchr (slow in some runtimes): a portable word-at-a-time scan, and SSE2
// where the compiler offers it.
#pragma once

#include <cstddef>

namespace zeb {

// Position of the first line feed among the first `n` bytes of `text`, or n.
std::size_t FindLineFeed(const char* text, std::size_t n);

// Position of the first byte among the first `n` of `text` that is a line
// feed, a carriage return or a NUL, or n.
std::size_t FindLineEndOrUnusual(const char* text, std::size_t n);

// Position of the first byte equal to `c` among the first `n`, or n.
std::size_t FindByte(const char* text, std::size_t n, char c);

}  // namespace zeb
