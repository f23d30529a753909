/*
 * Gives tests their own temporary folder, the location of the running program, and simple reads
 * and checks of files. A TempDirectory creates its folder on construction, builds every path below
 * it through Path, and removes the whole tree on destruction, so paths it returned are of use only
 * while it lives. The Windows and native branches differ in how they find the process, the program
 * and a file's access rights.
 */
#include "tests/support/files.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zeb::testing {

namespace fs = std::filesystem;

namespace {

// On Windows the preferred separator is a wchar_t, so it is narrowed to fit the char strings built
// here.
constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

unsigned long ProcessId() {
#ifdef _WIN32
  return static_cast<unsigned long>(::GetCurrentProcessId());
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// A short folder name (tests build long paths below it) that no other test
// program running at the same time makes.
std::string UniqueName() {
  // The counter is shared by all threads of the process, so two calls at the same clock reading
  // still get different names.
  static std::atomic<int> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // The remainder keeps the clock part to at most eight digits, which bounds the length of the
  // name.
  return "zt" + std::to_string(ProcessId()) + "_" + std::to_string(now % 100000000) + "_" +
         std::to_string(counter++);
}

}  // namespace

TempDirectory::TempDirectory() {
  const fs::path base = fs::temp_directory_path();
  // create_directories returns false when the folder already exists, so the loop draws a new name
  // until it has really made one. Other failures throw.
  fs::path folder = base / UniqueName();
  // A folder left by an earlier program of the same process id is not reused.
  while (!fs::create_directories(folder)) folder = base / UniqueName();
  folder.make_preferred();
  path_ = folder.string();
  while (path_.size() > 1 && (path_.back() == '/' || path_.back() == '\\')) path_.pop_back();
}

TempDirectory::~TempDirectory() {
  // The error_code form keeps remove_all from reporting failure by an exception, which must not
  // leave a destructor. A folder that cannot be removed stays behind silently.
  std::error_code ignored;
  fs::remove_all(fs::path(path_), ignored);
}

std::string TempDirectory::Path(const std::string& relative) const {
  std::string path = path_;
  std::string level;
  std::istringstream levels(relative);
  // Splitting at '/' gives an empty level for a doubled slash, which is skipped: "a//b" adds just
  // the levels a and b.
  while (std::getline(levels, level, '/')) {
    if (!level.empty()) path += kSeparator + level;
  }
  return path;
}

std::string TempDirectory::MakeDirectory(const std::string& relative) const {
  const std::string path = Path(relative);
  // A folder that already exists is not an error, so repeated calls with the same name work.
  fs::create_directories(fs::path(path));
  return path;
}

std::string TempDirectory::WriteFile(const std::string& relative, const std::string& bytes) const {
  const std::string path = Path(relative);
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the stream state only after this.
  // The test below also covers a failed open.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TestProgramPath() {
#ifdef _WIN32
  char buffer[MAX_PATH * 4] = {};
  // The returned length excludes the ending NUL, so the string holds the path alone.
  const DWORD length = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return std::string(buffer, length);
#else
  return fs::read_symlink("/proc/self/exe").string();
#endif
}

std::string TestProgramDirectory() { return fs::path(TestProgramPath()).parent_path().string(); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  // For an empty file this insertion sets the fail bit of `bytes`, but str() still returns the
  // empty text.
  bytes << in.rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  std::error_code error;
  // With the error_code form a path that cannot be examined counts as absent instead of throwing.
  return fs::exists(fs::path(path), error);
}

std::string OwnerOnlyProblem(const std::string& path) {
#ifdef _WIN32
  // The first call passes no buffer and serves only to learn the size; if it stays 0, the query
  // itself failed.
  DWORD size = 0;
  ::GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  if (size == 0)
    return "its security cannot be read (error " + std::to_string(::GetLastError()) + ")";
  std::vector<unsigned char> descriptor(size);
  if (!::GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size,
                          &size)) {
    return "its security cannot be read (error " + std::to_string(::GetLastError()) + ")";
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  // A missing or null access list grants everybody full access, unlike an empty one, which grants
  // nobody any.
  if (!::GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted) || !present ||
      acl == nullptr) {
    return "it has no access list (everybody may use it)";
  }
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return "no process token";
  unsigned char user[512];
  DWORD userSize = sizeof user;
  const bool known = ::GetTokenInformation(token, TokenUser, user, sizeof user, &userSize) != 0;
  ::CloseHandle(token);
  if (!known) return "the current user is unknown";
  // This is the user running the test, not the owner recorded in the file. The pointer leads into
  // `user`, which must outlive it.
  const PSID owner = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
  // The local system account may appear beside the user: Windows grants it
  // access anyway, and Wine, which keeps no access list of its own, reports
  // one made from the file's mode, with that account in it.
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  if (!::AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                  &system)) {
    return "the system account is unknown";
  }
  std::string problem;
  bool ownerAllowed = false;
  for (DWORD i = 0; i < acl->AceCount && problem.empty(); ++i) {
    void* entry = nullptr;
    if (!::GetAce(acl, i, &entry)) {
      problem = "an access entry cannot be read";
      // Leaving the loop rather than the function lets FreeSid below release the system account's
      // SID.
      break;
    }
    const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    // Entries of other types are passed over before SidStart is read, as the cast fits this type
    // only.
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    // SidStart is merely the first part of a SID of variable length stored within the entry, hence
    // its address is used.
    auto* sid = const_cast<DWORD*>(&ace->SidStart);
    if (::EqualSid(sid, owner)) {
      ownerAllowed = true;
    } else if (!::EqualSid(sid, system)) {
      problem = "its access list allows another account";
    }
  }
  ::FreeSid(system);
  // An empty list, or one naming only the system account, ends here.
  if (problem.empty() && !ownerAllowed) problem = "its access list does not allow the user";
  return problem;
#else
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return "it does not exist";
  // The mask drops the file type but keeps the set-id and sticky bits, so mode 04600 is reported
  // too. Text such as "0644" needs five of the eight bytes below.
  const unsigned mode = info.st_mode & 07777;
  if (mode != 0600) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return std::string("its mode is ") + text;
  }
  return {};
#endif
}

}  // namespace zeb::testing
