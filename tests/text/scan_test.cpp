#include "text/scan.h"

#include <gtest/gtest.h>

#include <string>

namespace zeb {
namespace {

// Every length up to a few vector widths, every position of the byte
// sought and every alignment of the text: the scans agree with a plain
// loop.
TEST(ScanTest, AgreesWithAPlainLoopAtEveryPositionAndAlignment) {
  const char kSought[] = {'\n', '\r', '\0', '*'};
  std::string buffer(128, 'a');
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t n = 0; n <= 70; ++n) {
      for (std::size_t at = 0; at <= n; ++at) {
        for (char sought : kSought) {
          std::string text = buffer;
          // A byte just past the end must not be found.
          if (offset + n < text.size()) text[offset + n] = sought;
          if (at < n) text[offset + at] = sought;
          const char* start = text.data() + offset;
          EXPECT_EQ(FindByte(start, n, sought), at) << offset << " " << n << " " << at;
          const std::size_t feed = FindLineFeed(start, n);
          EXPECT_EQ(feed, sought == '\n' ? at : n);
          const std::size_t unusual = FindLineEndOrUnusual(start, n);
          EXPECT_EQ(unusual, sought == '*' ? n : at);
        }
      }
    }
  }
}

TEST(ScanTest, HighBytesAreNotMistakenForTheSought) {
  std::string text(40, '\x8A');  // 0x8A: the line feed with its high bit set
  text += '\x8D';
  text += '\x80';
  EXPECT_EQ(FindLineEndOrUnusual(text.data(), text.size()), text.size());
  EXPECT_EQ(FindByte(text.data(), text.size(), '\n'), text.size());
}

// Every length across the sizes of its moves, at every alignment: the
// bytes are copied and not one byte around them is touched.
TEST(ScanTest, CopyShortCopiesExactlyTheBytes) {
  std::string source(80, ' ');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 26);
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t n = 0; n <= 48; ++n) {
      std::string target(64, '.');
      CopyShort(target.data() + offset, source.data() + offset, n);
      const std::string expected =
          std::string(offset, '.') + source.substr(offset, n) + std::string(64 - offset - n, '.');
      EXPECT_EQ(target, expected) << offset << " " << n;
    }
  }
}

}  // namespace
}  // namespace zeb
