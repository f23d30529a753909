// The in-memory registry of native builds and platform::RegistryKey over it.
// Keys are shared nodes, so an open key stays valid when the registry is
// cleared; status codes and size reports follow the Win32 registry calls.
#include "platform/memory_registry.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "text/text.h"

namespace zeb::platform {
namespace {

struct RegistryValue {
  std::string name;
  std::uint32_t type = kRegNone;
  std::string data;
};

struct RegistryNode {
  std::string name;
  std::vector<std::shared_ptr<RegistryNode>> subkeys;  // in creation order
  std::vector<RegistryValue> values;                   // in creation order
};

std::mutex g_mutex;
std::shared_ptr<RegistryNode> g_roots[3];

std::shared_ptr<RegistryNode>& Root(RegistryRoot root) {
  auto& node = g_roots[static_cast<int>(root)];
  if (!node) node = std::make_shared<RegistryNode>();
  return node;
}

// The key at `path` below `root` (levels separated by '\', empty levels
// skipped); with `create`, missing levels are created. Null when missing.
std::shared_ptr<RegistryNode> FindKey(RegistryRoot root, std::string_view path, bool create) {
  std::shared_ptr<RegistryNode> node = Root(root);
  while (!path.empty()) {
    const std::size_t separator = path.find('\\');
    const std::string_view level = path.substr(0, separator);
    path = separator == std::string_view::npos ? std::string_view() : path.substr(separator + 1);
    if (level.empty()) continue;
    std::shared_ptr<RegistryNode> next;
    for (const auto& subkey : node->subkeys) {
      if (EqualsIgnoreCase(subkey->name, level)) {
        next = subkey;
        break;
      }
    }
    if (!next) {
      if (!create) return nullptr;
      next = std::make_shared<RegistryNode>();
      next->name = std::string(level);
      node->subkeys.push_back(next);
    }
    node = std::move(next);
  }
  return node;
}

bool IsStringType(std::uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == 7;
}

// Copies `name` into `buffer` of `*length` characters (terminator included)
// and sets `*length` to its length; a name that does not fit is
// kErrorMoreData with `*length` unchanged.
std::uint32_t CopyName(const std::string& name, char* buffer, std::uint32_t* length) {
  if (buffer == nullptr || length == nullptr) return 87;  // ERROR_INVALID_PARAMETER
  if (name.size() + 1 > *length) return kErrorMoreData;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *length = static_cast<std::uint32_t>(name.size());
  return kErrorSuccess;
}

}  // namespace

namespace memory_registry {

void Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& root : g_roots) root.reset();
}

void CreateKey(RegistryRoot root, const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  FindKey(root, path, true);
}

void SetValue(RegistryRoot root, const std::string& path, const std::string& name,
              std::uint32_t type, const std::string& data) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::shared_ptr<RegistryNode> key = FindKey(root, path, true);
  for (RegistryValue& value : key->values) {
    if (EqualsIgnoreCase(value.name, name)) {
      value.type = type;
      value.data = data;
      return;
    }
  }
  key->values.push_back(RegistryValue{name, type, data});
}

void SetString(RegistryRoot root, const std::string& path, const std::string& name,
               const std::string& text, std::uint32_t type) {
  std::string data = text;
  data.push_back('\0');
  SetValue(root, path, name, type, data);
}

}  // namespace memory_registry

// What a RegistryKey's handle points at.
struct internal::RegistryKeyState {
  std::shared_ptr<RegistryNode> node;
};

void internal::CloseRegistryKey(RegistryKeyState* key) { delete key; }

std::uint32_t RegistryKey::Open(RegistryRoot root, const std::string& subkey) {
  Close();
  std::lock_guard<std::mutex> lock(g_mutex);
  std::shared_ptr<RegistryNode> node = FindKey(root, subkey, false);
  if (!node) return kErrorFileNotFound;
  key_.reset(new internal::RegistryKeyState{std::move(node)});
  return kErrorSuccess;
}

std::uint32_t RegistryKey::EnumSubkey(std::uint32_t index, char* name,
                                      std::uint32_t* length) const {
  if (!key_) return 6;  // ERROR_INVALID_HANDLE
  std::lock_guard<std::mutex> lock(g_mutex);
  const RegistryNode& node = *key_.get()->node;
  if (index >= node.subkeys.size()) return kErrorNoMoreItems;
  // As RegEnumKeyEx, a name that does not fit leaves *length as it was.
  return CopyName(node.subkeys[index]->name, name, length);
}

std::uint32_t RegistryKey::EnumValue(std::uint32_t index, char* name, std::uint32_t* length,
                                     std::uint32_t* type) const {
  if (!key_) return 6;  // ERROR_INVALID_HANDLE
  std::lock_guard<std::mutex> lock(g_mutex);
  const RegistryNode& node = *key_.get()->node;
  if (index >= node.values.size()) return kErrorNoMoreItems;
  const RegistryValue& value = node.values[index];
  // Neither does RegEnumValue report the length of a name that does not fit.
  const std::uint32_t status = CopyName(value.name, name, length);
  if (type != nullptr && (status == kErrorSuccess || status == kErrorMoreData)) *type = value.type;
  return status;
}

std::uint32_t RegistryKey::QueryValue(const char* name, std::uint32_t* type, void* data,
                                      std::uint32_t* size) const {
  if (!key_) return 6;  // ERROR_INVALID_HANDLE
  std::lock_guard<std::mutex> lock(g_mutex);
  const RegistryNode& node = *key_.get()->node;
  const std::string_view wanted = name != nullptr ? name : "";
  const RegistryValue* found = nullptr;
  for (const RegistryValue& value : node.values) {
    if (EqualsIgnoreCase(value.name, wanted)) {
      found = &value;
      break;
    }
  }
  if (found == nullptr) return kErrorFileNotFound;
  if (type != nullptr) *type = found->type;
  const auto needed = static_cast<std::uint32_t>(found->data.size());
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return kErrorSuccess;
  }
  if (size == nullptr) return 998;  // ERROR_NOACCESS, as for a data buffer without a size
  if (needed > *size) {
    *size = needed;
    return kErrorMoreData;
  }
  std::memcpy(data, found->data.data(), found->data.size());
  // A text stored without its terminator gets one where the buffer has room
  // (not counted in the size), as the system's ANSI query does.
  if (IsStringType(found->type) && needed > 0 && needed < *size && found->data.back() != '\0') {
    static_cast<char*>(data)[needed] = '\0';
  }
  *size = needed;
  return kErrorSuccess;
}

}  // namespace zeb::platform
