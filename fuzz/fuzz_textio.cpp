// Fuzzes the text file layer (convert/textio.h) against a plain model of a
// Windows C library text stream: reading drops a carriage return directly
// before a line feed, reads any other carriage return as a blank, and cuts
// pieces after a line feed or at the piece
// limit; writing turns every line feed into a carriage return and a line
// feed. Input: byte 0 chooses the piece limit, byte 1 the reader's block
// size, whether it reads ahead on its thread, and whether the data follows
// filler that ends near a block boundary; the rest is the file's data.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/textio.h"
#include "fuzz/fuzz_check.h"

namespace {

using zeb::fuzz::Check;

std::string g_path;

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  Check(file != nullptr, "the written file can be read");
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "the test file can be created");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The characters a text stream delivers for `bytes`.
std::string TextModeCharacters(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    // A carriage return that is not part of a line end reads as a blank.
    text += bytes[i] == '\r' ? ' ' : bytes[i];
  }
  return text;
}

void CheckReader(std::string_view bytes, std::size_t maxChars, std::size_t blockSize,
                 bool readAhead) {
  WriteBytes(g_path, bytes);
  const std::string text = TextModeCharacters(bytes);
  zeb::LineReader reader;
  reader.SetBlocks(blockSize, readAhead);
  Check(reader.Open(g_path), "the reader opens the file");
  std::size_t pos = 0;
  std::string_view piece;
  while (reader.ReadPiece(maxChars, &piece)) {
    // The model's next piece: up to and including a line feed, at most
    // maxChars characters.
    std::size_t end = pos;
    while (end < text.size() && end - pos < maxChars) {
      if (text[end++] == '\n') break;
    }
    Check(end > pos, "no piece after the end of the data");
    Check(piece == std::string_view(text).substr(pos, end - pos), "piece as a text stream's");
    pos = end;
    if (reader.at_end()) {
      Check(pos == text.size(), "the end is met only after the last piece");
      break;
    }
  }
  Check(pos == text.size(), "every character is read");
  std::string_view after;
  Check(!reader.ReadPiece(maxChars, &after), "nothing after the end");
}

void CheckWriter(std::string_view bytes, std::size_t chunk) {
  std::string expected;
  for (char c : bytes) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  {
    zeb::TextWriter writer;
    Check(writer.Create(g_path), "the writer creates the file");
    // Mixed calls: whole chunks, single characters and lines.
    std::size_t pos = 0;
    int call = 0;
    while (pos < bytes.size()) {
      std::size_t n = chunk;
      if (n > bytes.size() - pos) n = bytes.size() - pos;
      std::string_view part = bytes.substr(pos, n);
      switch (call++ % 3) {
        case 0:
          writer.Write(part);
          break;
        case 1:
          for (char c : part) writer.Write(c);
          break;
        default:
          if (!part.empty() && part.back() == '\n') {
            writer.WriteLine(part.substr(0, part.size() - 1));
          } else {
            writer.Write(part);
          }
      }
      pos += n;
    }
    Check(writer.Close(), "the writer closes without failure");
    Check(!writer.is_open(), "closed");
    writer.Write("after close");
  }
  Check(ReadBytes(g_path) == expected, "written as a text stream writes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/zeb-fuzz-textio-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) std::abort();
  close(fd);
  g_path = pattern;
  std::atexit([] { std::remove(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t maxChars = 1 + data[0] % 200;
  constexpr std::size_t kBlockSizes[] = {
      zeb::LineReader::kDefaultBlockSize, 1, 2, 3, 7, 64, 4096, 65536};
  const std::size_t blockSize = kBlockSizes[data[1] & 7];
  const bool readAhead = (data[1] & 8) == 0;
  std::string bytes;
  if ((data[1] & 16) != 0 && blockSize > 64 && blockSize <= 65536) {
    // Filler lines whose end falls near a block boundary.
    const std::size_t fillerSize = blockSize - (data[1] >> 5);
    bytes.reserve(fillerSize + size);
    while (bytes.size() < fillerSize) {
      std::size_t n = fillerSize - bytes.size();
      bytes.append(n < 77 ? n - 1 : 76, 'x');
      bytes += (bytes.size() % 3 == 0) ? '\n' : '\r';
      if (bytes.back() == '\r' && bytes.size() < fillerSize) bytes += '\n';
    }
  }
  bytes.append(reinterpret_cast<const char*>(data) + 2, size - 2);
  CheckReader(bytes, maxChars, blockSize, readAhead);
  CheckWriter(bytes, 1 + data[0] % 97);
  return 0;
}
