// Native builds only: the in-memory registry behind platform::RegistryKey.
// Tests fill it before a run; it starts empty. Key paths are compared
// without regard to case and use "\" between levels; subkeys and values are
// enumerated in the order they were first created.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace zeb::platform::memory_registry {

// Removes every key and value.
void Clear();
// Creates a key (and its parents) below `root`.
void CreateKey(RegistryRoot root, const std::string& path);
// Sets a value (creating its key); `data` is stored as given, so a text
// value may be stored with or without its terminating zero.
void SetValue(RegistryRoot root, const std::string& path, const std::string& name,
              std::uint32_t type, const std::string& data);
// Convenience: a REG_SZ or REG_EXPAND_SZ value stored with its terminator.
void SetString(RegistryRoot root, const std::string& path, const std::string& name,
               const std::string& text, std::uint32_t type = kRegSz);

}  // namespace zeb::platform::memory_registry
