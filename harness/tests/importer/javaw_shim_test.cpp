// javaw.exe under Wine, started and waited for the way the module does it (CreateProcessA with
// the module's argument format, then an unlimited wait): Windows and 8.3 short paths reach Java as
// the machine's paths, the importer's log exists when the wait ends, and the exit status is
// Java's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

using zeb::testing::Exists;
using zeb::testing::ReadBytes;
using DosFileNameFn = wchar_t*(CDECL*)(const char*);

// The Windows path (drive Z:) of one of the machine's paths.
std::string DosPath(const std::string& unixPath) {
  auto toDos = reinterpret_cast<DosFileNameFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (toDos == nullptr) return {};
  wchar_t* wide = toDos(unixPath.c_str());
  if (wide == nullptr) return {};
  char path[MAX_PATH] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, path, sizeof path, nullptr, nullptr);
  HeapFree(GetProcessHeap(), 0, wide);
  return path;
}

void WriteAll(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

struct Outcome {
  bool started = false;
  DWORD exitCode = 0;
};

// Starts `program` with "\"program\" arguments" and the module's creation flags; waits for it.
Outcome RunAndWait(const std::string& program, const std::string& arguments) {
  std::string commandLine = "\"" + program + "\" " + arguments;
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  constexpr DWORD kFlags =
      CREATE_NEW_CONSOLE | HIGH_PRIORITY_CLASS | CREATE_NEW_PROCESS_GROUP | CREATE_SEPARATE_WOW_VDM;
  Outcome outcome;
  outcome.started = CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, kFlags,
                                   nullptr, nullptr, &startup, &process) != 0;
  if (outcome.started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &outcome.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return outcome;
}

class JavawShimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    javaw_ = DosPath(ZEB_JAVAW_EXE);
    root_ = DosPath(ZEB_SHIM_ROOT);
    work_ = DosPath(ZEB_SHIM_WORK);
    ASSERT_FALSE(javaw_.empty() || root_.empty() || work_.empty()) << "not running under Wine";
    password_ = ReadBytes(work_ + "\\password");
    ASSERT_FALSE(password_.empty()) << "the setup test writes the password";
    // A folder whose long name has blanks, handed over by its 8.3 short name as the module does.
    netDir_ = work_ + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
              " network directory";
    CreateDirectoryA(netDir_.c_str(), nullptr);
    DeleteFileA((netDir_ + "\\SPANNET.LOG").c_str());
    char shortPath[MAX_PATH] = {};
    ASSERT_NE(0u, GetShortPathNameA(netDir_.c_str(), shortPath, sizeof shortPath));
    shortNetDir_ = shortPath;
    ASSERT_EQ(std::string::npos, shortNetDir_.find(' ')) << shortNetDir_;
  }

  // The importer's arguments in the module's format: the class path of the host's installation
  // directory (with its trailing backslash), PMDataImport.jar and the Integration API's jar.
  std::string ImporterArguments(const std::string& netDir) const {
    std::string install = DosPath(ZEB_HOST_INSTALL_DIR);
    std::string classPath =
        install + "\\;" + install + "\\PMDataImport.jar;" + DosPath(ZEB_SQLITE_JAR);
    return "-Xms64m -Xmx256m -classpath \"" + classPath + "\" -Dprimavera.bootstrap.home=\"" +
           root_ + "\" xmlimport.ImportDemoApp \"" + netDir + "\" ";
  }

  // A RUK network without activities: the project line and five empty files.
  void WriteNetwork(const std::string& projectLine) const {
    WriteAll(netDir_ + "\\Misc.Tmp", projectLine + "\r\n");
    for (const char* name :
         {"Activity.Tmp", "Relationship.Tmp", "Resource.Tmp", "Retl.Tmp", "Code.Tmp"}) {
      WriteAll(netDir_ + "\\" + name, "");
    }
  }

  std::string ProjectLine(const std::string& name, const std::string& mode) const {
    return name + "| TITLE| EPS| EPS| OBS| shim| " + password_ + "| 1| 105| 00| 15| MONDAY| 5| " +
           mode + "| ";
  }

  std::string javaw_, root_, work_, password_, netDir_, shortNetDir_;
};

TEST_F(JavawShimTest, LoadsFromWindowsAndShortPaths) {
  WriteNetwork(ProjectLine("SHIMTEST1", "RUK"));
  Outcome run = RunAndWait(javaw_, ImporterArguments(shortNetDir_));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_FALSE(Exists(netDir_ + "\\SPANNET.LOG")) << ReadBytes(netDir_ + "\\SPANNET.LOG");

  // The application, started through the shim as well, finds the project in the database.
  std::string out = work_ + "\\report";
  Outcome app =
      RunAndWait(javaw_, "-classpath \"" + DosPath(ZEB_APP_JAR) + ";" + DosPath(ZEB_IMPORTER_JAR) +
                             ";" + DosPath(ZEB_SQLITE_JAR) + "\" zebapp.ScheduleReport --root \"" +
                             root_ + "\" --out \"" + out + "\"");
  ASSERT_TRUE(app.started);
  EXPECT_EQ(0u, app.exitCode);
  // The report is in the project's own folder.
  EXPECT_NE(std::string::npos,
            ReadBytes(out + "\\SHIMTEST1\\schedule-report.txt").find("Project SHIMTEST1"));
}

TEST_F(JavawShimTest, LogIsWrittenWhenTheWaitEnds) {
  WriteNetwork(ProjectLine("SHIMTEST2", "ruk"));
  Outcome run = RunAndWait(javaw_, ImporterArguments(shortNetDir_));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_EQ(
      "Misc.Tmp line 1: field 14 (the run mode) must be \"RUK\" or \"Quorl\", not \"ruk\"\r\n",
      ReadBytes(netDir_ + "\\SPANNET.LOG"));
}

TEST_F(JavawShimTest, ExitStatusIsJavas) {
  // Without the network directory argument the importer exits with its usage status, 2.
  std::string arguments = ImporterArguments(shortNetDir_);
  arguments.erase(arguments.find(" \"" + shortNetDir_));
  Outcome run = RunAndWait(javaw_, arguments);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(2u, run.exitCode);
}

// A javaw.exe that is ended while Java runs ends Java too: the importer of a run that was given up
// for ended loads nothing afterwards. The default password variable, removed from the environment
// before the start as the module removes it, does not reach Java either.
TEST_F(JavawShimTest, EndedJavawEndsJava) {
  const std::string folder = netDir_;
  for (const char* name : {"environment", "started", "loaded", "gave-up"}) {
    DeleteFileA((folder + "\\" + name).c_str());
  }
  ASSERT_NE(0, SetEnvironmentVariableA("ZEBEXPORT_DEFAULT_PASSWORD", nullptr));
  std::string commandLine = "\"" + javaw_ + "\" -classpath \"" + DosPath(ZEB_HOLD_JAR) +
                            "\" javawtest.Hold \"" + folder + "\"";
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_NE(0, CreateProcessA(javaw_.c_str(), buffer.data(), nullptr, nullptr, FALSE,
                              CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                              &startup, &process));
  CloseHandle(process.hThread);
  const std::string started = folder + "\\started";
  for (int i = 0; i < 1200 && !Exists(started); ++i) Sleep(50);
  ASSERT_TRUE(Exists(started)) << "Java did not start";
  const std::string javaProcess = DosPath("/proc/" + ReadBytes(started));
  EXPECT_EQ("absent", ReadBytes(folder + "\\environment"));

  ASSERT_NE(0, TerminateProcess(process.hProcess, 1));
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  // Java ends with it: its machine process disappears, with nothing loaded.
  for (int i = 0; i < 400 && GetFileAttributesA(javaProcess.c_str()) != INVALID_FILE_ATTRIBUTES;
       ++i) {
    Sleep(50);
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(javaProcess.c_str()))
      << "Java goes on after javaw.exe was ended";
  EXPECT_FALSE(Exists(folder + "\\loaded"));
  EXPECT_FALSE(Exists(folder + "\\gave-up"));
}

}  // namespace
