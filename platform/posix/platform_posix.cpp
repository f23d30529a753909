// The platform layer on POSIX systems (native builds): the same behaviour as
// the Win32 layer where the tests rely on it, with Windows error codes.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "text/text.h"

extern char** environ;

namespace zeb::platform {
namespace {

thread_local std::uint32_t t_lastError = kErrorSuccess;

constexpr std::uint32_t kErrorInvalidFunction = 1;
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorInsufficientBuffer = 122;
constexpr std::uint32_t kErrorAlreadyExists = 183;
constexpr std::uint32_t kErrorBadExeFormat = 193;
constexpr std::uint32_t kErrorFilenameTooLong = 206;

// The directory part of `path` ("." when it has none).
std::string ParentDirectory(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The Windows code for a failed call on `path` that set `error`: a missing
// file in an existing directory is "file not found", a missing directory
// "path not found", as the Windows file calls report them.
std::uint32_t WindowsCodeForErrno(int error, const std::string& path) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return IsDirectory(ParentDirectory(path)) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kErrorAccessDenied;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case EINVAL:
      return kErrorInvalidParameter;
    case EEXIST:
      return kErrorAlreadyExists;
    case ENOEXEC:
      return kErrorBadExeFormat;
    case ENAMETOOLONG:
      return kErrorFilenameTooLong;
    default:
      return kErrorInvalidFunction;
  }
}

// Windows file-name patterns know only '*' and '?'; every other character,
// fnmatch's '[' and '\' included, stands for itself.
std::string EscapeForFnmatch(std::string_view pattern) {
  std::string escaped;
  escaped.reserve(pattern.size());
  for (const char c : pattern) {
    if (c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Whether `name` matches the escaped pattern without regard to case, as
// Windows file searches do; a trailing ".*" also matches names without a
// dot ("*.*" is every name).
bool NameMatches(const std::string& pattern, const char* name) {
  if (::fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0) return true;
  const std::size_t n = pattern.size();
  if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' &&
      (n < 3 || pattern[n - 3] != '\\')) {
    const std::string shorter = pattern.substr(0, n - 2);
    return ::fnmatch(shorter.c_str(), name, FNM_CASEFOLD) == 0;
  }
  return false;
}

std::string Trim(std::string_view text) { return std::string(zeb::Trim(text, " \t\r\n")); }

// A child that nobody waits for any more goes on running; it is reaped here
// if it has already ended, so that it does not stay behind as a zombie.
void ReapIfEnded(pid_t pid) {
  if (pid <= 0) return;
  int status = 0;
  ::waitpid(pid, &status, WNOHANG);
}

}  // namespace

// State of one directory search: the open directory, the file-name part of
// the pattern and how many of "." and ".." have been considered (they come
// first, as on Windows).
struct internal::FileSearchState {
  ~FileSearchState() {
    if (directory != nullptr) ::closedir(directory);
  }
  DIR* directory = nullptr;
  std::string pattern;
  int dotsConsidered = 0;
};

// A started child: its process id until it has been waited for, then its
// exit code.
struct internal::ProcessState {
  pid_t pid = -1;
  std::uint32_t exitCode = 0;
};

// ---------------------------------------------------------------------------
// System errors

std::uint32_t LastErrorCode() { return t_lastError; }

void SetLastErrorCode(std::uint32_t code) { t_lastError = code; }

std::string SystemErrorText(std::uint32_t code) {
  switch (code) {
    case kErrorSuccess:
      return "The operation completed successfully.";
    case kErrorInvalidFunction:
      return "Incorrect function.";
    case kErrorFileNotFound:
      return "The system cannot find the file specified.";
    case kErrorPathNotFound:
      return "The system cannot find the path specified.";
    case kErrorAccessDenied:
      return "Access is denied.";
    case kErrorInvalidHandle:
      return "The handle is invalid.";
    case kErrorNotEnoughMemory:
      return "Not enough memory resources are available to process this command.";
    case kErrorNoMoreFiles:
      return "There are no more files.";
    case kErrorSharingViolation:
      return "The process cannot access the file because it is being used by another process.";
    case kErrorInvalidParameter:
      return "The parameter is incorrect.";
    case kErrorInsufficientBuffer:
      return "The data area passed to a system call is too small.";
    case kErrorAlreadyExists:
      return "Cannot create a file when that file already exists.";
    case kErrorBadExeFormat:
      return "%1 is not a valid Win32 application.";
    case kErrorFilenameTooLong:
      return "The filename or extension is too long.";
    case kErrorMoreData:
      return "More data is available.";
    case kErrorNoMoreItems:
      return "No more data is available.";
    case kErrorNotFound:
      return "Element not found.";
    default:
      return "Unknown error " + std::to_string(code);
  }
}

// ---------------------------------------------------------------------------
// Message boxes: there is no desktop, so the caller writes the line.

bool internal::ShowSystemMessageBox(const std::string&, const char*, MessageIcon, MessageOwner) {
  return false;
}

// ---------------------------------------------------------------------------
// Files and paths

std::optional<std::string> ShortPathForm(const std::string& path, std::size_t maxLength) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    SetLastErrorCode(WindowsCodeForErrno(errno, path));
    return std::nullopt;
  }
  if (path.size() > maxLength) {
    SetLastErrorCode(kErrorInsufficientBuffer);
    return std::nullopt;
  }
  return path;
}

bool RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  SetLastErrorCode(WindowsCodeForErrno(errno, path));
  return false;
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  SetLastErrorCode(WindowsCodeForErrno(errno, from));
  return false;
}

bool CreateOwnerOnlyFile(const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) {
    SetLastErrorCode(WindowsCodeForErrno(errno, path));
    return false;
  }
  // A file that was there already keeps its mode on open: set it as well.
  const bool restricted = ::fchmod(file, 0600) == 0;
  if (!restricted) SetLastErrorCode(WindowsCodeForErrno(errno, path));
  ::close(file);
  return restricted;
}

void internal::CloseFileSearch(FileSearchState* search) { delete search; }

bool FileSearch::Start(const std::string& pattern) {
  Close();
  name_.clear();
  const std::size_t slash = pattern.find_last_of('/');
  const std::string directory = ParentDirectory(pattern);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) {
    const int error = errno;
    SetLastErrorCode(error == ENOENT || error == ENOTDIR ? kErrorPathNotFound
                                                         : WindowsCodeForErrno(error, directory));
    return false;
  }
  search_.reset(new internal::FileSearchState);
  search_.get()->directory = dir;
  search_.get()->pattern =
      EscapeForFnmatch(slash == std::string::npos ? std::string_view(pattern)
                                                  : std::string_view(pattern).substr(slash + 1));
  if (Next()) return true;
  Close();
  SetLastErrorCode(kErrorFileNotFound);
  return false;
}

bool FileSearch::Next() {
  if (!search_) {
    SetLastErrorCode(kErrorInvalidHandle);
    return false;
  }
  internal::FileSearchState* search = search_.get();
  static constexpr const char* kDots[] = {".", ".."};
  while (search->dotsConsidered < 2) {
    const char* dots = kDots[search->dotsConsidered++];
    if (NameMatches(search->pattern, dots)) {
      name_ = dots;
      return true;
    }
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(search->directory);
    if (entry == nullptr) {
      SetLastErrorCode(errno == 0 ? kErrorNoMoreFiles : WindowsCodeForErrno(errno, "."));
      return false;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (NameMatches(search->pattern, entry->d_name)) {
      name_ = entry->d_name;
      return true;
    }
  }
}

// ---------------------------------------------------------------------------
// Registry: see memory_registry.cpp.

std::string ExpandEnvironmentReferences(const std::string& text) {
  std::string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('%', pos);
    if (open == std::string::npos) {
      result.append(text, pos, std::string::npos);
      break;
    }
    result.append(text, pos, open - pos);
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string::npos) {
      result.append(text, open, std::string::npos);
      break;
    }
    const std::string name = text.substr(open + 1, close - open - 1);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value != nullptr) {
      result += value;
    } else {
      result.append(text, open, close - open + 1);  // unknown: "%NAME%" as it is
    }
    pos = close + 1;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Environment and settings files

std::optional<std::string> GetEnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    SetLastErrorCode(203);  // ERROR_ENVVAR_NOT_FOUND
    return std::nullopt;
  }
  return std::string(value);
}

void SetEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

std::vector<std::pair<std::string, std::string>> EnvironmentVariablesNamed(std::string_view name) {
  std::vector<std::pair<std::string, std::string>> found;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=', 1);
    if (equals == std::string_view::npos) continue;
    if (EqualsIgnoreCase(text.substr(0, equals), name)) {
      found.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  return found;
}

namespace {

// The folder of the credential files, "" when neither XDG_CONFIG_HOME nor
// HOME is set.
std::string CredentialFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && *config == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  return base + "/zebexport/credentials";
}

// The file of `target`: every character other than a letter, a digit, "-"
// and "." written as "_" and its two hexadecimal digits.
std::string CredentialFile(const std::string& folder, const std::string& target) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (const char c : target) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.') {
      name += c;
    } else {
      name += '_';
      name += kHex[u >> 4];
      name += kHex[u & 15];
    }
  }
  return folder + "/" + name;
}

// Creates `folder` and its parents; the last level for its owner alone.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    const std::string parent = folder.substr(0, slash);
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

std::optional<std::string> ReadUserCredential(const std::string& target) {
  const std::string folder = CredentialFolder();
  if (folder.empty()) return std::nullopt;
  std::ifstream in(CredentialFile(folder, target), std::ios::binary);
  if (!in) {
    SetLastErrorCode(kErrorNotFound);
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteUserCredential(const std::string& target, const std::string& secret) {
  const std::string folder = CredentialFolder();
  if (folder.empty() || !MakeFolders(folder)) {
    SetLastErrorCode(kErrorPathNotFound);
    return false;
  }
  const std::string path = CredentialFile(folder, target);
  // Written whole under another name, then put in place.
  const std::string part = path + ".part";
  if (!CreateOwnerOnlyFile(part)) return false;
  std::FILE* file = std::fopen(part.c_str(), "wb");
  bool written =
      file != nullptr && std::fwrite(secret.data(), 1, secret.size(), file) == secret.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written || !RenameFile(part, path)) {
    (void)RemoveFile(part);
    SetLastErrorCode(kErrorAccessDenied);
    return false;
  }
  return true;
}

bool DeleteUserCredential(const std::string& target) {
  const std::string folder = CredentialFolder();
  if (!folder.empty() && ::unlink(CredentialFile(folder, target).c_str()) == 0) return true;
  SetLastErrorCode(errno == ENOENT || folder.empty() ? kErrorNotFound : kErrorAccessDenied);
  return false;
}

std::optional<std::string> ReadSecretLine(const char* prompt) {
  termios saved{};
  const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::fputs(prompt, stderr);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::optional<std::string> line = internal::ReadLine(stdin);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);  // the line end that was not echoed
  }
  return line;
}

std::string ReadIniString(const std::string& file, const char* section, const char* key,
                          const char* defaultValue, std::size_t bufferSize) {
  // The default loses its trailing blanks, as the private-profile reader's does.
  std::string result = defaultValue != nullptr ? defaultValue : "";
  while (!result.empty() && result.back() == ' ') result.pop_back();
  if (section != nullptr && key != nullptr) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool inSection = false;
    bool first = true;
    while (in && std::getline(in, line)) {
      std::string_view view(line);
      if (first && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
      first = false;
      const std::string trimmed = Trim(view);
      if (trimmed.empty() || trimmed[0] == ';') continue;
      if (trimmed[0] == '[') {
        const std::size_t close = trimmed.find(']');
        const std::string name = Trim(std::string_view(trimmed).substr(
            1, close == std::string::npos ? std::string::npos : close - 1));
        inSection = EqualsIgnoreCase(name, Trim(section));
        continue;
      }
      if (!inSection) continue;
      const std::size_t equals = trimmed.find('=');
      const std::string lineKey = Trim(std::string_view(trimmed).substr(0, equals));
      if (!EqualsIgnoreCase(lineKey, Trim(key))) continue;
      std::string value = equals == std::string::npos
                              ? std::string()
                              : Trim(std::string_view(trimmed).substr(equals + 1));
      // A value enclosed in matching quotes is given without them.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      result = std::move(value);
      break;
    }
  }
  if (bufferSize == 0) return {};
  if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
  return result;
}

// ---------------------------------------------------------------------------
// Processes and windows: no windows on this system.

WindowHandle GetForegroundWindow() { return nullptr; }

void SetForegroundWindow(WindowHandle) {}

WindowHandle MainWindowOfCurrentThread() { return nullptr; }

void internal::CloseProcess(ProcessState* process) {
  ReapIfEnded(process->pid);
  delete process;
}

bool Process::Start(const std::string& program, const std::string& commandLine) {
  process_.reset();
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  if (arguments.empty()) arguments.push_back(program);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    SetLastErrorCode(error == ENOENT ? kErrorFileNotFound : WindowsCodeForErrno(error, program));
    return false;
  }
  process_.reset(new internal::ProcessState{pid, 0});
  return true;
}

std::uint32_t Process::Wait() {
  if (!process_) {
    SetLastErrorCode(kErrorInvalidHandle);
    return 0xFFFFFFFFu;
  }
  internal::ProcessState& state = *process_.get();
  if (state.pid <= 0) return state.exitCode;  // already waited for
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(state.pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  state.pid = -1;
  if (result < 0) {
    SetLastErrorCode(kErrorInvalidHandle);
    state.exitCode = 0xFFFFFFFFu;
  } else if (WIFEXITED(status)) {
    state.exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
  } else {
    // Ended by a signal: the shells' convention, 128 + the signal number.
    state.exitCode = 128u + static_cast<std::uint32_t>(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  return state.exitCode;
}

// ---------------------------------------------------------------------------
// Clock

LocalDate internal::SystemLocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  LocalDate date;
  date.day = local.tm_mday;
  date.month = local.tm_mon + 1;
  date.year = local.tm_year + 1900;
  return date;
}

}  // namespace zeb::platform
