#include "convert/textio.h"

#include <cassert>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "convert/background_writes.h"
#include "platform/sync.h"
#include "text/scan.h"

namespace zeb {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

// ---------------------------------------------------------------------------
// LineReader

// The open file and its ring of blocks. The blocks are read in turn: the
// reader holds at most one (the current one) and the helper thread, when
// there is one, fills the others ahead of it. Every block has kCarry bytes
// in front of its data for the unread end of the block before it.
struct LineReader::ReadAhead {
  static constexpr std::size_t kBlocks = 4;

  struct Block {
    std::unique_ptr<char[]> memory;  // kCarry + blockSize bytes
    std::size_t got = 0;             // bytes read into it; 0 ends the file
    char* data() const { return memory.get() + kCarry; }
  };

  ReadAhead(InputFile opened, std::size_t size, bool ahead)
      : file(std::move(opened)), blockSize(size), readAhead(ahead) {}
  // Joins the thread before the file closes.
  ~ReadAhead() {
    if (!thread.joinable()) return;
    {
      std::lock_guard<platform::Mutex> lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    thread.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Blocks get their memory when first used: a small file needs two.
  void Allocate(Block& block) const {
    if (block.memory == nullptr) block.memory.reset(new char[kCarry + blockSize]);
  }

  // The helper thread: fills blocks ahead of the reader until the file ends
  // (a read of nothing, which also ends it on a read error) or it is told
  // to stop.
  void Run() {
    std::unique_lock<platform::Mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || produced - released < kBlocks; });
      if (stopping) return;
      Block& block = blocks[produced % kBlocks];
      lock.unlock();
      const std::size_t got = std::fread(block.data(), 1, blockSize, file.get());
      lock.lock();
      block.got = got;
      ++produced;
      changed.notify_all();
      if (got == 0) return;
    }
  }

  // The next block to make current, read on this thread when there is no
  // helper; its `got` is 0 at the file's end.
  Block& Next() {
    if (!thread.joinable()) {
      Block& block = blocks[produced % kBlocks];
      Allocate(block);
      block.got = std::fread(block.data(), 1, blockSize, file.get());
      ++produced;
      // A first block that comes back full: the file is worth reading ahead.
      if (produced == 1 && block.got == blockSize && readAhead) {
        for (Block& other : blocks) Allocate(other);
        try {
          thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
          // No thread to be had: every block is read on this thread.
        }
      }
      return block;
    }
    std::unique_lock<platform::Mutex> lock(mutex);
    changed.wait(lock, [this] { return produced > taken; });
    return blocks[taken % kBlocks];
  }

  // The block Next returned is current; the one before it goes back to be
  // filled again.
  void Take() {
    ++taken;
    if (!thread.joinable()) {
      released = taken - 1;
      return;
    }
    {
      std::lock_guard<platform::Mutex> lock(mutex);
      released = taken - 1;
    }
    changed.notify_all();
  }

  InputFile file;
  const std::size_t blockSize;
  const bool readAhead;
  Block blocks[kBlocks];
  platform::Mutex mutex;
  platform::ConditionVariable changed;
  std::size_t produced = 0;  // blocks filled so far
  std::size_t taken = 0;     // blocks made current so far
  std::size_t released = 0;  // blocks the reader is done with
  bool stopping = false;
  std::thread thread;
};

LineReader::LineReader() = default;

LineReader::~LineReader() = default;

LineReader::LineReader(LineReader&& other) noexcept { *this = std::move(other); }

LineReader& LineReader::operator=(LineReader&& other) noexcept {
  if (this != &other) {
    ahead_ = std::move(other.ahead_);
    pos_ = std::exchange(other.pos_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    eof_ = std::exchange(other.eof_, false);
    endMet_ = std::exchange(other.endMet_, false);
    plain_ = std::exchange(other.plain_, false);
    blockSize_ = other.blockSize_;
    readAhead_ = other.readAhead_;
  }
  return *this;
}

void LineReader::SetBlocks(std::size_t blockSize, bool readAhead) {
  blockSize_ = blockSize > 0 ? blockSize : 1;
  readAhead_ = readAhead;
}

bool LineReader::Open(const std::string& path) {
  Close();
  InputFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  ahead_ = std::make_unique<ReadAhead>(std::move(file), blockSize_, readAhead_);
  return true;
}

void LineReader::Close() {
  ahead_.reset();
  pos_ = end_ = nullptr;
  eof_ = false;
  endMet_ = false;
}

bool LineReader::NextBlock() {
  if (eof_ || !ahead_) return false;
  ReadAhead::Block& next = ahead_->Next();
  if (next.got == 0) {
    eof_ = true;
    return false;
  }
  // The unread bytes (shorter than a piece) go in front of the new data.
  const std::size_t keep = static_cast<std::size_t>(end_ - pos_);
  char* const data = next.data();
  if (keep > 0) std::memcpy(data - keep, pos_, keep);
  pos_ = data - keep;
  end_ = data + next.got;
  ahead_->Take();
  return true;
}

bool LineReader::ReadUnusualPiece(std::size_t maxChars, std::string_view* piece) {
  endMet_ = false;
  if (!ahead_ || maxChars == 0) return false;
  if (maxChars > kMaxPieceChars) maxChars = kMaxPieceChars;
  // A piece of maxChars characters takes at most maxChars + 1 bytes (a
  // dropped carriage return before its line feed); with those bytes, or the
  // file's end, at hand the piece is decided.
  while (static_cast<std::size_t>(end_ - pos_) < maxChars + 1 && NextBlock()) {
  }
  const std::size_t avail = static_cast<std::size_t>(end_ - pos_);
  if (avail == 0) {
    endMet_ = true;
    return false;
  }
  char* start = pos_;
  const std::size_t window = avail < maxChars + 1 ? avail : maxChars + 1;
  // The usual line: the first line feed, carriage return or NUL is its end
  // (a line feed, or a carriage return and a line feed), so the piece holds
  // neither of the others.
  const std::size_t first = FindLineEndOrUnusual(start, window);
  if (first < window && start[first] == '\n' && first < maxChars) {
    pos_ += first + 1;
    plain_ = true;
    *piece = std::string_view(start, first + 1);
    return true;
  }
  if (first + 1 < window && start[first] == '\r' && start[first + 1] == '\n' &&
      first + 1 <= maxChars) {
    start[first] = '\n';
    pos_ += first + 2;
    plain_ = true;
    *piece = std::string_view(start, first + 1);
    return true;
  }
  plain_ = false;
  const std::size_t feedAt = FindLineFeed(start, window);
  const char* feed = feedAt < window ? start + feedAt : nullptr;
  std::size_t length = 0;    // characters of the piece
  std::size_t consumed = 0;  // bytes of the file they take
  if (feed != nullptr) {
    const std::size_t at = static_cast<std::size_t>(feed - start);
    if (at > 0 && start[at - 1] == '\r') {
      // Carriage return and line feed: one line feed, in place of the
      // carriage return, so the piece stays one run of the buffer.
      if (at <= maxChars) {
        start[at - 1] = '\n';
        length = at;
        consumed = at + 1;
      }
    } else if (at < maxChars) {
      length = consumed = at + 1;
    }
  }
  if (consumed == 0) {
    // No line feed ends the piece: it is cut at maxChars characters, or
    // ends with the file.
    length = consumed = avail < maxChars ? avail : maxChars;
    endMet_ = length < maxChars;
  }
  pos_ += consumed;
  // What is left of carriage returns in the piece is not part of a line end.
  for (std::size_t cr = FindByte(start, length, '\r'); cr < length;
       cr += 1 + FindByte(start + cr + 1, length - cr - 1, '\r')) {
    start[cr] = ' ';
  }
  *piece = std::string_view(start, length);
  return true;
}

// ---------------------------------------------------------------------------
// TextWriter

// A failure at this point has no one to report to; callers that care close
// first.
TextWriter::~TextWriter() { (void)Close(); }

TextWriter::TextWriter(TextWriter&& other) noexcept { *this = std::move(other); }

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    (void)Close();
    file_ = std::exchange(other.file_, nullptr);
    buffer_ = std::move(other.buffer_);
    capacity_ = std::exchange(other.capacity_, 0);
    used_ = std::exchange(other.used_, 0);
    hold_ = std::exchange(other.hold_, false);
    held_ = std::move(other.held_);
    heldUsed_ = std::exchange(other.heldUsed_, 0);
    failed_ = other.failed_;
    background_ = std::exchange(other.background_, nullptr);
    backgroundFailed_.store(other.backgroundFailed_.load());
  }
  return *this;
}

bool TextWriter::Create(const std::string& path, BackgroundWrites* background) {
  (void)Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  // The writer buffers on its own: every buffer goes to the system in one
  // write, not cut at the C library's buffer (two writes and a copy per
  // buffer with Windows' C library).
  (void)std::setvbuf(file_, nullptr, _IONBF, 0);
  background_ = background;
  if (background_ != nullptr) {
    buffer_ = background_->TakeBuffer();
    capacity_ = BackgroundWrites::kBufferSize;
  } else {
    buffer_.reset(new char[kBufferSize]);
    capacity_ = kBufferSize;
  }
  used_ = 0;
  hold_ = false;
  failed_ = false;
  backgroundFailed_.store(false);
  return true;
}

std::unique_ptr<char[]> TextWriter::WriteOut(std::unique_ptr<char[]> buffer, std::size_t size) {
  if (background_ != nullptr) {
    background_->Write(file_, std::move(buffer), size, &backgroundFailed_);
    return background_->TakeBuffer();
  }
  if (std::fwrite(buffer.get(), 1, size, file_) != size) failed_ = true;
  return buffer;
}

void TextWriter::Flush() {
  if (used_ == 0) return;
  if (!hold_) {
    buffer_ = WriteOut(std::move(buffer_), used_);
  } else {
    // The buffer held back goes out; this one is held in its place.
    std::unique_ptr<char[]> next;
    if (held_ != nullptr) {
      next = WriteOut(std::move(held_), heldUsed_);
    } else if (background_ != nullptr) {
      next = background_->TakeBuffer();
    } else {
      next.reset(new char[capacity_]);
    }
    held_ = std::exchange(buffer_, std::move(next));
    heldUsed_ = used_;
  }
  used_ = 0;
}

void TextWriter::Write(std::string_view text) {
  if (file_ == nullptr) return;
  while (!text.empty()) {
    // Copy up to the next line feed in one run, then the line end.
    const std::size_t feedAt = FindLineFeed(text.data(), text.size());
    const char* feed = feedAt < text.size() ? text.data() + feedAt : nullptr;
    std::size_t run = feed != nullptr ? static_cast<std::size_t>(feed - text.data()) : text.size();
    while (run > 0) {
      if (used_ == capacity_) Flush();
      std::size_t n = capacity_ - used_ < run ? capacity_ - used_ : run;
      std::memcpy(buffer_.get() + used_, text.data(), n);
      used_ += n;
      text.remove_prefix(n);
      run -= n;
    }
    if (feed == nullptr) break;
    EndLine();
    text.remove_prefix(1);
  }
}

void TextWriter::WriteFixedLine(std::string_view line) {
  assert(line.find('\n') == std::string_view::npos);
  if (file_ == nullptr) return;
  if (used_ + line.size() + 2 > capacity_) {
    Flush();
    if (line.size() + 2 > capacity_) {
      WriteLine(line);
      return;
    }
  }
  if (!line.empty()) std::memcpy(buffer_.get() + used_, line.data(), line.size());
  used_ += line.size();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

char* TextWriter::ReserveAfterFlush(std::size_t n) {
  if (file_ == nullptr || n > capacity_) return nullptr;
  Flush();
  return buffer_.get() + used_;
}

void TextWriter::EndLine() {
  if (file_ == nullptr) return;
  if (used_ + 2 > capacity_) Flush();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

bool TextWriter::Close() {
  if (file_ == nullptr) return true;
  // A buffer held back goes out before the last one.
  if (held_ != nullptr) {
    if (background_ != nullptr) {
      background_->Write(file_, std::move(held_), heldUsed_, &backgroundFailed_);
    } else if (std::fwrite(held_.get(), 1, heldUsed_, file_) != heldUsed_) {
      failed_ = true;
    }
    held_.reset();
  }
  hold_ = false;
  Flush();
  if (background_ != nullptr) {
    // Every write of this file is done before it is closed.
    background_->Drain();
    if (backgroundFailed_.load()) failed_ = true;
    background_->ReturnBuffer(std::move(buffer_));
    background_ = nullptr;
  }
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  buffer_.reset();
  capacity_ = 0;
  return !failed_;
}

}  // namespace zeb
