// Bad input from the host's side: the stand-in host's project file, the
// registry values and environment variables the loader reads, and the
// command line of zebhost.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert/converter.h"
#include "harness/host/standin_host.h"
#include "load/discovery.h"
#include "load/import_run.h"
#include "platform/platform.h"
#include "settings/p3project.h"
#include "tests/robustness/network_file_check.h"
#include "tests/support/files.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/memory_registry.h"

// POSIX leaves the declaration of this variable to the program. RunZebhost hands it to posix_spawn
// so that the child gets this process's environment.
extern char** environ;
#endif

namespace zeb {
namespace {

namespace fs = std::filesystem;
using testing::TempDirectory;

// The "wb" mode and the explicit size put the bytes on disk unchanged, embedded NULs and lone
// carriage returns included. ASSERT_NE returns only from this helper, so after a failed open the
// calling test still runs on; it also requires that the helper return void.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// memchr looks at no more than `size` bytes, so a field that lost its terminator gives false.
// strlen would run on past the field's end instead.
bool Terminated(const char* field, std::size_t size) {
  return std::memchr(field, '\0', size) != nullptr;
}

// ---------------------------------------------------------------------------
// The stand-in host's project file.

struct ProjectText {
  // Goes into the failure messages only; it is how a failing case is told from the others in the
  // loop.
  std::string name;
  std::string text;
};

// Builds the malformed and borderline texts. `folder` should be an existing directory, so that a
// text naming it is not turned down merely because its directory is missing.
std::vector<ProjectText> ProjectTexts(const std::string& folder) {
  const std::string longName(10000, 'N');
  // The texts with a NUL inside are built with an explicit length, because a std::string made from
  // a bare literal ends at the first NUL and would silently drop the rest of the case.
  std::vector<ProjectText> cases = {
      {"empty", ""},
      {"line feeds only", "\n\n\n"},
      {"carriage returns only", "\r\r\r"},
      {"no final line feed", "[Project]\nName=P\nDirectory=" + folder},
      {"carriage returns as line ends", "[Project]\rName=P\rDirectory=" + folder + "\r"},
      {"CR LF line ends", "[Project]\r\nName=P\r\nDirectory=" + folder + "\r\n"},
      {"NUL in a section name", std::string("[Pro\0ject]\nName=P\n", 19)},
      {"NUL in a value", std::string("[Project]\nName=P\0Q\nDirectory=", 28) + folder + "\n"},
      {"8-bit characters", "[Project]\nName=\xE9\xFF\x80\nDirectory=" + folder + "\n"},
      {"8-bit section", "[\xFF\xFE]\nName=P\n"},
      {"tabs", "[Project]\n\tName\t=\tP\t\nDirectory\t=\t" + folder + "\n"},
      {"unclosed section", "[Project\nName=P\n"},
      {"key without value", "[Project]\nName\n"},
      {"value before any section", "Name=P\n"},
      {"equals only", "[Project]\n=\n"},
      {"empty section name", "[]\nName=P\n"},
      {"config section without number", "[Config ]\nA=1\n"},
      {"config section with junk number", "[Config -12ab]\nA=1\n"},
      {"config section with huge number", "[Config 99999999999999999999]\nA=1\n"},
      {"name of 10,000", "[Project]\nName=" + longName + "\nDirectory=" + folder + "\n"},
      {"line of 10,000 without equals", "[Project]\n" + longName + "\n"},
      {"section of 10,000", "[" + longName + "]\n"},
      {"config item of 10,000", "[Project]\nName=P\nDirectory=" + folder +
                                    "\n[Config 2227]\nPrimavera Project Name=" + longName + "\n"},
      {"user name of 10,000", "[Project]\nName=P\nDirectory=" + folder +
                                  "\n[Settings\\Schedule]\nUserName=" + longName + "\n"},
  };
  // The neighbouring lengths take the name just below, onto and just past 179 characters, so that
  // a limit that is off by one there shows up.
  for (std::size_t length : {1u, 178u, 179u, 180u}) {
    cases.push_back(
        {"name of " + std::to_string(length),
         "[Project]\nName=" + std::string(length, 'P') + "\nDirectory=" + folder + "\n"});
  }
  // The test checks the path fields over 260 bytes: 259 characters and a terminator just fill
  // them, while 260 characters leave no room for the terminator. The length of 2000 also exceeds
  // the 1024 bytes checked for the interface file.
  for (std::size_t length : {259u, 260u, 261u, 300u, 2000u}) {
    std::string path = folder + platform::kPathSeparator;
    // `length` is the length of the whole path, not of the padding. The x's follow the separator
    // and so name an entry below `folder`; a `folder` longer than `length` would be cut short
    // instead.
    path.resize(length, 'x');
    cases.push_back({"directory of " + std::to_string(length),
                     "[Project]\nName=P\nDirectory=" + path + "\n[Host]\nDataDir=" + path +
                         "\nInstallDir=" + path + "\n"});
  }
  // A well-formed text with several sections, cut below after each of its characters. A cut at 5
  // leaves "[Proj" and a cut at 9 leaves "[Project]" without its line feed; the last round gives
  // the whole text. Length 0 is left out because the "empty" case has it.
  const std::string full = "[Project]\nName=Estimate\nScenario=Base\nDirectory=" + folder +
                           "\n[Config 2227]\nPrimavera Project Name=DEMO\n";
  for (std::size_t length = 1; length <= full.size(); ++length) {
    cases.push_back({"cut at " + std::to_string(length), full.substr(0, length)});
  }
  return cases;
}

// Every project file is either taken or refused with a one-line reason that
// fits the caller's buffer; the settings and a conversion built on what was
// taken keep their fields terminated and do not crash.
TEST(ProjectFileTest, BadFilesAreTakenOrRefusedWithinTheErrorBuffer) {
  // Each text goes through a real file, the loader, the settings in both modes and a conversion.
  // Which texts must be refused is not laid down: the checks follow from whichever answer the
  // loader gives.
  TempDirectory folder;
  const std::string projectDir = (fs::path(folder.path()) / "proj").string();
  fs::create_directories(projectDir);
  const std::string file = folder.Path("project.ini");
  for (const ProjectText& c : ProjectTexts(projectDir)) {
    // Without the reset, a project taken from the preceding text could still be there when the
    // checks below ask whether a refusal left none.
    zebhost_Reset();
    WriteFile(file, c.text);
    // The loader is told of 48 bytes, but the array has 64. The last 16 are a guard zone: a write
    // at index 48 replaces a '#' and is caught, without damage to other variables.
    constexpr int kErrorSize = 48;
    char error[kErrorSize + 16];
    // Filling with '#' rather than zeros also makes a missing terminator visible, since no NUL is
    // in the buffer until the loader writes one.
    std::memset(error, '#', sizeof error);
    const int loaded = zebhost_LoadProjectFile(file.c_str(), error, kErrorSize);
    for (int i = kErrorSize; i < static_cast<int>(sizeof error); ++i) {
      ASSERT_EQ(error[i], '#') << c.name << ": error text written beyond its buffer";
    }
    // The terminator is asserted first because strlen and strchr below read up to it and would
    // otherwise leave the buffer.
    if (loaded == 0) {
      ASSERT_TRUE(Terminated(error, kErrorSize)) << c.name;
      EXPECT_GT(std::strlen(error), 0u) << c.name << ": refused without a reason";
      EXPECT_EQ(std::strchr(error, '\n'), nullptr) << c.name;
      EXPECT_EQ(zebhost_Project(), nullptr) << c.name;
      continue;
    }
    ASSERT_NE(zebhost_Project(), nullptr) << c.name;
    for (const char* mode : {kModeRuk, kModeQuorl}) {
      P3Project settings(zebhost_Project(), mode, 0);
      // In this list the fields are plain pointers that carry no size, so the 260 below is stated
      // by hand. It must not exceed the real size of a field listed here, or memchr could read
      // past its end.
      for (const char* field :
           {settings.networkDir, settings.primaveraProjectName, settings.epsId, settings.epsName,
            settings.obsName, settings.hostProjectName, settings.scenarioName}) {
        EXPECT_TRUE(Terminated(field, 260)) << c.name;
      }
      EXPECT_TRUE(Terminated(settings.interfaceFile, 1024)) << c.name;
      EXPECT_TRUE(Terminated(settings.userName, 1024)) << c.name;
      platform::MessageRecorder recorder;
      const int result = ConvertInterfaceFile(settings);
      // 1 is success and 0 a conversion that stopped. Both are accepted, since the texts differ in
      // what they leave usable; what counts is that the call returns with one of them.
      EXPECT_TRUE(result == 0 || result == 1) << c.name;
    }
  }
  zebhost_Reset();
}

// Error buffers of no or one character are never written beyond.
TEST(ProjectFileTest, TinyErrorBuffersAreRespected) {
  // The text has a line without an equals sign, which must be refused. That makes the loader write
  // a reason, and the reason has to fit the tiny sizes.
  TempDirectory folder;
  const std::string file = folder.WriteFile("bad.ini", "[Project]\nName P\n");
  // With size 0 not one byte may change, with 1 there is room for the terminator alone, and with 2
  // for one character and the terminator.
  for (int size : {0, 1, 2}) {
    char error[8];
    std::memset(error, '#', sizeof error);
    EXPECT_EQ(zebhost_LoadProjectFile(file.c_str(), error, size), 0);
    // Starts at `size`, so for size 0 it covers the whole array and for size 2 the bytes 2 to 7.
    for (int i = size; i < 8; ++i) EXPECT_EQ(error[i], '#') << size;
    if (size > 0) {
      // Expects the terminator in the last permitted byte. For size 2 this means that one
      // character of the reason came before it: an empty reason would leave '#' in error[1].
      EXPECT_EQ(error[size - 1], '\0') << size;
    }
    // A missing file is refused by another route than a bad line, so the same limit is checked
    // again. The buffer is not refilled: the bytes from `size` on must still hold the first '#'.
    EXPECT_EQ(zebhost_LoadProjectFile(folder.Path("missing.ini").c_str(), error, size), 0);
    for (int i = size; i < 8; ++i) EXPECT_EQ(error[i], '#') << size;
  }
  // A null buffer goes with size 0, so a caller that does not want the reason can still get the
  // refusal.
  EXPECT_EQ(zebhost_LoadProjectFile(folder.Path("bad.ini").c_str(), nullptr, 0), 0);
}

// ---------------------------------------------------------------------------
// Environment variables.

class ScopedVariable {
 public:
  // The old value is read in the initializer list, before the body overwrites it. The destructor
  // puts it back even when a failed ASSERT leaves the test early or a loop goes on with
  // `continue`.
  ScopedVariable(const char* name, const std::optional<std::string>& value)
      : name_(name), saved_(platform::GetEnvironmentVariable(name)) {
    platform::SetEnvironmentVariable(name, value);
  }
  ~ScopedVariable() { platform::SetEnvironmentVariable(name_, saved_); }
  // A copy would restore the variable a second time, possibly while the original object is still
  // meant to hold its value.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests here pass constants.
  const char* name_;
  // Empty when the variable was not set, in which case the destructor removes it again rather than
  // leaving it set to an empty text.
  std::optional<std::string> saved_;
};

// Shared by the Java and Integration API test and the password test. "unset" and "empty" are
// separate cases: std::nullopt removes the variable, while "" asks for one with no text. The
// password test skips the two values with line breaks and expects a refusal for "| |".
std::vector<std::pair<std::string, std::optional<std::string>>> VariableValues() {
  return {{"unset", std::nullopt},
          {"empty", ""},
          {"blank", " "},
          {"8-bit", "\xE9\xFF\x80"},
          {"tabs", "\t\t"},
          {"line feed", "a\nb"},
          {"carriage return", "a\rb"},
          {"separators", "| |"},
          {"trailing separators",
           std::string("dir") + platform::kPathSeparator + platform::kPathSeparator},
          {"semicolons", "a;b;c"},
          {"of 259", std::string(259, 'j')},
          {"of 260", std::string(260, 'j')},
          {"of 10,000", std::string(10000, 'j')}};
}

// JAVA_HOME and INTG_HOME of any text: the locations are found or not, and
// the import stops with its message before anything is started.
TEST(EnvironmentTest, BadJavaAndIntegrationHomesStopTheImportWithAMessage) {
  TempDirectory folder;
  zebhost_Reset();
  for (const auto& [name, value] : VariableValues()) {
    // Both variables get the same value for one round. The two objects go out of scope at its end,
    // so the next value starts from the original environment.
    ScopedVariable java(kJavaHomeVariable, value);
    ScopedVariable api(kIntegrationHomeVariable, value);
    const IntegrationApiLocation location = LocateIntegrationApi();
    EXPECT_FALSE(location.libExists) << name;
    std::string javaHome;
    const std::string javaw = LocateJavaRuntime(javaHome);
    EXPECT_FALSE(testing::Exists(javaw)) << name;
    platform::MessageRecorder recorder;
    EXPECT_EQ(LoadNetworkDirectoryIntoP6(folder.path()), 0) << name;
    // Exactly one message is allowed, and the ASSERT also guards the index 0 below, which would be
    // out of range if none had been recorded.
    ASSERT_EQ(recorder.messages().size(), 1u) << name;
    EXPECT_EQ(recorder.messages()[0].caption.value_or(""), "Error(Scheduling)") << name;
  }
}

#ifndef _WIN32
// An Integration API root with a double quote (possible only where file
// names may hold one): refused before the importer is started.
TEST(EnvironmentTest, QuoteInTheIntegrationRootIsRefused) {
  // Lays out an Integration API root and a Java home whose files all exist, so that the quote is
  // the one thing left to object to. Empty files are enough, because the import must stop before
  // it starts anything.
  TempDirectory folder;
  // Put between double quotes on a command line, this name would end after "api", and the rest
  // would be read as an argument of its own.
  const fs::path root = fs::path(folder.path()) / "api\" -Devil=\"1";
  fs::create_directories(root / "lib");
  WriteFile((root / "lib" / "a.jar").string(), "");
  WriteFile((root / "lib" / "PMDataImport.jar").string(), "");
  const fs::path java = fs::path(folder.path()) / "java";
  fs::create_directories(java / "bin");
  WriteFile((java / "bin" / "javaw.exe").string(), "");
  ScopedVariable api(kIntegrationHomeVariable, root.string());
  ScopedVariable home(kJavaHomeVariable, java.string());
  // Removes keys left by other tests, so that the locations come from the two variables set above.
  platform::memory_registry::Clear();
  platform::MessageRecorder recorder;
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(folder.path()), 0);
  ASSERT_EQ(recorder.messages().size(), 1u);
  // Returning 0 with one message would also fit a missing file. Looking for these words makes sure
  // that the import stopped because of the quote.
  EXPECT_NE(recorder.messages()[0].text.find("double quote"), std::string::npos)
      << recorder.messages()[0].text;
}
#endif

// The default password of any text: the settings hold it terminated, and
// the project line keeps its line end and its 14 fields (a password with
// the field separator "|" is refused).
TEST(EnvironmentTest, BadDefaultPasswordsKeepTheProjectLineWhole) {
  // The files written here let a conversion run through to 1, so that a failure in the loop can be
  // laid to the password under test.
  TempDirectory folder;
  const fs::path dir = fs::path(folder.path()) / "proj";
  fs::create_directories(dir / "data");
  WriteFile((dir / "DFLT.NET").string(), "B      01MAR24 15JUN24 TITLE\n");
  WriteFile((dir / "data" / "ZOCODES.STD").string(), "");
  WriteFile((dir / "data" / "ZOCODES2.STD").string(), "");
  WriteFile((dir / "data" / "ENGACCTS.STD").string(), "");
  WriteFile((dir / "sch0000.tmp").string(), "");
  const std::string text = "[Project]\nName=P\nDirectory=" + dir.string() +
                           "\n[Host]\nDataDir=" + (dir / "data").string() + "\n";
  char error[128] = {};
  for (const auto& [name, value] : VariableValues()) {
    // A line break in the password breaks the project line; not covered here.
    if (value && value->find_first_of("\r\n") != std::string::npos) continue;
    // The project is loaded afresh for each value. An ASSERT is used because the settings below
    // are built from zebhost_Project() and need a project.
    ASSERT_NE(zebhost_LoadProjectText(text.c_str(), folder.path().c_str(), error, sizeof error), 0)
        << error;
    // Must come before the settings are built, since they take up the default password at that
    // point.
    ScopedVariable password(kDefaultPasswordVariable, value);
    P3Project settings(zebhost_Project(), kModeRuk, 0);
    // Here sizeof gives the real size of the array. For the value of 10,000 characters the
    // terminator must still lie within it.
    ASSERT_TRUE(Terminated(settings.password, sizeof settings.password)) << name;
    platform::MessageRecorder recorder;
    if (value && value->find('|') != std::string::npos) {
      // The field separator would split the password's field: refused
      // before any file is written.
      EXPECT_EQ(ConvertInterfaceFile(settings), 0) << name;
      ASSERT_EQ(recorder.messages().size(), 1u) << name;
      // Position 0 means that the message begins with this text; a find that fails gives npos and
      // so fails the check too.
      EXPECT_EQ(recorder.messages()[0].text.find("The Primavera password contains \"|\""), 0u)
          << name << ": " << recorder.messages()[0].text;
      continue;
    }
    EXPECT_EQ(ConvertInterfaceFile(settings), 1) << name;
    // An empty result stands for no problems found. The check covers the written file, because the
    // 1 returned above does not show that the project line still has its fields and line end.
    EXPECT_EQ(testing::NetworkFileProblems(settings.networkDir, "RUK", 14), "") << name;
  }
  zebhost_Reset();
}

// ---------------------------------------------------------------------------
// Registry values (the in-memory registry of the native build).

#ifndef _WIN32
using platform::RegistryRoot;
namespace registry = platform::memory_registry;

// Java runtime subkeys and JavaHome values of every shape: FindJavaHome
// takes a non-empty JavaHome of the last qualifying subkey or leaves the
// text untouched, and never reads beyond a value.
TEST(RegistryTest, BadJavaRuntimeKeysAndValuesAreTakenOrPassedOver) {
  // Stores one runtime key for each case and compares what FindJavaHome returns with the expected
  // answer.
  const std::string root = kJavaRuntimesKey;
  struct Case {
    std::string name;
    std::string subkey;
    std::uint32_t type;
    std::string data;
    bool found;
  };
  // Data with NULs is given an explicit length, so that the terminator is stored or left out on
  // purpose. "NUL inside" counts as found, as the text "C:" stands before the NUL, while "NUL
  // first" leaves an empty text and is passed over. In "8-bit version" the literal is split
  // because a hex escape takes in every hex digit that follows, and "\xFF1" would be read as one
  // number.
  const std::vector<Case> cases = {
      {"plain", "1.8", platform::kRegSz, std::string("C:\\J\0", 5), true},
      {"without terminator", "1.8", platform::kRegSz, "C:\\J", true},
      {"empty", "1.8", platform::kRegSz, std::string("\0", 1), false},
      {"no bytes", "1.8", platform::kRegSz, "", false},
      {"NUL first", "1.8", platform::kRegSz, std::string("\0C:\\J", 5), false},
      {"NUL inside", "1.8", platform::kRegSz, std::string("C:\0J", 4), true},
      {"DWORD", "1.8", platform::kRegDword, std::string("\1\0\0\0", 4), false},
      {"binary", "1.8", platform::kRegBinary, "\xFF\xFE", false},
      {"8-bit", "1.8", platform::kRegSz, "C:\\\xE9\xFF", true},
      {"of 259", "1.8", platform::kRegSz, std::string(259, 'j'), true},
      {"of 260", "1.8", platform::kRegSz, std::string(260, 'j'), true},
      {"of 10,000", "1.8", platform::kRegSz, std::string(10000, 'j'), true},
      {"signed version", "+1.5", platform::kRegSz, "C:\\J", true},
      {"negative version", "-2", platform::kRegSz, "C:\\J", false},
      {"junk version", "abc", platform::kRegSz, "C:\\J", false},
      {"old version", "1.3.1", platform::kRegSz, "C:\\J", false},
      {"empty version", "", platform::kRegSz, "C:\\J", false},
      {"version of 255", std::string(255, '9'), platform::kRegSz, "C:\\J", true},
      {"8-bit version",
       "\xFF"
       "1.8",
       platform::kRegSz, "C:\\J", false},
  };
  for (const Case& c : cases) {
    // Leaves a single runtime key for each case; a good key from an earlier case could otherwise
    // be found in place of the bad one.
    registry::Clear();
    // An empty subkey puts JavaHome on the root key itself. That is not a runtime subkey, so
    // nothing may be found.
    const std::string key = c.subkey.empty() ? root : root + "\\" + c.subkey;
    registry::SetValue(RegistryRoot::kLocalMachine, key, "JavaHome", c.type, c.data);
    // A marker text: if the search fails, it must still be there, which shows that the function
    // writes its result only on success.
    std::string javaHome = "untouched";
    const bool found = FindJavaHome(root, javaHome);
    EXPECT_EQ(found, c.found) << c.name;
    if (found) {
      EXPECT_FALSE(javaHome.empty()) << c.name;
      // A home longer than the stored bytes would have to come from beyond the value. Equality is
      // allowed for data without a terminator: "C:\J" gives four characters from four bytes, and
      // also four from five when a NUL follows.
      EXPECT_LE(javaHome.size(), c.data.size()) << c.name;
      EXPECT_EQ(javaHome.find('\0'), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(javaHome, "untouched") << c.name;
    }
    std::string home;
    LocateJavaRuntime(home);  // never reads beyond the value
  }
  registry::Clear();
}

// Open commands of the .xer association of every shape: the path before the
// last "/", trimmed, unquoted; and the import stops with a message when that
// path names nothing.
TEST(RegistryTest, BadOpenCommandsGiveAPathOrNone) {
  struct Case {
    std::string name;
    std::uint32_t type;
    std::string data;
    std::optional<std::string> path;  // nullopt: no association
  };
  // In "plain" the last "/" is the one before "f"; the text ahead of it loses its trailing blank
  // and then its quotes. Blanks inside the path stay, as in "C:\P M.exe". In "NUL inside" the
  // value ends at the NUL, so the "/" behind it does not count and the path is empty. Only the
  // DWORD and binary types count as no association.
  const std::vector<Case> cases = {
      {"plain", platform::kRegSz, "\"C:\\P6\\PM.exe\" /f \"%1\"", "C:\\P6\\PM.exe"},
      {"no slash", platform::kRegSz, "C:\\P6\\PM.exe %1", ""},
      {"empty", platform::kRegSz, std::string("\0", 1), ""},
      {"no bytes", platform::kRegSz, "", ""},
      {"unbalanced quote", platform::kRegSz, "\"C:\\P6\\PM.exe /f", "C:\\P6\\PM.exe"},
      {"slash only", platform::kRegSz, "/", ""},
      {"blanks and tabs", platform::kRegSz, " \t C:\\P M.exe \t /x", "C:\\P M.exe"},
      {"NUL inside", platform::kRegSz, std::string("C:\\A\0 /x", 8), ""},
      {"8-bit", platform::kRegSz, "C:\\\xE9\xFF.exe /x", "C:\\\xE9\xFF.exe"},
      {"of 10,000", platform::kRegSz, std::string(10000, 'c') + " /x", std::string(10000, 'c')},
      {"DWORD", platform::kRegDword, std::string("\1\0\0\0", 4), std::nullopt},
      {"binary", platform::kRegBinary, "C:\\A /x", std::nullopt},
  };
  TempDirectory folder;
  for (const Case& c : cases) {
    registry::Clear();
    registry::SetValue(RegistryRoot::kClassesRoot, "xerFile\\Shell\\open\\command", "", c.type,
                       c.data);
    // The marker keeps two outcomes apart: an association without a usable path gives true and an
    // empty text, while no association gives false and leaves the marker in place.
    std::string path = "untouched";
    const bool found = FindApplicationPath(path);
    EXPECT_EQ(found, c.path.has_value()) << c.name;
    EXPECT_EQ(path, c.path.value_or("untouched")) << c.name;
  }
  registry::Clear();
}
#endif

// ---------------------------------------------------------------------------
// zebhost's command line (run as a child process).

#ifndef _WIN32
std::string ProgramFolder() {
  // readlink does not terminate what it writes, so the string is built from the returned length.
  // Where /proc/self/exe cannot be read, the current folder is used. RunZebhost expects zebhost in
  // the folder returned here, beside the test program.
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return ".";
  return fs::path(std::string(self, static_cast<std::size_t>(length))).parent_path().string();
}

// zebhost's exit status for `arguments`; -1 when it did not exit normally.
int RunZebhost(const std::vector<std::string>& arguments) {
  const std::string program = ProgramFolder() + "/zebhost";
  // The array holds pointers into `program` and the caller's strings, which therefore must live
  // until the spawn. The loop takes each argument by reference for that reason: a copy would be
  // gone after its round. The casts are there because posix_spawn wants non-const pointers.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends the child's standard output and standard error to /dev/null, to keep usage texts and
  // messages out of the test's own output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly. The -2 marks a child that was never started,
  // and like -1 it cannot be mistaken for an exit status, which lies between 0 and 255.
  if (spawned != 0) return -2;
  int status = 0;
  // A child ended by a signal, as in a crash, did not exit normally and gives -1. No case expects
  // that value, so a crash fails its case.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(ZebhostCommandLineTest, BadArgumentsEndWithUsageOrFailureNeverACrash) {
  TempDirectory folder;
  // Loads without error but names no directory, so a conversion of it gets past the arguments and
  // then fails with status 1.
  const std::string ok = folder.WriteFile("ok.ini", "[Project]\nName=P\n");
  std::string longPath = folder.Path("p");
  // Sets the total length, so the result is a path in the temporary folder to a file that does not
  // exist.
  longPath.resize(300, 'p');
  std::string path259 = folder.Path("p");
  path259.resize(259, 'p');
  const std::string nul = folder.WriteFile("nul.ini", std::string("[Project]\0\n\0Name=P\n", 19));
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    // 2 is expected where the arguments or the project file are refused, and 1 where both are
    // accepted but the conversion fails.
    int exit;
  };
  // "none" passes no argument at all, while "empty command" passes one of zero length. The mode
  // cases use ok.ini, so that a status of 2 comes from the mode and not from the project.
  const std::vector<Case> cases = {
      {"none", {}, 2},
      {"empty command", {""}, 2},
      {"empty project path", {"convert", ""}, 2},
      {"8-bit command", {"\xE9\xFF"}, 2},
      {"tab command", {"\t"}, 2},
      {"command of 10,000", {std::string(10000, 'c')}, 2},
      {"project path of 259", {"convert", path259}, 2},
      {"project path of 300", {"convert", longPath}, 2},
      {"project path of 10,000", {"convert", std::string(10000, 'p')}, 2},
      {"project path a folder", {"convert", folder.path()}, 2},
      {"project file with NUL", {"convert", nul}, 2},
      {"empty mode", {"convert", ok, "--mode", ""}, 2},
      {"8-bit mode", {"convert", ok, "--mode", "RUK\xFF"}, 2},
      {"lower-case mode", {"convert", ok, "--mode", "ruk"}, 2},
      {"mode of 10,000", {"convert", ok, "--mode", std::string(10000, 'Q')}, 2},
      {"option as project", {"convert", "--costs"}, 2},
      {"repeated mode: the last one holds", {"convert", ok, "--mode", "RUK", "--mode", "Quorl"}, 1},
      {"unresolvable project", {"convert", ok, "--mode", "Quorl"}, 1},
  };
  // Each case runs in a process of its own, so no loaded project or setting carries over, and a
  // crash ends that child while the remaining cases still run.
  for (const Case& c : cases) {
    EXPECT_EQ(RunZebhost(c.arguments), c.exit) << c.name;
  }
}
#endif

}  // namespace
}  // namespace zeb
