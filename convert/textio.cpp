#include "convert/textio.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "convert/background_writes.h"
#include "text/scan.h"

namespace zeb {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

// ---------------------------------------------------------------------------
// LineReader

bool LineReader::Open(const std::string& path) {
  Close();
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_) return false;
  buffer_.reset(new char[kBufferSize]);
  eof_ = false;
  endMet_ = false;
  pos_ = len_ = 0;
  return true;
}

void LineReader::Close() {
  file_.reset();
  buffer_.reset();
  pos_ = len_ = 0;
}

bool LineReader::Fill() {
  if (eof_ || !file_) return false;
  // Keep what has not been read yet at the start of the buffer.
  std::size_t keep = len_ - pos_;
  if (keep > 0 && pos_ > 0) std::memmove(buffer_.get(), buffer_.get() + pos_, keep);
  pos_ = 0;
  len_ = keep;
  std::size_t got = std::fread(buffer_.get() + len_, 1, kBufferSize - len_, file_.get());
  len_ += got;
  if (got == 0) eof_ = true;
  return got > 0;
}

bool LineReader::ReadPiece(std::size_t maxChars, std::string_view* piece) {
  endMet_ = false;
  if (!file_ || maxChars == 0) return false;
  // The piece and the character after it must fit the buffer together.
  if (maxChars > kBufferSize - 1) maxChars = kBufferSize - 1;
  // A piece of maxChars characters takes at most maxChars + 1 bytes (a
  // dropped carriage return before its line feed); with those bytes, or the
  // file's end, at hand the piece is decided.
  while (len_ - pos_ < maxChars + 1 && !eof_) Fill();
  const std::size_t avail = len_ - pos_;
  if (avail == 0) {
    endMet_ = true;
    return false;
  }
  char* start = buffer_.get() + pos_;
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
  background_ = background;
  if (background_ != nullptr) {
    buffer_ = background_->TakeBuffer();
    capacity_ = BackgroundWrites::kBufferSize;
  } else {
    buffer_.reset(new char[kBufferSize]);
    capacity_ = kBufferSize;
  }
  used_ = 0;
  failed_ = false;
  backgroundFailed_.store(false);
  return true;
}

void TextWriter::Flush() {
  if (used_ == 0) return;
  if (background_ != nullptr) {
    background_->Write(file_, std::move(buffer_), used_, &backgroundFailed_);
    buffer_ = background_->TakeBuffer();
  } else if (std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
    failed_ = true;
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
