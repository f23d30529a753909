// Text files as a Windows program's C library sees them, on every build.
//
// LineReader returns pieces as fgets on a text stream does: a carriage
// return directly before a line feed is dropped, and a piece ends after a
// line feed or at `maxChars` characters. One difference: any other carriage
// return is read as a blank. The network files are read line by line by
// programs that also end a line at a lone carriage return, so a value must
// not carry one into them; a blank keeps every column where it was. The
// mend is sound but can change what a record yields: a K record of 70
// characters ended by a lone carriage return (no line feed) gives 4
// assignments where the same record without it gives none, and a D record
// of 33 characters with one gives 1 item instead of 2. The usual line end,
// a carriage return directly before the line feed, changes nothing.
// TextWriter writes every line feed as a carriage return and a line feed and
// changes nothing else.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/unique_handle.h"
#include "text/scan.h"

namespace zeb {

class BackgroundWrites;

namespace detail {
inline void CloseInputFile(std::FILE* file) { (void)std::fclose(file); }
}  // namespace detail
// A file open for reading, closed when its owner goes.
using InputFile = platform::UniqueHandle<std::FILE*, detail::CloseInputFile>;

// Reads a file piece by piece. Large files are read ahead on a helper thread
// into a small ring of blocks while the caller works on the pieces; the
// thread starts once the first block comes back full, and is joined by Close
// and the destructor. Move-only; closes the file in its destructor.
class LineReader {
 public:
  // The bytes read from the file at a time unless set otherwise.
  static constexpr std::size_t kDefaultBlockSize = 1024 * 1024;

  LineReader();
  ~LineReader();
  LineReader(LineReader&& other) noexcept;
  LineReader& operator=(LineReader&& other) noexcept;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens `path` for reading. False when it cannot be opened.
  [[nodiscard]] bool Open(const std::string& path);
  bool is_open() const { return ahead_ != nullptr; }
  // Stops the reading ahead (the thread is joined) and closes the file.
  void Close();
  // Reads the files opened from now on in blocks of `blockSize` bytes (at
  // least 1), ahead on a helper thread only when `readAhead`. Pieces are the
  // same for every setting; small blocks are for tests of the boundaries.
  void SetBlocks(std::size_t blockSize, bool readAhead);

  // Reads the next piece of at most `maxChars` characters (the line feed
  // included; limits above 65535 count as 65535) into `piece`. False when
  // nothing could be read. The piece may hold NUL bytes; it stays valid
  // until the next call.
  [[nodiscard]] bool ReadPiece(std::size_t maxChars, std::string_view* piece) {
    // The usual piece, a line that ends in a line feed (or a carriage return
    // and a line feed) within the limit and holds no other carriage return
    // and no NUL, with the character after it in the current block.
    if (maxChars > kMaxPieceChars) maxChars = kMaxPieceChars;
    if (static_cast<std::size_t>(end_ - pos_) > maxChars) {
      const std::size_t first = FindLineEndOrUnusual(pos_, maxChars + 1);
      if (first < maxChars) {
        char* const start = pos_;
        if (start[first] == '\n') {
          pos_ += first + 1;
        } else if (start[first] == '\r' && start[first + 1] == '\n') {
          // A carriage return and a line feed: one line feed, in place.
          start[first] = '\n';
          pos_ += first + 2;
        } else {
          return ReadUnusualPiece(maxChars, piece);
        }
        *piece = std::string_view(start, first + 1);
        endMet_ = false;
        plain_ = true;
        return true;
      }
    }
    return ReadUnusualPiece(maxChars, piece);
  }
  // True when the last read met the end of the file (as feof after fgets):
  // its piece ended with the file, not at a line feed or the limit.
  bool at_end() const { return endMet_; }
  // True when the last piece holds no NUL (and no carriage return was
  // turned into a blank), so it needs no search for one.
  bool piece_plain() const { return plain_; }

 private:
  struct ReadAhead;
  // The longest piece, and the room kept in front of each block for the
  // unread end of the one before it, so that a piece is one run of bytes.
  static constexpr std::size_t kMaxPieceChars = 65535;
  static constexpr std::size_t kCarry = kMaxPieceChars + 1;

  // ReadPiece for every piece the fast path does not decide.
  bool ReadUnusualPiece(std::size_t maxChars, std::string_view* piece);
  // Makes the next block current, with the unread bytes of this one copied
  // in front of it. False, and the file's end noted, when none is left.
  bool NextBlock();

  std::unique_ptr<ReadAhead> ahead_;  // the file and its blocks while open
  char* pos_ = nullptr;               // the unread bytes of the current block
  char* end_ = nullptr;
  bool eof_ = false;     // the file has no more bytes to give
  bool endMet_ = false;  // the last read met the file's end
  bool plain_ = false;   // the last piece holds no NUL
  std::size_t blockSize_ = kDefaultBlockSize;
  bool readAhead_ = true;  // until SetBlocks
};

// Writes a text file through a buffer. Move-only; closes in its destructor.
// Writing to a closed writer does nothing.
class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&& other) noexcept;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates (or truncates) `path`. False when it cannot be created. With
  // `background`, full buffers are written on its thread; `background` must
  // outlive the writer's Close.
  [[nodiscard]] bool Create(const std::string& path, BackgroundWrites* background = nullptr);
  bool is_open() const { return file_ != nullptr; }
  // Flushes and closes; false when any write or the close failed.
  [[nodiscard]] bool Close();

  void Write(std::string_view text);
  void Write(char c) { Write(std::string_view(&c, 1)); }
  // Writes `text` and a line end.
  void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }
  // Writes `line`, which holds no line feed, and a line end: WriteLine
  // without the search for line feeds (for lines built at fixed columns).
  void WriteFixedLine(std::string_view line);
  // Room for `n` bytes at the end of the buffer, to lay a line out in place
  // (line ends included, written as they are); null when the writer is
  // closed or `n` exceeds the buffer. Commit(k) keeps the first k of them.
  [[nodiscard]] char* Reserve(std::size_t n) {
    // A closed writer has no capacity.
    if (used_ + n <= capacity_) return buffer_.get() + used_;
    return ReserveAfterFlush(n);
  }
  void Commit(std::size_t n) { used_ += n; }
  // From now on a full buffer is held back until the next one is full (or
  // the writer closes), so that what was reserved in it may still be
  // finished in place meanwhile. Reset by Create.
  void HoldFullBuffers() { hold_ = true; }
  // True when Reserve(n) gives room without writing the buffer out first.
  [[nodiscard]] bool HasRoom(std::size_t n) const { return used_ + n <= capacity_; }
  bool failed() const { return failed_; }

 private:
  void Flush();
  // Writes the first `size` bytes of `buffer` (on the helper thread, when
  // there is one); the buffer to fill next.
  std::unique_ptr<char[]> WriteOut(std::unique_ptr<char[]> buffer, std::size_t size);
  void EndLine();
  char* ReserveAfterFlush(std::size_t n);
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;  // allocated on Create
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  bool hold_ = false;
  std::unique_ptr<char[]> held_;  // a full buffer held back, when holding
  std::size_t heldUsed_ = 0;
  BackgroundWrites* background_ = nullptr;
  std::atomic<bool> backgroundFailed_{false};
};

}  // namespace zeb
