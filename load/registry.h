// A small read-only reader of one open registry key: walks its subkeys and
// values one at a time and reads its text values.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace zeb {

class CRegistry {
 public:
  // Opens `subkey` below `root` for reading (see Open). An object whose open
  // failed holds no key: every read on it returns false.
  CRegistry(platform::RegistryRoot root, const std::string& subkey);
  // Closes the key.
  virtual ~CRegistry();
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  // Closes any key held, then opens `subkey` below `root` for reading (an
  // empty subkey opens the root itself). False, and no key held, on failure.
  [[nodiscard]] bool Open(platform::RegistryRoot root, const std::string& subkey);
  // Closes the key and sets both walk positions back to 0; does nothing when
  // no key is open.
  void Close();
  bool is_open() const { return key.is_open(); }

  // The name of the next subkey of the walk. At the end of the walk or on any
  // failure the walk starts again from the first subkey and the result is
  // false; out-parameters are untouched on failure.
  [[nodiscard]] bool EnumKey(std::string& name);
  // The name and registry type of the next value of the walk, as EnumKey.
  // Out-parameters are untouched on failure.
  [[nodiscard]] bool EnumValue(std::string& name, std::uint32_t& type);
  // The text of value `valueName` ("" is the key's default value): only
  // REG_SZ and REG_EXPAND_SZ values are read; environment references of
  // REG_EXPAND_SZ values are expanded. Out-parameters are untouched on failure.
  [[nodiscard]] bool QueryString(const std::string& valueName, std::string& text) const;

 private:
  platform::RegistryKey key;
  std::int32_t valueIndex = 0;
  std::int32_t subKeyIndex = 0;
};

}  // namespace zeb
