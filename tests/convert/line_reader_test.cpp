// The text reader across its blocks: pieces that straddle two or more
// blocks, line ends and NUL bytes at a boundary, the file's end at one, with
// and without the helper thread that reads ahead, and a reader closed or
// moved halfway.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/textio.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

using testing::TempDirectory;

// What a read gave: the piece, and whether it met the file's end.
struct Read {
  std::string piece;
  bool atEnd;
  bool operator==(const Read&) const = default;
};

// The reads a text stream gives for `bytes` with a piece limit of
// `maxChars` (at most 65535): a carriage return directly before a line feed
// is dropped, any other one reads as a blank; a piece ends after a line feed
// or at the limit, and meets the end when the file ends it first.
std::vector<Read> ModelReads(std::string_view bytes, std::size_t maxChars) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i] == '\r' ? ' ' : bytes[i];
  }
  std::vector<Read> reads;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && end - pos < maxChars) {
      if (text[end++] == '\n') break;
    }
    const bool cut = text[end - 1] == '\n' || end - pos == maxChars;
    reads.push_back({text.substr(pos, end - pos), !cut});
    pos = end;
  }
  return reads;
}

// Every read of the file at `path` until the reader gives nothing, or until
// a read meets the end (as the conversion stops).
std::vector<Read> ReaderReads(LineReader& reader, const std::string& path, std::size_t maxChars) {
  std::vector<Read> reads;
  EXPECT_TRUE(reader.Open(path));
  std::string_view piece;
  while (reader.ReadPiece(maxChars, &piece)) {
    reads.push_back({std::string(piece), reader.at_end()});
    // A plain piece holds no NUL.
    if (reader.piece_plain()) {
      EXPECT_EQ(piece.find('\0'), std::string_view::npos);
    }
    if (reader.at_end()) break;
  }
  std::string_view after;
  EXPECT_FALSE(reader.ReadPiece(maxChars, &after));
  EXPECT_TRUE(reader.at_end());
  return reads;
}

std::string Repeat(std::string_view part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// Files whose line ends, carriage returns and NUL bytes fall at, before and
// after block boundaries of the block sizes below.
std::vector<std::string> BoundaryFiles() {
  std::vector<std::string> files = {
      "",
      "A",
      "ABCDEF\r\nGH\n",                   // carriage return ends block 7, line feed starts the next
      "ABCDEFG\r\nHIJKLM\r\n",            // the pair right after a boundary; the file ends at one
      "ABCDEF\rGHIJKL\r",                 // lone carriage returns at boundaries, one at the end
      std::string("ABCDEF\0GH\0\n", 11),  // NUL bytes at a boundary
      std::string("\0\0\0\0\0\0\0\n\0", 9),
      "ABCDEFGHIJKLMN",  // no line end, the file's end at a boundary
      "\n\n\r\n\r\r\n\n\r",
      Repeat("ABCDEFGHIJ\r\n", 40),  // the usual lines, across every boundary
      Repeat("ABC\n", 100) + "DEF",
      Repeat("X", 300) + "\r\n" + Repeat("Y", 180) + "\n",  // longer than the pieces
  };
  // Every mixture of four bytes in a short file, drawn evenly.
  const char kBytes[] = {'A', '\n', '\r', '\0'};
  for (unsigned seed = 0; seed < 48; ++seed) {
    std::string file;
    unsigned state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < 20 + seed; ++i) {
      state = state * 1103515245u + 12345u;
      file += kBytes[(state >> 16) % 4];
    }
    files.push_back(file);
  }
  return files;
}

TEST(LineReaderBlocksTest, PiecesAreTheSameForEveryBlockSize) {
  TempDirectory folder;
  const std::vector<std::string> files = BoundaryFiles();
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string path = folder.WriteFile("in" + std::to_string(f) + ".txt", files[f]);
    for (std::size_t maxChars : {1, 2, 5, 7, 8, 179}) {
      const std::vector<Read> expected = ModelReads(files[f], maxChars);
      for (std::size_t blockSize : {1, 2, 3, 7, 64, 1 << 20}) {
        for (bool readAhead : {true, false}) {
          LineReader reader;
          reader.SetBlocks(blockSize, readAhead);
          EXPECT_EQ(ReaderReads(reader, path, maxChars), expected)
              << "file " << f << ", limit " << maxChars << ", block " << blockSize
              << (readAhead ? ", read ahead" : ", on the calling thread");
        }
      }
    }
  }
}

// A line longer than the largest piece, across many blocks: pieces of 65535
// characters whatever larger limit is asked for.
TEST(LineReaderBlocksTest, LongLineAcrossManyBlocks) {
  TempDirectory folder;
  const std::string line = Repeat("0123456789", 7000) + "\r\n";
  const std::string path = folder.WriteFile("long.txt", line + "END");
  const std::vector<Read> expected = ModelReads(line + "END", 65535);
  ASSERT_EQ(expected.size(), 3u);
  for (std::size_t maxChars : {65535, 65536, 1000000}) {
    LineReader reader;
    reader.SetBlocks(4096, true);
    EXPECT_EQ(ReaderReads(reader, path, maxChars), expected) << maxChars;
  }
}

// Closing halfway stops the reading ahead; the same reader then reads
// another file, and the first again, from their starts.
TEST(LineReaderBlocksTest, CloseHalfwayAndReopen) {
  TempDirectory folder;
  const std::string first = Repeat("FIRST LINE\r\n", 500);
  const std::string second = Repeat("SECOND\n", 300);
  const std::string firstPath = folder.WriteFile("first.txt", first);
  const std::string secondPath = folder.WriteFile("second.txt", second);
  LineReader reader;
  reader.SetBlocks(64, true);
  std::string_view piece;
  ASSERT_TRUE(reader.Open(firstPath));
  ASSERT_TRUE(reader.ReadPiece(179, &piece));
  EXPECT_EQ(piece, "FIRST LINE\n");
  reader.Close();
  EXPECT_FALSE(reader.is_open());
  EXPECT_FALSE(reader.ReadPiece(179, &piece));

  // Open on an open reader closes the file it had.
  ASSERT_TRUE(reader.Open(firstPath));
  ASSERT_TRUE(reader.ReadPiece(179, &piece));
  EXPECT_EQ(ReaderReads(reader, secondPath, 179), ModelReads(second, 179));
  EXPECT_EQ(ReaderReads(reader, firstPath, 179), ModelReads(first, 179));

  // A reader dropped halfway joins its thread (the sanitizers see a leak).
  LineReader dropped;
  dropped.SetBlocks(7, true);
  ASSERT_TRUE(dropped.Open(firstPath));
  ASSERT_TRUE(dropped.ReadPiece(3, &piece));
}

// A moved reader goes on where it was; the one it left reads nothing.
TEST(LineReaderBlocksTest, MovedHalfway) {
  TempDirectory folder;
  const std::string bytes = Repeat("ABCDEFGHIJ\r\n", 50);
  const std::string path = folder.WriteFile("in.txt", bytes);
  LineReader reader;
  reader.SetBlocks(16, true);
  ASSERT_TRUE(reader.Open(path));
  std::string_view piece;
  ASSERT_TRUE(reader.ReadPiece(179, &piece));
  LineReader moved(std::move(reader));
  EXPECT_FALSE(reader.is_open());
  EXPECT_FALSE(reader.ReadPiece(179, &piece));
  std::size_t pieces = 1;
  while (moved.ReadPiece(179, &piece)) {
    EXPECT_EQ(piece, "ABCDEFGHIJ\n");
    ++pieces;
  }
  EXPECT_EQ(pieces, 50u);
}

TEST(LineReaderBlocksTest, MissingFileDoesNotOpen) {
  TempDirectory folder;
  LineReader reader;
  EXPECT_FALSE(reader.Open(folder.Path("missing.txt")));
  EXPECT_FALSE(reader.is_open());
  std::string_view piece;
  EXPECT_FALSE(reader.ReadPiece(179, &piece));
}

}  // namespace
}  // namespace zeb
