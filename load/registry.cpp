/*
 * Walks the subkeys and values of one open key and reads its text values. Each walk keeps its own
 * position, which a successful call moves on by one and a failed call sets back to 0. Opening
 * another key closes the old one first, so both walks then start at the beginning.
 */
#include "load/registry.h"

#include <cstring>
#include <vector>

namespace zeb {

namespace {

// Name buffers of a walk: the first read uses the short one; a name that
// does not fit is read again into the long one.
constexpr std::uint32_t kNameBufferSize = 512;
constexpr std::uint32_t kLongNameBufferSize = 1024;

// The name in `buffer` as the registry reported it, never past the buffer.
std::string NameFromBuffer(const char* buffer, std::uint32_t length, std::uint32_t capacity) {
  // The reported length is capped at the capacity, and strnlen ends the name at an earlier zero.
  const std::size_t limit = length < capacity ? length : capacity;
  return std::string(buffer, strnlen(buffer, limit));
}

}  // namespace

// The result is dropped here; is_open() tells whether the key was opened.
CRegistry::CRegistry(platform::RegistryRoot root, const std::string& subkey) {
  (void)Open(root, subkey);
}

CRegistry::~CRegistry() { Close(); }

bool CRegistry::Open(platform::RegistryRoot root, const std::string& subkey) {
  Close();
  if (key.Open(root, subkey) != platform::kErrorSuccess) {
    key.Close();
    return false;
  }
  return true;
}

void CRegistry::Close() {
  // Without a key both positions are already 0, since a failed enumeration resets them.
  if (!key.is_open()) return;
  key.Close();
  valueIndex = 0;
  subKeyIndex = 0;
}

bool CRegistry::EnumKey(std::string& name) {
  // With two subkeys the calls read index 0, then 1; index 2 fails and the fourth call starts
  // again at 0.
  const auto index = static_cast<std::uint32_t>(subKeyIndex++);
  char buffer[kNameBufferSize] = {};
  std::uint32_t length = kNameBufferSize;
  std::uint32_t status =
      key.is_open() ? key.EnumSubkey(index, buffer, &length) : platform::kErrorNoMoreItems;
  // A length of 512 leaves no room for the terminator, so it counts as not fitting even on
  // success. The same index is then read again.
  if (status == platform::kErrorMoreData ||
      (status == platform::kErrorSuccess && length >= kNameBufferSize)) {
    char longBuffer[kLongNameBufferSize] = {};
    length = kLongNameBufferSize;
    status = key.EnumSubkey(index, longBuffer, &length);
    if (status == platform::kErrorSuccess) {
      name = NameFromBuffer(longBuffer, length, kLongNameBufferSize);
      return true;
    }
  } else if (status == platform::kErrorSuccess) {
    name = NameFromBuffer(buffer, length, kNameBufferSize);
    return true;
  }
  subKeyIndex = 0;
  return false;
}

bool CRegistry::EnumValue(std::string& name, std::uint32_t& type) {
  const auto index = static_cast<std::uint32_t>(valueIndex++);
  char buffer[kNameBufferSize] = {};
  std::uint32_t length = kNameBufferSize;
  std::uint32_t valueType = platform::kRegNone;
  if (key.is_open() &&
      key.EnumValue(index, buffer, &length, &valueType) == platform::kErrorSuccess) {
    name = NameFromBuffer(buffer, length, kNameBufferSize);
    type = valueType;
    return true;
  }
  valueIndex = 0;
  return false;
}

bool CRegistry::QueryString(const std::string& valueName, std::string& text) const {
  if (!key.is_open()) return false;
  std::uint32_t type = platform::kRegNone;
  std::uint32_t size = 0;
  // The first query passes no buffer and gets only type and size.
  if (key.QueryValue(valueName.c_str(), &type, nullptr, &size) != platform::kErrorSuccess) {
    return false;
  }
  if (type != platform::kRegSz && type != platform::kRegExpandSz) return false;
  // One more character than reported, so that data stored without its
  // terminating zero still ends terminated.
  std::vector<char> data(static_cast<std::size_t>(size) + 1, '\0');
  std::uint32_t readSize = size;
  if (key.QueryValue(valueName.c_str(), &type, data.data(), &readSize) != platform::kErrorSuccess) {
    return false;
  }
  // The value may have been replaced between the two queries, so its type is checked again.
  if (type != platform::kRegSz && type != platform::kRegExpandSz) return false;
  // Data that shrank in between is read only up to its new size.
  const std::size_t stored = readSize < size ? readSize : size;
  std::string value(data.data(), strnlen(data.data(), stored));
  if (type == platform::kRegExpandSz) value = platform::ExpandEnvironmentReferences(value);
  text = std::move(value);
  return true;
}

}  // namespace zeb
