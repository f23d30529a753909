#include "convert/textio.h"

#include <cstring>
#include <utility>

namespace zeb {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

// ---------------------------------------------------------------------------
// LineReader

LineReader::~LineReader() {
  Close();
}

LineReader::LineReader(LineReader&& other) noexcept {
  *this = std::move(other);
}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, nullptr);
    buffer_ = std::exchange(other.buffer_, nullptr);
    eof_ = other.eof_;
    pos_ = other.pos_;
    len_ = other.len_;
    piece_ = std::move(other.piece_);
  }
  return *this;
}

bool LineReader::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  buffer_ = new char[kBufferSize];
  eof_ = false;
  pos_ = len_ = 0;
  return true;
}

void LineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  delete[] buffer_;
  buffer_ = nullptr;
  pos_ = len_ = 0;
}

bool LineReader::Fill() {
  if (eof_ || file_ == nullptr) return false;
  // Keep a lone trailing carriage return of the previous fill: whether it is
  // dropped depends on the byte that follows it.
  std::size_t keep = len_ - pos_;
  if (keep > 0) std::memmove(buffer_, buffer_ + pos_, keep);
  pos_ = 0;
  len_ = keep;
  std::size_t got = std::fread(buffer_ + len_, 1, kBufferSize - len_, file_);
  len_ += got;
  if (got == 0) eof_ = true;
  return got > 0;
}

bool LineReader::ReadPiece(std::size_t maxChars, std::string_view* piece) {
  piece_.clear();
  if (file_ == nullptr || maxChars == 0) return false;
  while (piece_.size() < maxChars) {
    if (pos_ == len_ && !Fill()) break;
    char c = buffer_[pos_];
    if (c == '\r') {
      // A carriage return directly before a line feed is dropped; decide
      // once the next byte is known.
      if (pos_ + 1 == len_ && !eof_) {
        Fill();
        if (pos_ + 1 < len_ || eof_) continue;
      }
      if (pos_ + 1 < len_ && buffer_[pos_ + 1] == '\n') {
        ++pos_;
        continue;
      }
    }
    ++pos_;
    piece_.push_back(c);
    if (c == '\n') break;
  }
  if (piece_.empty()) return false;
  *piece = piece_;
  return true;
}

// ---------------------------------------------------------------------------
// TextWriter

TextWriter::~TextWriter() {
  Close();
}

TextWriter::TextWriter(TextWriter&& other) noexcept {
  *this = std::move(other);
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, nullptr);
    buffer_ = std::exchange(other.buffer_, nullptr);
    used_ = std::exchange(other.used_, 0);
    failed_ = other.failed_;
  }
  return *this;
}

bool TextWriter::Create(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  buffer_ = new char[kBufferSize];
  used_ = 0;
  failed_ = false;
  return true;
}

void TextWriter::Flush() {
  if (used_ > 0 && std::fwrite(buffer_, 1, used_, file_) != used_) failed_ = true;
  used_ = 0;
}

void TextWriter::Write(std::string_view text) {
  if (file_ == nullptr) return;
  for (char c : text) {
    // Room for a carriage return and a line feed.
    if (used_ + 2 > kBufferSize) Flush();
    if (c == '\n') buffer_[used_++] = '\r';
    buffer_[used_++] = c;
  }
}

bool TextWriter::Close() {
  if (file_ == nullptr) return true;
  Flush();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  delete[] buffer_;
  buffer_ = nullptr;
  return !failed_;
}

}  // namespace zeb
