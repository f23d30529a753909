// Platform layer for Windows: every operating-system call of the module.
//
// The functions here are thin wrappers of the Win32 calls; the module's own
// names for GetEnvironmentVariable and SetEnvironmentVariable collide with
// the <windows.h> macros, so those macros are removed below.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/win32/handles.h"
#include "text/text.h"
// After windows.h, which they need.
#include <wincred.h>

namespace zeb::platform {
namespace {

// Process creation flags: a new console and process group, high priority and
// a separate virtual DOS machine for 16-bit programs.
constexpr DWORD kProcessCreationFlags =
    CREATE_NEW_CONSOLE | HIGH_PRIORITY_CLASS | CREATE_NEW_PROCESS_GROUP | CREATE_SEPARATE_WOW_VDM;
// The four flags are 0x10, 0x80, 0x200 and 0x800, which add up to 0x0A90; adding or dropping one
// by accident stops the build here.
static_assert(kProcessCreationFlags == 0x0A90);

// kLocalMachine leaves the switch and shares the last return, so a value outside the enum also
// gives HKEY_LOCAL_MACHINE. The results are predefined keys that need no closing, so they do not
// belong in a RegistryHandle.
HKEY RootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::kCurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::kLocalMachine:
      break;
  }
  return HKEY_LOCAL_MACHINE;
}

// A plain cast keeps only the low 32 bits, so a 64-bit size of 0x100000000 would reach the system
// as 0. Clamped, it is passed as 0xFFFFFFFF, which understates the buffer and never overstates it.
DWORD ClampToDword(std::size_t size) {
  return size > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                  : static_cast<DWORD>(size);
}

// The window functions, from user32.dll loaded at the first call that needs
// one rather than with the module: a conversion that shows nothing never
// pays for it (under Wine about 25 ms of every process's start, for its
// window station and fonts). In a host with windows, which has it loaded
// already, the load only counts a reference. Null when it cannot be had.
struct User32 {
  decltype(&::MessageBoxA) messageBox = nullptr;
  decltype(&::GetFocus) getFocus = nullptr;
  decltype(&::GetForegroundWindow) getForegroundWindow = nullptr;
  decltype(&::SetForegroundWindow) setForegroundWindow = nullptr;
  decltype(&::IsWindowVisible) isWindowVisible = nullptr;
  decltype(&::GetWindow) getWindow = nullptr;
  decltype(&::EnumThreadWindows) enumThreadWindows = nullptr;
};

template <typename Fn>
void Resolve(HMODULE module, const char* name, Fn* function) {
  // GetProcAddress returns a generic function pointer; the cast through
  // void* names the function's real type without a warning about unrelated
  // function types.
  *function = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const User32& WindowFunctions() {
  static const User32 functions = [] {
    User32 loaded;
    // Kept loaded for the rest of the process, as an import would be.
    const HMODULE module = ::LoadLibraryA("user32.dll");
    if (module == nullptr) return loaded;
    Resolve(module, "MessageBoxA", &loaded.messageBox);
    Resolve(module, "GetFocus", &loaded.getFocus);
    Resolve(module, "GetForegroundWindow", &loaded.getForegroundWindow);
    Resolve(module, "SetForegroundWindow", &loaded.setForegroundWindow);
    Resolve(module, "IsWindowVisible", &loaded.isWindowVisible);
    Resolve(module, "GetWindow", &loaded.getWindow);
    Resolve(module, "EnumThreadWindows", &loaded.enumThreadWindows);
    return loaded;
  }();
  return functions;
}

}  // namespace

// ---------------------------------------------------------------------------
// System errors

std::uint32_t LastErrorCode() { return ::GetLastError(); }

void SetLastErrorCode(std::uint32_t code) { ::SetLastError(code); }

std::string SystemErrorText(std::uint32_t code) {
  char* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text itself and stores its address in `buffer`,
  // which is why the address of the pointer is passed under an LPSTR cast. IGNORE_INSERTS leaves
  // markers such as %1 as they are, since no arguments are supplied for them.
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&buffer), 0,
      nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) text.assign(buffer, length);
  // The system's buffer comes from LocalAlloc and is freed here, after the text has been copied
  // out of it.
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  // Covers both a code without a system message and a message that held nothing but line ends, so
  // the result is never empty.
  if (text.empty()) text = "Unknown error " + std::to_string(code);
  return text;
}

// ---------------------------------------------------------------------------
// Message boxes

bool internal::ShowSystemMessageBox(const std::string& text, const char* caption, MessageIcon icon,
                                    MessageOwner owner) {
  const User32& user32 = WindowFunctions();
  if (user32.messageBox == nullptr) return false;
  const HWND ownerWindow = owner == MessageOwner::kFocusWindow && user32.getFocus != nullptr
                               ? user32.getFocus()
                               : nullptr;
  const UINT type = MB_OK | (icon == MessageIcon::kError ? MB_ICONERROR : 0u);
  // Without a desktop (Wine with no display) the call returns 0 or less.
  return user32.messageBox(ownerWindow, text.c_str(), caption, type) > 0;
}

// ---------------------------------------------------------------------------
// Files and paths

std::optional<std::string> ShortPathForm(const std::string& path, std::size_t maxLength) {
  std::vector<char> buffer(MAX_PATH + 1);
  // On success the call returns the length without the terminator, which is below the buffer size;
  // when the buffer is too small it returns the size needed, terminator included. A 299-character
  // result therefore first gives 300, the buffer grows to 301, and the second pass gets 299. The
  // loop also covers a path whose short form gets longer between two calls.
  for (;;) {
    const DWORD length =
        ::GetShortPathNameA(path.c_str(), buffer.data(), ClampToDword(buffer.size()));
    if (length == 0) return std::nullopt;  // last error set by the call
    if (length < buffer.size()) {
      // The short form exists but is too long for the caller. The last error is set by hand
      // because the call itself succeeded, so that each nullopt from here comes with an error
      // code.
      if (length > maxLength) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return std::nullopt;
      }
      return std::string(buffer.data(), length);
    }
    buffer.resize(static_cast<std::size_t>(length) + 1);  // length is the size needed
  }
}

bool RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

bool RenameFile(const std::string& from, const std::string& to) {
  // An existing file at `to` is replaced. Copying is not allowed as a fallback, so a move to
  // another volume fails instead of turning into a copy and a delete.
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

namespace {

// The security identifier of the process's user, in `buffer`; null (last
// error set) when the token cannot tell.
PSID CurrentUserSid(std::vector<unsigned char>& buffer) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  // Owned from here on, so each return below closes the token. The process handle is a pseudo
  // handle and needs no closing.
  const KernelHandle owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  // The call above is expected to fail: it is made without a buffer, only to learn the size. A
  // size still at 0 means that it failed for another reason.
  if (size == 0) return nullptr;
  buffer.assign(size, 0);
  if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return nullptr;
  // The identifier lies inside `buffer`, behind the TOKEN_USER structure. The caller must keep the
  // vector alive and unchanged for as long as it uses the pointer.
  return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

}  // namespace

bool CreateOwnerOnlyFile(const std::string& path) {
  std::vector<unsigned char> user;
  const PSID sid = CurrentUserSid(user);
  if (sid == nullptr) return false;
  // One entry: the user, every right but running the file. Protected, so
  // that nothing is inherited from the folder. Wine keeps no access list:
  // it turns the list into the file's Unix mode, the user's entry into the
  // rights of the file's owner and group, so the list is given only where
  // Windows needs it (below), and Wine's own file creation, which takes the
  // Wine server's umask away from the mode, has the last word.
  const DWORD aclSize =
      sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sid);
  std::vector<unsigned char> aclBuffer(aclSize, 0);
  auto* acl = reinterpret_cast<PACL>(aclBuffer.data());
  SECURITY_DESCRIPTOR descriptor;
  if (!::InitializeAcl(acl, aclSize, ACL_REVISION) ||
      !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS & ~FILE_EXECUTE, sid) ||
      !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
      !::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return false;
  }
  // A file that is there already would keep its own access list (and under
  // Wine its mode): it goes first where it can, so that the file is new.
  (void)::DeleteFileA(path.c_str());
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  const KernelHandle file(
      ValidOrNull(::CreateFileA(path.c_str(), GENERIC_WRITE | WRITE_DAC, 0, &attributes,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!file) return false;
  if (::GetLastError() != ERROR_ALREADY_EXISTS) return true;  // created with the list
  // It could not be removed and keeps its own access list on CREATE_ALWAYS:
  // the list is set on the open file as well.
  return ::SetKernelObjectSecurity(file.get(),
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   &descriptor) != FALSE;
}

// Deleting the state ends the search through its FindHandle member. This has to be done where the
// struct is complete, which it is through handles.h.
void internal::CloseFileSearch(FileSearchState* search) { delete search; }

// Begins a search and already takes the first match, so a caller reads the name before its first
// call of Next. The old search and name are dropped first; after a failure the object holds
// neither.
bool FileSearch::Start(const std::string& pattern) {
  Close();
  name_.clear();
  WIN32_FIND_DATAA data{};
  // FindFirstFileA reports failure as INVALID_HANDLE_VALUE while FindHandle knows only null as
  // empty. Without the conversion a failed search would count as valid.
  FindHandle found(ValidOrNull(::FindFirstFileA(pattern.c_str(), &data)));
  if (!found) return false;  // last error set by the call
  search_.reset(new internal::FileSearchState{std::move(found)});
  name_ = data.cFileName;
  return true;
}

// False means the end of the matches (ERROR_NO_MORE_FILES) or a failure; the last error tells
// which. The name of the last match stays in place then.
bool FileSearch::Next() {
  if (!search_) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  WIN32_FIND_DATAA data{};
  if (!::FindNextFileA(search_.get()->search.get(), &data)) return false;
  name_ = data.cFileName;
  return true;
}

// ---------------------------------------------------------------------------
// Registry

void internal::CloseRegistryKey(RegistryKeyState* key) { delete key; }

namespace {

HKEY Key(const RegistryKeyHandle& key) { return key ? key.get()->key.get() : nullptr; }

}  // namespace

// Returns the status code itself, since registry calls do not report through the last error. The
// key held before is closed even if the new one cannot be opened.
std::uint32_t RegistryKey::Open(RegistryRoot root, const std::string& subkey) {
  Close();
  HKEY key = nullptr;
  const LONG status = ::RegOpenKeyExA(RootKey(root), subkey.c_str(), 0, KEY_READ, &key);
  if (status == ERROR_SUCCESS) key_.reset(new internal::RegistryKeyState{RegistryHandle(key)});
  return static_cast<std::uint32_t>(status);
}

// `length` goes in as the capacity of `name`, terminator included, and comes out on success as the
// length without it. The caller counts `index` up from 0 until it gets ERROR_NO_MORE_ITEMS.
std::uint32_t RegistryKey::EnumSubkey(std::uint32_t index, char* name,
                                      std::uint32_t* length) const {
  if (!key_) return ERROR_INVALID_HANDLE;
  // DWORD and std::uint32_t are different types under Windows, so the value passes through a local
  // instead of a cast pointer.
  DWORD capacity = length != nullptr ? *length : 0;
  const LONG status =
      ::RegEnumKeyExA(Key(key_), index, name, length != nullptr ? &capacity : nullptr, nullptr,
                      nullptr, nullptr, nullptr);
  if (length != nullptr) *length = capacity;
  return static_cast<std::uint32_t>(status);
}

// Gives the name and type of a value but not its data, for which the last two arguments are null;
// QueryValue fetches that by name. `length` works as in EnumSubkey.
std::uint32_t RegistryKey::EnumValue(std::uint32_t index, char* name, std::uint32_t* length,
                                     std::uint32_t* type) const {
  if (!key_) return ERROR_INVALID_HANDLE;
  DWORD capacity = length != nullptr ? *length : 0;
  DWORD valueType = REG_NONE;
  const LONG status =
      ::RegEnumValueA(Key(key_), index, name, length != nullptr ? &capacity : nullptr, nullptr,
                      type != nullptr ? &valueType : nullptr, nullptr, nullptr);
  if (length != nullptr) *length = capacity;
  if (type != nullptr) *type = valueType;
  return static_cast<std::uint32_t>(status);
}

// `size` counts bytes: the capacity going in, the bytes stored coming out, or the bytes needed
// with ERROR_MORE_DATA. With `data` null and `size` given, the call only asks for the size.
std::uint32_t RegistryKey::QueryValue(const char* name, std::uint32_t* type, void* data,
                                      std::uint32_t* size) const {
  if (!key_) return ERROR_INVALID_HANDLE;
  DWORD valueType = REG_NONE;
  DWORD dataSize = size != nullptr ? *size : 0;
  const LONG status =
      ::RegQueryValueExA(Key(key_), name, nullptr, type != nullptr ? &valueType : nullptr,
                         static_cast<LPBYTE>(data), size != nullptr ? &dataSize : nullptr);
  if (type != nullptr) *type = valueType;
  if (size != nullptr) *size = dataSize;
  return static_cast<std::uint32_t>(status);
}

std::string ExpandEnvironmentReferences(const std::string& text) {
  // Asked for the length first, then expanded into a buffer of that length;
  // again with the new length if the environment grew in between.
  DWORD needed = ::ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  // Four attempts bound the loop should the environment keep changing. When they run out, or a
  // call fails, the text is returned unexpanded.
  for (int attempt = 0; needed > 0 && attempt < 4; ++attempt) {
    std::vector<char> buffer(needed);
    const DWORD length = ::ExpandEnvironmentStringsA(text.c_str(), buffer.data(), needed);
    if (length == 0) break;
    // `length` includes the terminator, so the string is built up to the terminator and not from
    // the length.
    if (length <= needed) return std::string(buffer.data());
    needed = length;
  }
  return text;
}

// ---------------------------------------------------------------------------
// Environment and settings files

std::optional<std::string> GetEnvironmentVariable(const char* name) {
  std::vector<char> buffer(256);
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    // The result 0 stands for an unset variable as well as for an empty one, and only the last
    // error tells them apart. It is cleared above because a success need not reset it: a stale
    // ERROR_ENVVAR_NOT_FOUND would make an empty variable look unset.
    const DWORD length =
        ::GetEnvironmentVariableA(name, buffer.data(), ClampToDword(buffer.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();  // set but empty
    }
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length);  // length is the size needed, terminator included
  }
}

// nullopt passes null, which removes the variable from this process's environment.
void SetEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
  ::SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

std::vector<std::pair<std::string, std::string>> EnvironmentVariablesNamed(std::string_view name) {
  std::vector<std::pair<std::string, std::string>> found;
  LPCH block = ::GetEnvironmentStringsA();
  if (block == nullptr) return found;
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    const std::string_view text(entry);
    // "=C:=C:\dir" entries (a drive's current folder) name no variable.
    const std::size_t equals = text.find('=', 1);
    if (equals == std::string_view::npos) continue;
    if (EqualsIgnoreCase(text.substr(0, equals), name)) {
      found.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  ::FreeEnvironmentStringsA(block);
  return found;
}

std::optional<std::string> ReadUserCredential(const std::string& target) {
  PCREDENTIALA credential = nullptr;
  if (!::CredReadA(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) return std::nullopt;
  // The blob is plain bytes without a terminator, so its size sets the length of the string. The
  // system's copy is then wiped before it is freed, in that order, so that the secret does not
  // stay behind in released memory.
  std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob),
                     credential->CredentialBlobSize);
  ::SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
  ::CredFree(credential);
  return secret;
}

bool WriteUserCredential(const std::string& target, const std::string& secret) {
  // The structure takes non-const pointers, so both strings are copied. The copy of the secret is
  // wiped after the call, whether the write succeeded or not.
  std::string targetName = target;
  std::string blob = secret;
  CREDENTIALA credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = targetName.data();
  credential.CredentialBlobSize = ClampToDword(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  // Kept for this user on this machine, across log-ons.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const bool written = ::CredWriteA(&credential, 0) != FALSE;
  ::SecureZeroMemory(blob.data(), blob.size());
  return written;
}

bool DeleteUserCredential(const std::string& target) {
  return ::CredDeleteA(target.c_str(), CRED_TYPE_GENERIC, 0) != FALSE;
}

std::optional<std::string> ReadSecretLine(const char* prompt) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails for a pipe or a file, so redirected input is read without a prompt and
  // without touching any mode.
  const bool console = input != nullptr && ::GetConsoleMode(input, &mode);
  if (console) {
    // The prompt goes to stderr so that it does not mix with output redirected from stdout.
    std::fputs(prompt, stderr);
    ::SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  }
  // Echo is off while this line is read, and the saved mode is put back right after it, also when
  // no line could be read.
  std::optional<std::string> line = internal::ReadLine(stdin);
  if (console) {
    ::SetConsoleMode(input, mode);
    std::fputc('\n', stderr);  // the line end that was not echoed
  }
  return line;
}

std::string ReadIniString(const std::string& file, const char* section, const char* key,
                          const char* defaultValue, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  std::vector<char> buffer(bufferSize);
  const DWORD length = ::GetPrivateProfileStringA(section, key, defaultValue, buffer.data(),
                                                  ClampToDword(bufferSize), file.c_str());
  // bufferSize counts the terminator, so a longer value is cut: a size of 10 gives at most 9
  // characters.
  return std::string(buffer.data(), length < bufferSize ? length : bufferSize - 1);
}

// ---------------------------------------------------------------------------
// Processes and windows

WindowHandle GetForegroundWindow() {
  const User32& user32 = WindowFunctions();
  return user32.getForegroundWindow != nullptr ? user32.getForegroundWindow() : nullptr;
}

void SetForegroundWindow(WindowHandle window) {
  const User32& user32 = WindowFunctions();
  if (user32.setForegroundWindow != nullptr) {
    user32.setForegroundWindow(static_cast<HWND>(window));
  }
}

namespace {

BOOL CALLBACK TakeUnownedVisibleWindow(HWND window, LPARAM found) {
  const User32& user32 = WindowFunctions();
  if (!user32.isWindowVisible(window) || user32.getWindow(window, GW_OWNER) != nullptr) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

WindowHandle MainWindowOfCurrentThread() {
  const User32& user32 = WindowFunctions();
  if (user32.enumThreadWindows == nullptr || user32.isWindowVisible == nullptr ||
      user32.getWindow == nullptr) {
    return nullptr;
  }
  HWND found = nullptr;
  user32.enumThreadWindows(::GetCurrentThreadId(), &TakeUnownedVisibleWindow,
                           reinterpret_cast<LPARAM>(&found));
  return found;
}

// Closes the process and thread handles through their owners; a process still running goes on
// running.
void internal::CloseProcess(ProcessState* process) { delete process; }

bool Process::Start(const std::string& program, const std::string& commandLine) {
  process_.reset();
  // The new program gets this process's own startup information, with only the show value changed.
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  ::GetStartupInfoA(&startup);
  startup.wShowWindow |= SW_SHOW;
  // CreateProcessA may write to the command line, so it gets a copy.
  std::vector<char> mutableCommandLine(commandLine.begin(), commandLine.end());
  mutableCommandLine.push_back('\0');
  PROCESS_INFORMATION information{};
  // No handles are inherited; the two nulls before the startup data hand on this process's
  // environment and current directory.
  if (!::CreateProcessA(program.c_str(), mutableCommandLine.data(), nullptr, nullptr, FALSE,
                        kProcessCreationFlags, nullptr, nullptr, &startup, &information)) {
    return false;  // last error set by the call
  }
  process_.reset(new internal::ProcessState{KernelHandle(information.hProcess),
                                            KernelHandle(information.hThread)});
  return true;
}

// Blocks without a time limit until the program ends. The handle stays open, so a second call
// returns the same code again.
std::uint32_t Process::Wait() {
  if (!process_) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFFu;
  }
  const HANDLE process = process_.get()->process.get();
  ::WaitForSingleObject(process, INFINITE);
  DWORD exitCode = 0;
  if (!::GetExitCodeProcess(process, &exitCode)) return 0xFFFFFFFFu;
  return exitCode;
}

// ---------------------------------------------------------------------------
// Clock

LocalDate internal::SystemLocalDate() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  LocalDate date;
  date.day = now.wDay;
  date.month = now.wMonth;
  date.year = now.wYear;
  return date;
}

}  // namespace zeb::platform
