// javaw.exe for Wine: the Java runtime that the module starts to run the importer. It runs the
// machine's Java (/usr/bin/java) with the same arguments, waits for it and exits with its exit
// status, so that the module's wait for the process covers the whole import. Java ends when this
// program is ended.
//
// A Windows program is needed here: Wine starts a POSIX program directly, but the process handle
// that the module then waits on does not follow it. The Windows paths among the arguments (also
// 8.3 short ones) are turned into the machine's paths on the way: every entry of the -classpath
// value (entries separated by ";" become entries separated by ":"), the value of every -Dname=value
// option and every plain argument that is a Windows path. No shell is involved: Java receives the
// arguments as an argument vector.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kJava[] = "/usr/bin/java";
// Java runs under setpriv with a parent-death signal: when this program is ended (TerminateProcess
// under Wine ends its machine process, and with it the thread that started Java), the machine
// kills Java as well, so an importer that was given up for ended does not go on loading.
constexpr const char* kEndWithParent[] = {"/usr/bin/setpriv", "--pdeathsig", "KILL", "--"};
// Java gets the environment that this program was given. Wine starts a process with the machine
// environment of its parent's machine process, whatever the parent removed from the Windows
// environment: a machine variable that the Windows environment does not hold is removed before
// Java starts. Wine itself never hands HOME and PWD to Windows programs; those stay. The machine
// side does the removal (this program cannot read its own machine environment: Wine opens
// /proc/self as the Wine server's): a shell, the machine process's child, unsets every exported
// variable whose name (in capitals) is not among those of its first argument, then runs the rest.
// It also sets the umask 077, so that the files Java writes (the importer's log, say) are the
// user's alone whatever umask the Wine session was started with.
constexpr char kShell[] = "/bin/sh";
constexpr char kKeepOnlyScript[] =
    "umask 077; for name in $(env | /usr/bin/awk -v keep=\" $1 \" "
    "'match($0, /^[A-Za-z_][A-Za-z0-9_]*=/) { n = substr($0, 1, RLENGTH - 1); "
    "if (index(keep, \" \" toupper(n) \" \") == 0) print n }'); do unset \"$name\"; done; "
    "shift; exec \"$@\"";
constexpr const char* kMachineOnlyVariables[] = {"HOME", "PWD"};
constexpr int kCannotRun = 127;  // exit status when Java cannot be started, as a shell's

// Text in UTF-8, the machine's encoding of arguments.
std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// The two functions through which Wine lets a Windows program reach the machine.
class WineBridge {
 public:
  // Looks the functions up; ok() is false when not running under Wine.
  WineBridge()
      : unixFileName_(Lookup<UnixFileNameFn>(L"kernel32.dll", "wine_get_unix_file_name")),
        spawn_(Lookup<SpawnFn>(L"ntdll.dll", "__wine_unix_spawnvp")) {}

  bool ok() const { return unixFileName_ != nullptr && spawn_ != nullptr; }

  // The machine's path for a Windows path; nullopt when Wine cannot map it.
  std::optional<std::string> UnixPath(std::wstring_view windowsPath) const {
    std::wstring path(windowsPath);
    std::unique_ptr<char, HeapDeleter> unix(unixFileName_(path.c_str()));
    if (!unix) return std::nullopt;
    return std::string(unix.get());
  }

  // Runs argv (argv[0] a machine path) and waits; its exit status, or nullopt when it did not
  // start. A status above 255 is Wine's report that the program could not be executed.
  std::optional<int> Run(const std::vector<std::string>& args) const {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto status = static_cast<unsigned long>(spawn_(argv.data(), 1));
    if (status > 255) return std::nullopt;
    return static_cast<int>(status);
  }

 private:
  using UnixFileNameFn = char*(CDECL*)(const wchar_t*);
  using SpawnFn = LONG(CDECL*)(char* const*, int);

  // wine_get_unix_file_name allocates its answer on the process heap.
  struct HeapDeleter {
    void operator()(char* p) const { HeapFree(GetProcessHeap(), 0, p); }
  };

  template <typename Fn>
  static Fn Lookup(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);
    if (handle == nullptr) return nullptr;
    // GetProcAddress returns a generic function pointer; the cast through void* names the
    // function's real type without a warning about unrelated function types.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
  }

  UnixFileNameFn unixFileName_ = nullptr;
  SpawnFn spawn_ = nullptr;
};

// The names of this process's Windows environment in capitals, separated by blanks, with the
// machine-only names.
std::string WindowsVariableNames() {
  std::string names;
  for (const char* name : kMachineOnlyVariables) names += std::string(name) + " ";
  LPWCH block = GetEnvironmentStringsW();
  if (block == nullptr) return names;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    std::wstring_view text(entry);
    const size_t equals = text.find(L'=', 1);  // "=C:=C:\dir" entries name no variable
    if (text.front() == L'=' || equals == std::wstring_view::npos) continue;
    std::wstring name(text.substr(0, equals));
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    names += Utf8(name) + " ";
  }
  FreeEnvironmentStringsW(block);
  return names;
}

// The machine command that runs Java's argument vector `java`: the shell that keeps only the
// variables of the Windows environment, setpriv with the parent-death signal, then Java.
std::vector<std::string> MachineCommand(std::vector<std::string> java) {
  std::vector<std::string> command{kShell, "-c", kKeepOnlyScript, kShell, WindowsVariableNames()};
  command.insert(command.end(), std::begin(kEndWithParent), std::end(kEndWithParent));
  command.insert(command.end(), std::make_move_iterator(java.begin()),
                 std::make_move_iterator(java.end()));
  return command;
}

// "C:\..." or "C:/..." (drive letter, colon, separator) or "\\server\...".
bool IsWindowsPath(std::wstring_view text) {
  bool drive = text.size() >= 3 && std::iswalpha(text[0]) && text[1] == L':' &&
               (text[2] == L'\\' || text[2] == L'/');
  bool unc = text.size() >= 2 && text[0] == L'\\' && text[1] == L'\\';
  return drive || unc;
}

// A Windows path as the machine's path; any other text (or a path Wine cannot map) unchanged.
std::string MachineText(const WineBridge& wine, std::wstring_view text) {
  if (IsWindowsPath(text)) {
    if (std::optional<std::string> path = wine.UnixPath(text)) return *path;
  }
  return Utf8(text);
}

// A Windows class path ("a;b") as the machine's ("a:b"); empty entries are dropped.
std::string MachineClassPath(const WineBridge& wine, std::wstring_view classPath) {
  std::string out;
  while (!classPath.empty()) {
    size_t end = classPath.find(L';');
    std::wstring_view entry = classPath.substr(0, end);
    if (!entry.empty()) {
      if (!out.empty()) out += ':';
      out += MachineText(wine, entry);
    }
    if (end == std::wstring_view::npos) break;
    classPath.remove_prefix(end + 1);
  }
  return out;
}

// Java's argument vector for this program's arguments (args[0], this program, excluded).
std::vector<std::string> JavaArguments(const WineBridge& wine,
                                       const std::vector<std::wstring_view>& args) {
  std::vector<std::string> out{kJava};
  bool programArguments = false;  // after the main class (or -jar FILE)
  for (size_t i = 0; i < args.size(); ++i) {
    std::wstring_view a = args[i];
    if (programArguments) {
      out.push_back(MachineText(wine, a));
    } else if ((a == L"-classpath" || a == L"-cp" || a == L"--class-path") && i + 1 < args.size()) {
      out.push_back(Utf8(a));
      out.push_back(MachineClassPath(wine, args[++i]));
    } else if (a == L"-jar" && i + 1 < args.size()) {
      out.push_back(Utf8(a));
      out.push_back(MachineText(wine, args[++i]));
      programArguments = true;
    } else if (a.starts_with(L"-D") && a.find(L'=') != std::wstring_view::npos) {
      size_t value = a.find(L'=') + 1;
      out.push_back(Utf8(a.substr(0, value)) + MachineText(wine, a.substr(value)));
    } else {
      out.push_back(Utf8(a));
      programArguments = !a.starts_with(L'-');  // the main class
    }
  }
  return out;
}

// The arguments of this process by the Windows rules, owned for the program's lifetime.
class CommandLine {
 public:
  CommandLine() : argv_(CommandLineToArgvW(GetCommandLineW(), &argc_)) {}
  ~CommandLine() { LocalFree(argv_); }
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // The arguments after the program's own name.
  std::vector<std::wstring_view> Arguments() const {
    std::vector<std::wstring_view> args;
    for (int i = 1; argv_ != nullptr && i < argc_; ++i) args.emplace_back(argv_[i]);
    return args;
  }

 private:
  int argc_ = 0;
  LPWSTR* argv_;
};

}  // namespace

int main() {
  WineBridge wine;
  if (!wine.ok()) {
    std::fputs("javaw.exe: this Java runtime runs only under Wine\n", stderr);
    return kCannotRun;
  }
  CommandLine commandLine;
  std::optional<int> status =
      wine.Run(MachineCommand(JavaArguments(wine, commandLine.Arguments())));
  if (!status) {
    std::fprintf(stderr, "javaw.exe: %s cannot be started (by %s)\n", kJava, kShell);
    return kCannotRun;
  }
  return *status;
}
