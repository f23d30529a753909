// The import run: the application path from the .xer association, the
// importer's command line, starting and waiting for a program, and every
// branch of the loader with its messages, status lines and result.
#include "load/import_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/host/standin_host.h"
#include "host/host.h"
#include "settings/p3project.h"
#include "tests/load/loader_fixture.h"
#include "tests/support/test_window.h"

namespace zeb {
namespace {

using platform::MessageIcon;
using platform::MessageOwner;
using platform::RegistryRoot;
using testing::HostEvents;

// ---------------------------------------------------------------------------
// Pure parts

TEST(ApplicationPathTest, TakesTheCommandBeforeItsLastSlashTrimmedAndUnquoted) {
  // The command is cut at its last "/", then trimmed and stripped of double quotes. "C:\P6\PM.exe
  // /A /B" is cut before "/B", so "/A" stays in the path. Without a slash the result is empty,
  // even when the command names a program. Quotes go wherever they stand, also in the middle of a
  // name.
  const struct {
    const char* command;
    const char* expected;
  } cases[] = {
      {"\"C:\\P6\\PM.exe\" /F \"%1\"", "C:\\P6\\PM.exe"},
      {"C:\\P6\\PM.exe /F %1", "C:\\P6\\PM.exe"},
      {"  \t\"C:\\Program Files\\P6\\PM.exe\"  /F", "C:\\Program Files\\P6\\PM.exe"},
      {"C:\\P6\\PM.exe /A /B", "C:\\P6\\PM.exe /A"},
      {"C:\\P6\\PM.exe \"%1\"", ""},
      {"\"C:\\P\"6\\PM.exe /x", "C:\\P6\\PM.exe"},
      {"/F", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplicationPathFromCommand(c.command), c.expected) << c.command;
}

// The launch directory keeps the drive: "\P6\" alone names a folder of the
// current drive, not the application's.
TEST(ApplicationDirectoryTest, IsTheDriveAndDirectoryWithTrailingSeparator) {
  // The cut is behind the last separator, backslash or slash, and the separator is kept. Without
  // one only a drive remains, as "C:PM.exe" gives "C:", and a plain file name gives an empty
  // directory.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\P6\\PM.exe", "C:\\P6\\"},
      {"D:\\Program Files\\Oracle\\P6\\PM.exe", "D:\\Program Files\\Oracle\\P6\\"},
      {"\\\\server\\share\\PM.exe", "\\\\server\\share\\"},
      {"\\P6\\PM.exe", "\\P6\\"},
      {"C:/P6/PM.exe", "C:/P6/"},
      {"/opt/p6/PM.exe", "/opt/p6/"},
      {"C:\\PM.exe", "C:\\"},
      {"C:PM.exe", "C:"},
      {"PM.exe", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationDirectory(c.path), c.expected) << c.path;
}

TEST(ImporterCommandTest, BothArgumentFormatsAreExact) {
  // The arguments end in a blank, which counts towards the length limits tested further below. The
  // first heap size is the initial one, the second the maximum.
  EXPECT_EQ(FormImporterArguments(HeapSizes{"128m", "256m"},
                                  "C:\\Host\\;C:\\Host\\PMDataImport.jar", "C:\\API", "C:\\Net"),
            "-Xms128m -Xmx256m -classpath \"C:\\Host\\;C:\\Host\\PMDataImport.jar\" "
            "-Dprimavera.bootstrap.home=\"C:\\API\" xmlimport.ImportDemoApp \"C:\\Net\" ");
  // Without heap sizes both options are left out together; no default takes their place at this
  // level.
  EXPECT_EQ(FormImporterArguments(std::nullopt, "C:\\Host\\;C:\\Host\\PMDataImport.jar", "C:\\API",
                                  "C:\\Net"),
            "-classpath \"C:\\Host\\;C:\\Host\\PMDataImport.jar\" "
            "-Dprimavera.bootstrap.home=\"C:\\API\" xmlimport.ImportDemoApp \"C:\\Net\" ");
  // Only the program is quoted here. The arguments are appended as they are, so they must come
  // with their own quotes.
  EXPECT_EQ(FormCommandLine("C:\\Java\\bin\\javaw.exe", "-classpath \"x\" "),
            "\"C:\\Java\\bin\\javaw.exe\" -classpath \"x\" ");
}

TEST(ImporterCommandTest, ValuesEndingInBackslashesReachTheImporterUnchanged) {
  // A backslash before a closing quote would make that quote part of the value, so the backslashes
  // at the end are doubled: one becomes two, two become four. Those inside the value stay single.
  // The surrounding quotes are not added by this function.
  EXPECT_EQ(QuotedValue("C:\\API\\"), "C:\\API\\\\");
  EXPECT_EQ(QuotedValue("C:\\API\\\\"), "C:\\API\\\\\\\\");
  EXPECT_EQ(QuotedValue("C:\\A\\PI"), "C:\\A\\PI");
  EXPECT_EQ(QuotedValue(""), "");

  const std::string classPath = "C:\\Host\\;C:\\API\\lib\\a.jar";
  const std::string root = "C:\\API\\";
  const std::string network = "\\\\server\\share\\Net\\";
  // The line is formed and split again, which shows that the quoting can be undone. Were the
  // root's last backslash left single, its closing quote would become text and the following
  // arguments would run into the value.
  const std::vector<std::string> arguments = platform::SplitCommandLine(
      FormCommandLine("C:\\Java\\bin\\javaw.exe",
                      FormImporterArguments(HeapSizes{"64m", "1g"}, classPath, root, network)));
  const std::vector<std::string> expected = {
      "C:\\Java\\bin\\javaw.exe",
      "-Xms64m",
      "-Xmx1g",
      "-classpath",
      classPath,
      "-Dprimavera.bootstrap.home=" + root,
      "xmlimport.ImportDemoApp",
      network,
  };
  EXPECT_EQ(arguments, expected);
}

// ---------------------------------------------------------------------------
// Tests with the registry, the host and child programs

// File classes the tests register below HKEY_CLASSES_ROOT (the in-memory
// registry natively). Wine does not merge the user's own classes into
// HKEY_CLASSES_ROOT, so on Windows they are written through it.
testing::TestRegistry* NewClassKeys(const std::string& className) {
  // The caller owns the new object; the tests hold it in a unique_ptr.
  return new testing::TestRegistry(RegistryRoot::kClassesRoot, className);
}

// Gives a test the .xer file classes to itself. Where either class is registered already, no keys
// are made, both pointers stay null, and SetUp skips the test before its body could use them.
class AssociationTest : public testing::LoaderFixture {
 protected:
  // The look for existing classes has to come before the keys are made; afterwards it would find
  // the test's own.
  AssociationTest()
      : existingAssociation_(testing::ClassIsRegistered("xerFile") ||
                             testing::ClassIsRegistered(".xer")) {
    if (existingAssociation_) return;
    xerFile_.reset(NewClassKeys("xerFile"));
    xerExtension_.reset(NewClassKeys(".xer"));
  }

  void SetUp() override {
    // The tests replace and remove the classes; a real association stays.
    if (existingAssociation_) GTEST_SKIP() << "the .xer file classes are registered already";
  }

  void Associate(testing::TestRegistry& keys, const std::string& command,
                 std::uint32_t type = platform::kRegSz) {
    // The empty value name stands for the key's default value, where the registry holds a class's
    // open command.
    keys.SetString("Shell\\open\\command", "", command, type);
  }

  bool existingAssociation_;
  std::unique_ptr<testing::TestRegistry> xerFile_;
  std::unique_ptr<testing::TestRegistry> xerExtension_;
};

TEST_F(AssociationTest, OpenCommandIsTheDefaultValueOfTheClassesCommandKey) {
  Associate(*xerFile_, "\"C:\\P6\\PM.exe\" /F \"%1\"");
  std::string command = "previous";
  EXPECT_TRUE(ReadOpenCommand("xerFile", command));
  EXPECT_EQ(command, "\"C:\\P6\\PM.exe\" /F \"%1\"");
  command = "previous";
  // The .xer class exists but has no command. That and a null class name both fail, and neither
  // changes the output.
  EXPECT_FALSE(ReadOpenCommand(".xer", command));
  EXPECT_FALSE(ReadOpenCommand(nullptr, command));
  EXPECT_EQ(command, "previous");
}

TEST_F(AssociationTest, ExpandableCommandIsExpandedAndOtherTypesRefused) {
  testing::ScopedEnvironment p6("ZEBLOAD_P6", "C:\\Oracle");
  // Here the variable is already set when the value is written; that it is stored unexpanded is
  // settled by the type, REG_EXPAND_SZ.
  Associate(*xerFile_, "%ZEBLOAD_P6%\\PM.exe /F", platform::kRegExpandSz);
  // The string's length is given because its zero bytes would otherwise end it early.
  xerExtension_->SetValue("Shell\\open\\command", "", platform::kRegDword,
                          std::string("\x01\x00\x00\x00", 4));
  std::string command = "previous";
  EXPECT_TRUE(ReadOpenCommand("xerFile", command));
  EXPECT_EQ(command, "C:\\Oracle\\PM.exe /F");
  command = "previous";
  EXPECT_FALSE(ReadOpenCommand(".xer", command));
  EXPECT_EQ(command, "previous");
}

TEST_F(AssociationTest, FileClassWinsOverTheExtension) {
  Associate(*xerFile_, "\"C:\\P6\\PM.exe\" /F \"%1\"");
  // Both commands can be read and give different paths, so the result shows which class was asked
  // first.
  Associate(*xerExtension_, "\"C:\\Other\\PM.exe\" /F \"%1\"");
  std::string path;
  EXPECT_TRUE(FindApplicationPath(path));
  EXPECT_EQ(path, "C:\\P6\\PM.exe");
}

TEST_F(AssociationTest, ExtensionIsAskedWhenTheFileClassCannotBeRead) {
  // The file class does have a default value, but not one of a text type. That counts as
  // unreadable, so the search goes on to the extension.
  xerFile_->SetValue("Shell\\open\\command", "", platform::kRegDword,
                     std::string("\x01\x00\x00\x00", 4));
  Associate(*xerExtension_, "C:\\Other\\PM.exe /F %1");
  std::string path;
  EXPECT_TRUE(FindApplicationPath(path));
  EXPECT_EQ(path, "C:\\Other\\PM.exe");
}

TEST_F(AssociationTest, NoAssociationLeavesThePathUntouched) {
  std::string path = "previous";
  // Both keys may exist without a command below them; this is the case in which the loader carries
  // on without an association.
  EXPECT_FALSE(FindApplicationPath(path));
  EXPECT_EQ(path, "previous");
}

TEST_F(AssociationTest, CommandWithoutSlashGivesAnEmptyPath) {
  Associate(*xerFile_, "\"C:\\P6\\PM.exe\" \"%1\"");
  std::string path = "previous";
  // An association was found, so the call succeeds even though its path is empty. The loader
  // treats this differently from having none: it stops with a message here, but imports when no
  // association exists.
  EXPECT_TRUE(FindApplicationPath(path));
  EXPECT_EQ(path, "");
}

// ---------------------------------------------------------------------------
// Starting and waiting

class RunAndWaitTest : public testing::LoaderFixture {
 protected:
  // children_ belongs to the derived class, so it is made after temp_, which it needs, and
  // destroyed before it.
  RunAndWaitTest() : children_(temp_.MakeDirectory("children")) {}
  testing::ChildFolder children_;
};

TEST_F(RunAndWaitTest, RefusesMissingProgramOrArgumentsAndStartsNothing) {
  const std::string program = temp_.Path("bin/child.exe");
  children_.Install(program);
  // One row for each thing that is refused: a null program, an empty one, null arguments, and a
  // program path with a double quote, which would end the quoted path early.
  const struct {
    const char* program;
    const char* arguments;
  } cases[] = {
      {nullptr, "x"},
      {"", "x"},
      {program.c_str(), nullptr},
      {"C:\\P6\"\\child.exe", "x"},
  };
  for (const auto& c : cases) {
    // The code is reset before each call, so that an error left by an earlier one cannot satisfy
    // the check that the refusal sets its own.
    platform::SetLastErrorCode(platform::kErrorSuccess);
    EXPECT_FALSE(RunAndWait(c.program, c.arguments));
    EXPECT_NE(platform::LastErrorCode(), platform::kErrorSuccess);
  }
  // The third row names a program that could have run, so a missing report does show that nothing
  // was started.
  EXPECT_FALSE(children_.Report(program).has_value());
}

TEST_F(RunAndWaitTest, MissingProgramIsNotStarted) {
  // The folder must exist: then the file is what is missing, and the error is file not found
  // rather than path not found.
  temp_.MakeDirectory("bin");
  EXPECT_FALSE(RunAndWait(temp_.Path("bin/none.exe").c_str(), "-x "));
  EXPECT_EQ(platform::LastErrorCode(), platform::kErrorFileNotFound);
}

TEST_F(RunAndWaitTest, StartsTheProgramAndWaitsUntilItHasEnded) {
  const std::string program = temp_.Path("bin/child.exe");
  const std::string created = temp_.Path("created.txt");
  testing::ChildPlan plan;
  // The pause is long enough that a call returning right after the start would find neither the
  // file nor the report.
  plan.pauseMilliseconds = 700;
  plan.createFile = created;
  children_.Install(program, plan);

  // The two backslashes before the closing quote stand for one in the value, so the child should
  // see the folder with a single trailing backslash.
  const std::string arguments = "-first \"with blank\" \"C:\\dir\\\\\" last ";
  ASSERT_TRUE(RunAndWait(program.c_str(), arguments.c_str()));
  // The child creates the file after its pause and reports last: both are
  // there only because the call waited for the child's end.
  EXPECT_TRUE(testing::Exists(created));
  const std::optional<testing::ChildReport> report = children_.Report(program);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->arguments,
            (std::vector<std::string>{"-first", "with blank", "C:\\dir\\", "last"}));
#ifdef _WIN32
  // Windows hands the program its raw command line, so the exact text can be compared there, down
  // to the trailing blank.
  EXPECT_EQ(report->commandLine, "\"" + program + "\" " + arguments);
#endif
}

// ---------------------------------------------------------------------------
// The loader

class LoadTest : public AssociationTest {
 protected:
  LoadTest() : children_(temp_.MakeDirectory("children")) {}

  // Builds a world in which the whole run succeeds: a root with a jar, the importer's jar, a Java
  // home, an associated application and a network directory. Each test then changes what it is
  // about, so that the other checks of the loader pass.
  void SetUp() override {
    AssociationTest::SetUp();
    // GTEST_SKIP in the base class returns only from its own SetUp. Without this line the set-up
    // would go on and use xerFile_, which is null then.
    if (IsSkipped()) return;
    root_ = temp_.MakeDirectory("API");
    temp_.WriteFile("API/lib/a.jar", "jar");
    temp_.WriteFile("Host/PMDataImport.jar", "jar");
    LoadHost(root_);
    // The class path the importer should receive: the installation directory with its separator,
    // the jar beside it, then the one jar in lib. Tests that add jars or change the root cannot
    // compare with it.
    classPath_ = installDirectory_ + platform::kPathSeparator + ";" +
                 Join(installDirectory_, "PMDataImport.jar") + ";" +
                 Join(Join(root_, "lib"), "a.jar");
    javaHomeDirectory_ = temp_.MakeDirectory("Java");
    javaw_ = Join(Join(javaHomeDirectory_, "bin"), "javaw.exe");
    children_.Install(javaw_);
    // Kept as a member so that the variable lasts through the test body and not just to the end of
    // SetUp.
    javaHomeVariable_.emplace("JAVA_HOME", javaHomeDirectory_);
    application_ = Join(temp_.MakeDirectory("P6"), "PM.exe");
    children_.Install(application_);
    Associate(*xerFile_, "\"" + application_ + "\" /F \"%1\"");
    network_ = temp_.MakeDirectory("Network");
    log_ = Join(network_, "SPANNET.LOG");
  }

  // The application is launched without being waited for, so it may still be running when the body
  // ends; it must not outlive the folder it runs from. TearDown is also called after a skipped
  // SetUp, when application_ is still empty.
  void TearDown() override { testing::EndProcesses(application_); }

  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::kNone;
  };

  // Compares the number of boxes first, so an empty list states that none was shown. Each box is
  // expected without an owner, which is why the system error box, owned by the focus window, is
  // checked separately where it occurs.
  void ExpectMessages(const std::vector<Message>& expected) {
    ASSERT_EQ(recorder_.messages().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const platform::ShownMessage& shown = recorder_.messages()[i];
      EXPECT_EQ(shown.text, expected[i].text) << i;
      EXPECT_EQ(shown.caption, expected[i].caption) << i;
      EXPECT_EQ(shown.icon, expected[i].icon) << i;
      EXPECT_EQ(shown.owner, MessageOwner::kNone) << i;
    }
  }

  void ExpectOneMessage(const std::string& text, const std::string& caption,
                        MessageIcon icon = MessageIcon::kNone) {
    ExpectMessages({{text, caption, icon}});
  }

  // The refusal of a value with a double quote: nothing started, no status.
  void ExpectQuoteRefusal(const std::string& what, const std::string& value) {
    // The offending value is shown on its own line, exactly as given, so the test passes in the
    // same text it handed to the loader.
    ExpectOneMessage("The importer was not started: the " + what +
                         " contains a double quote, which its command line cannot carry:\n" + value,
                     "Error in Scheduling", MessageIcon::kError);
    EXPECT_TRUE(HostEvents().empty());
    EXPECT_FALSE(ImporterReport().has_value());
  }

  // The result is empty when the importer has left no report, which is how the tests see that it
  // was not started. It looks at javaw_ alone, so a test with another Java home has to ask for
  // that report itself.
  std::optional<testing::ChildReport> ImporterReport() const { return children_.Report(javaw_); }

  // The importer's arguments without heap options.
  std::vector<std::string> PlainArguments() const {
    // These are the values after the command line has been split, so without quotes or doubled
    // backslashes. Heap options, when there are any, come before them.
    return {"-classpath", classPath_, "-Dprimavera.bootstrap.home=" + root_,
            "xmlimport.ImportDemoApp", network_};
  }

  std::vector<std::string> LoadedEvents() const {
    // Both lines are written once the importer has been started and has ended, before its result
    // is judged. So they also come first in the runs that fail because of a log or an exit status.
    return {"status_write 100 3 P6 Database is Loaded", "status_write 100 4 "};
  }

  // The application is launched asynchronously; its report shows it ran.
  std::optional<testing::ChildReport> AwaitApplication() const {
    return children_.AwaitReport(application_);
  }

  // Waits for the launched application's report, then ends it and installs
  // it afresh for the next run.
  void ExpectLaunchedAndReset() {
    // The report is awaited before the process is ended: ended too early, the program might be
    // killed before it could report, and the launch would look as if it had not happened.
    EXPECT_TRUE(AwaitApplication().has_value());
    testing::EndProcesses(application_);
    children_.Install(application_);
  }

  // No launch. A launch has started the program before the loader returns,
  // and the program reports before it ends: so it is running now, or its
  // report is there once it no longer runs.
  bool ApplicationStayedClosed() const {
    // The process is looked for before the report. The other way round, a program could report and
    // end between the two looks and be missed by both.
    const bool running = CzoAppUtils::FindProcessId(application_.c_str()) != 0;
    return !running && !children_.Report(application_).has_value();
  }

  void WriteHeapSettings(const std::string& content) {
    temp_.WriteFile("Host/PMDataImport.INI", content);
  }

  testing::ChildFolder children_;
  // Optional because the Java folder is known only in SetUp. A test can call emplace again to
  // point JAVA_HOME elsewhere; that first ends the old setting and then makes the new one.
  std::optional<testing::ScopedEnvironment> javaHomeVariable_;
  std::string root_;
  std::string classPath_;
  std::string javaHomeDirectory_;
  std::string javaw_;
  std::string application_;
  std::string network_;
  std::string log_;
};

// The texts are compared whole, including line breaks and blanks. The captions are part of the
// contract too and differ from message to message: "Error(Scheduling)", "Error (Scheduling)" and
// "Error in Scheduling".
const char kLibMissing[] =
    "Integration root directory not found.\nPlease check whether Integration API is installed";
const char kClassPathMissing[] = "Error in locating Primavera Integration API";
const char kApplicationMissing[] = "Project Management Application is not found";
const char kRunningBefore[] =
    "Please close the Primavera Project Management application before invoking this feature.";
const char kJavawMissing[] =
    "javaw.exe not found.\nPlease install Java Runtime Environment 8 before using this feature.";
// There is a blank before the line break as well as after the first sentence; it belongs to the
// expected text.
const char kRunningAfter[] =
    "Scheduling data is loaded to the Primavera Project Management application successfully. "
    "\nUnable to launch Primavera Project Management application as it is already running.";

TEST_F(LoadTest, SuccessfulImportLaunchesTheApplicationInItsDirectory) {
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 1);
  const std::optional<testing::ChildReport> importer = ImporterReport();
  ASSERT_TRUE(importer.has_value());
  // No heap settings file exists in this set-up, so no heap options are expected at all, not even
  // the defaults.
  EXPECT_EQ(importer->arguments, PlainArguments());
#ifdef _WIN32
  EXPECT_EQ(importer->commandLine, "\"" + javaw_ + "\" -classpath \"" + classPath_ +
                                       "\" -Dprimavera.bootstrap.home=\"" + root_ +
                                       "\" xmlimport.ImportDemoApp \"" + network_ + "\" ");
#endif
  EXPECT_EQ(HostEvents(), LoadedEvents());
  ExpectMessages({});
  // The loader has returned by now, but the application may not have reported yet, so the report
  // is waited for.
  const std::optional<testing::ChildReport> application = AwaitApplication();
  ASSERT_TRUE(application.has_value());
  // Started in the folder of its path.
  EXPECT_EQ(std::filesystem::path(application->currentDirectory),
            std::filesystem::path(temp_.Path("P6")));
}

TEST_F(LoadTest, MissingLibDirectoryStopsBeforeEverything) {
  // Loading the host again replaces the root from SetUp by one that does not exist, while
  // everything later in the run would still succeed.
  LoadHost(temp_.Path("NoSuchAPI"));
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ExpectOneMessage(kLibMissing, "Error(Scheduling)");
  EXPECT_TRUE(HostEvents().empty());
  EXPECT_FALSE(ImporterReport().has_value());
}

TEST_F(LoadTest, LibWithoutJarsShowsTheSystemErrorThenTheClassPathMessage) {
  // Removes the one jar in lib but leaves the folder, so the run passes the folder check and fails
  // while building the class path.
  std::filesystem::remove(std::filesystem::path(Join(Join(root_, "lib"), "a.jar")));
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  // Two boxes are expected, in this order: the class path builder reports the system error, then
  // the loader adds its own message. They differ in caption and owner, so ExpectMessages does not
  // fit here.
  ASSERT_EQ(recorder_.messages().size(), 2u);
  EXPECT_EQ(recorder_.messages()[0].caption, "Error");
  EXPECT_EQ(recorder_.messages()[0].text, platform::SystemErrorText(platform::kErrorFileNotFound));
  EXPECT_EQ(recorder_.messages()[1].text, kClassPathMissing);
  EXPECT_EQ(recorder_.messages()[1].caption, "Error(Scheduling)");
  EXPECT_EQ(recorder_.messages()[1].icon, MessageIcon::kNone);
  EXPECT_FALSE(ImporterReport().has_value());
}

TEST_F(LoadTest, AssociatedApplicationMissingOrEmptyStopsWithMessageAndStatusLine) {
  // The first command names a file that is not there. The second has no switch after the program:
  // with backslash paths it holds no slash at all, so the path comes out empty although the
  // program exists.
  for (const std::string& command :
       {"\"" + temp_.Path("P6/Gone.exe") + "\" /F \"%1\"", "\"" + application_ + "\" \"%1\""}) {
    // Messages and host events add up over the rounds, so both are cleared before each one.
    recorder_.Clear();
    zebhost_ClearEvents();
    Associate(*xerFile_, command);
    EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0) << command;
    ExpectOneMessage(kApplicationMissing, "Error (Scheduling)");
    // Unlike the other early stops, this one also writes a status line, and just that one.
    EXPECT_EQ(HostEvents(), (std::vector<std::string>{
                                "status_write 100 3 Project Management Application is not found"}));
    EXPECT_FALSE(ImporterReport().has_value());
  }
}

TEST_F(LoadTest, ApplicationRunningBeforeTheImportStopsIt) {
  testing::RunningProgram running(children_, application_);
  // Were the program not running, the import would go ahead and the failures below would mislead,
  // so this is settled first.
  ASSERT_TRUE(running.running());
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ExpectOneMessage(kRunningBefore, "Error (Scheduling)");
  EXPECT_TRUE(HostEvents().empty());
  EXPECT_FALSE(ImporterReport().has_value());
}

TEST_F(LoadTest, MissingJavawStops) {
  // The new home exists but has no bin folder. LocateJavaRuntime may hand back a path without a
  // file behind it, and the loader's own check is what stops the run.
  javaHomeVariable_.emplace("JAVA_HOME", temp_.MakeDirectory("NoJava"));
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ExpectOneMessage(kJavawMissing, "Error in Scheduling");
  EXPECT_TRUE(HostEvents().empty());
  EXPECT_FALSE(ImporterReport().has_value());
}

TEST_F(LoadTest, WithoutAssociationTheImportRunsAndTheEmptyPathIsLaunched) {
  // The new object is made before the assignment destroys the old one. What the test needs
  // afterwards is a class without an open command.
  xerFile_ = std::unique_ptr<testing::TestRegistry>(NewClassKeys("xerFile"));
  // Having no association does not stop the import, while an association with an empty path does.
  // The run even counts as successful, although launching the empty path starts nothing.
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 1);
  EXPECT_TRUE(ImporterReport().has_value());
  EXPECT_EQ(HostEvents(), LoadedEvents());
  ExpectMessages({});
  EXPECT_TRUE(ApplicationStayedClosed());
}

// The heap options appear as soon as the settings file exists. A missing entry, or a missing
// section, takes its default: 64m for Xms and 256m for Xmx. A value is cut to seven characters, so
// "12345678m" becomes "1234567" and "2048000m" loses its unit.
TEST_F(LoadTest, HeapSettingsFileAddsHeapOptionsWithDefaultsAndCuts) {
  const struct {
    const char* content;
    std::vector<std::string> heap;
  } cases[] = {
      {"[JAVA_HEAP_MEMORY]\nXms=128m\n", {"-Xms128m", "-Xmx256m"}},
      {"[JAVA_HEAP_MEMORY]\nXms=32m\nXmx=1024m\n", {"-Xms32m", "-Xmx1024m"}},
      {"[OTHER]\nXms=1m\n", {"-Xms64m", "-Xmx256m"}},
      {"[JAVA_HEAP_MEMORY]\nXms=12345678m\nXmx=2048000m\n", {"-Xms1234567", "-Xmx2048000"}},
  };
  for (const auto& c : cases) {
    WriteHeapSettings(c.content);
    // Installed again in each round, so that the report read below belongs to this round's
    // importer.
    children_.Install(javaw_);
    EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 1) << c.content;
    const std::optional<testing::ChildReport> importer = ImporterReport();
    ASSERT_TRUE(importer.has_value()) << c.content;
    std::vector<std::string> expected = c.heap;
    for (const std::string& argument : PlainArguments()) expected.push_back(argument);
    EXPECT_EQ(importer->arguments, expected) << c.content;
    // The application launched in this round has to be gone before the next one; otherwise the
    // loader would find it running and refuse to import.
    ExpectLaunchedAndReset();
  }
}

// The error dialog's owner is the host's main window on the calling thread
// (on Windows a window of the test; natively there is none).
TEST_F(LoadTest, ImporterLogMeansFailureAndIsShownInTheErrorDialog) {
  testing::TestWindow hostWindow(true);
  // Where a window is required, its creation must have worked, or the owner check below would
  // compare two null handles and prove nothing.
  if (testing::WindowsRequired()) {
    ASSERT_NE(hostWindow.handle(), nullptr);
  }
  testing::ChildPlan plan;
  // The importer leaves a log in the network directory. Its presence is what marks the run as
  // failed.
  plan.createFile = log_;
  children_.Install(javaw_, plan);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  // The "loaded" lines come first even here; the error line follows, then an open error dialog is
  // closed before the one for this log is shown.
  std::vector<std::string> expected = LoadedEvents();
  expected.push_back("status_write 100 3 Error in loading into P6 database");
  expected.push_back("close_errors");
  expected.push_back("show_errors " + log_);
  EXPECT_EQ(HostEvents(), expected);
  EXPECT_EQ(zebhost_LastDialogOwner(), hostWindow.handle());
  ExpectMessages({});
  EXPECT_TRUE(ApplicationStayedClosed());
}

// An importer that fails without writing its log (its Java class could not
// be loaded, say) has loaded nothing: the run fails and nothing is launched.
TEST_F(LoadTest, ImporterFailingWithoutALogFails) {
  testing::ChildPlan plan;
  // The exit status is the second sign of failure, used when there is no log to show.
  plan.exitCode = 1;
  children_.Install(javaw_, plan);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  // Without a log there is no error dialog, so the events end with the status line, and a message
  // box carries the exit status instead.
  std::vector<std::string> expected = LoadedEvents();
  expected.push_back("status_write 100 3 Error in loading into P6 database");
  EXPECT_EQ(HostEvents(), expected);
  ExpectOneMessage("The importer \"" + javaw_ +
                       "\" ended with exit status 1 without writing its error log; the schedule "
                       "was not loaded.",
                   "Error in Scheduling", MessageIcon::kError);
  EXPECT_TRUE(ApplicationStayedClosed());
}

TEST_F(LoadTest, ApplicationStartedDuringTheImportIsNotLaunchedAgain) {
  testing::ChildPlan importerPlan;
  // The importer itself starts the application, so it is not running at the check before the
  // import but is at the one after it.
  importerPlan.spawn = application_;
  children_.Install(javaw_, importerPlan);
  testing::ChildPlan applicationPlan;
  // The pause keeps the application running well past the importer's end. It does not delay the
  // test, since TearDown ends the process.
  applicationPlan.pauseMilliseconds = 60000;
  children_.Install(application_, applicationPlan);
  // The result is 0 although the data is loaded, as the message and the status lines say: this run
  // could not launch the application.
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ExpectOneMessage(kRunningAfter, "Error (Scheduling)");
  EXPECT_EQ(HostEvents(), LoadedEvents());
}

// A log of an earlier run is removed before the importer starts, so only
// this run's importer decides the result.
TEST_F(LoadTest, LogOfAnEarlierRunIsRemovedBeforeTheImporterStarts) {
  temp_.WriteFile("Network/SPANNET.LOG", "earlier failure");
  testing::ChildPlan plan;
  // The importer reports whether the log existed while it ran. The result alone would not show
  // whether the old log went before the start or only after the importer's end.
  plan.probe = log_;
  children_.Install(javaw_, plan);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 1);
  const std::optional<testing::ChildReport> importer = ImporterReport();
  ASSERT_TRUE(importer.has_value());
  EXPECT_EQ(importer->probeExisted, false);
  EXPECT_EQ(HostEvents(), LoadedEvents());
  EXPECT_TRUE(AwaitApplication().has_value());
}

// A viewer that holds the old log open with delete sharing keeps a removed
// log in place: it is put aside, so the old log does not decide this run.
TEST_F(LoadTest, OldLogHeldOpenWithDeleteSharingDoesNotDecideTheRun) {
  temp_.WriteFile("Network/SPANNET.LOG", "earlier failure");
  // Opened before the run and held to the end of the test, so the old log is in use during the
  // removal, the import and the final check.
  const testing::SharedReader viewer(log_);
  ASSERT_TRUE(viewer.open());
  testing::ChildPlan plan;
  plan.probe = log_;
  children_.Install(javaw_, plan);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 1);
  const std::optional<testing::ChildReport> importer = ImporterReport();
  ASSERT_TRUE(importer.has_value());
  EXPECT_EQ(importer->probeExisted, false);
  // Checked while the viewer still holds the file: the log's own name must be free even so.
  EXPECT_FALSE(testing::Exists(log_));
  EXPECT_TRUE(recorder_.messages().empty());
  EXPECT_EQ(HostEvents(), LoadedEvents());
  EXPECT_TRUE(AwaitApplication().has_value());
}

TEST_F(LoadTest, LogThatCannotBeRemovedStopsBeforeTheImporterStarts) {
  temp_.WriteFile("Network/SPANNET.LOG", "earlier failure");
  testing::RemovalBlocker blocker(log_);
  // If the folder's protection has no effect, the log would be removed and the run would succeed,
  // so the test could show nothing.
  if (!blocker.active()) GTEST_SKIP() << "a read-only folder does not stop the superuser";
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ASSERT_EQ(recorder_.messages().size(), 1u);
  const platform::ShownMessage& shown = recorder_.messages()[0];
  // The reason after the path comes from the system and varies, so only the text up to it is
  // compared.
  EXPECT_EQ(shown.text.rfind("The importer was not started: the error log of an earlier run "
                             "could not be removed:\n" +
                                 log_ + "\n",
                             0),
            0u)
      << shown.text;
  EXPECT_EQ(shown.caption, "Error in Scheduling");
  EXPECT_EQ(shown.icon, MessageIcon::kError);
  EXPECT_TRUE(HostEvents().empty());
  EXPECT_FALSE(ImporterReport().has_value());
}

// The default password variable (for automated tests) reaches neither the
// importer nor the application in any spelling of its name (a Windows
// program reads every spelling as the variable), and is the module's again
// afterwards, with the value the module read.
struct PasswordSpellings {
  const char* what;
  std::vector<std::pair<std::string, std::string>> variables;
};

// GoogleTest finds this function through the type's namespace and prints the label for the
// parameter, where it would otherwise dump the object's bytes.
void PrintTo(const PasswordSpellings& spellings, std::ostream* out) { *out << spellings.what; }

class DefaultPasswordVariableTest : public LoadTest,
                                    public ::testing::WithParamInterface<PasswordSpellings> {};

TEST_P(DefaultPasswordVariableTest, ReachesNoProgramItStarts) {
  // The variables are planted before the run and stay for the whole test, including the final
  // comparison.
  const testing::ScopedSpellings planted(GetParam().variables);
  const char* firstName = GetParam().variables.front().first.c_str();
  // With two spellings set, which value a name reads depends on the platform. The test therefore
  // remembers what it actually read and compares with that, not with the planted text.
  const std::optional<std::string> read = platform::GetEnvironmentVariable(firstName);
  testing::ChildPlan plan;
  // Both programs get this plan, so each reports for itself whether the variable reached it.
  plan.variable = kDefaultPasswordVariable;
  children_.Install(javaw_, plan);
  children_.Install(application_, plan);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 1);
  const std::optional<testing::ChildReport> importer = ImporterReport();
  ASSERT_TRUE(importer.has_value());
  EXPECT_EQ(importer->variableSet, false);
  const std::optional<testing::ChildReport> application = AwaitApplication();
  ASSERT_TRUE(application.has_value());
  EXPECT_EQ(application->variableSet, false);
  // The name reads as it did before the run.
  EXPECT_EQ(platform::GetEnvironmentVariable(firstName), read);
}

// The third case leaves the usual spelling unset, so removing just that one name would let the
// variable through. The second shows that removing one spelling is not enough when another is set
// beside it.
INSTANTIATE_TEST_SUITE_P(
    Spellings, DefaultPasswordVariableTest,
    ::testing::Values(PasswordSpellings{"UsualName",
                                        {{kDefaultPasswordVariable, "not-for-children"}}},
                      PasswordSpellings{"TwoSpellings",
                                        {{kDefaultPasswordVariable, "not-for-children"},
                                         {"zebexport_default_password", "nor-this-one"}}},
                      PasswordSpellings{"AnotherSpellingOnly",
                                        {{"Zebexport_Default_Password", "not-for-children"}}}),
    [](const ::testing::TestParamInfo<PasswordSpellings>& info) { return info.param.what; });

// Without PMDataImport.jar in the host's installation directory (or the
// Integration API's lib folder, also on the class path) the Java runtime
// would only say that it cannot find the importer's class: the run stops
// before, naming the folders searched and the missing file.
TEST_F(LoadTest, MissingImporterJarIsNamedWithTheFoldersSearched) {
  // The root's lib folder still holds a.jar, so the class path can be built, and the missing
  // importer jar is the one thing left to stop the run.
  ASSERT_TRUE(platform::RemoveFile(Join(installDirectory_, "PMDataImport.jar")));
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ExpectOneMessage(
      "The importer was not started: the importer PMDataImport.jar is not in the "
      "host's installation directory \"" +
          installDirectory_ + "\" (nor in the Integration API's lib folder \"" +
          Join(root_, "lib") + "\"); install it there, or correct the installation directory.",
      "Error in Scheduling", MessageIcon::kError);
  EXPECT_TRUE(HostEvents().empty());
  EXPECT_FALSE(ImporterReport().has_value());
}

TEST_F(LoadTest, ImporterJarInTheLibFolderIsFound) {
  ASSERT_TRUE(platform::RemoveFile(Join(installDirectory_, "PMDataImport.jar")));
  // The jars of lib are on the class path as well, so a copy there is enough on its own.
  temp_.WriteFile("API/lib/PMDataImport.jar", "jar");
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 1);
  EXPECT_TRUE(recorder_.messages().empty());
  EXPECT_TRUE(ImporterReport().has_value());
  EXPECT_TRUE(AwaitApplication().has_value());
}

// A program that cannot be started is not a successful load.
TEST_F(LoadTest, ImporterThatCannotBeStartedIsReportedAndFails) {
  // The file exists, so the check for javaw.exe passes and the failure comes from the attempt to
  // start it.
  temp_.WriteFile("Java/bin/javaw.exe", "not a program");
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ASSERT_EQ(recorder_.messages().size(), 1u);
  const platform::ShownMessage& shown = recorder_.messages()[0];
  const std::string prefix = "Unable to start the importer \"" + javaw_ + "\":\n";
  // After the prefix comes the system's own text, which differs between systems; it is only
  // required not to be empty.
  EXPECT_EQ(shown.text.rfind(prefix, 0), 0u) << shown.text;
  EXPECT_GT(shown.text.size(), prefix.size());
  EXPECT_EQ(shown.caption, "Error in Scheduling");
  EXPECT_EQ(shown.icon, MessageIcon::kError);
  // No status line is written for an importer that never started, unlike one that ran and failed.
  EXPECT_TRUE(HostEvents().empty());
  EXPECT_TRUE(ApplicationStayedClosed());
}

// Values ending in a backslash keep the closing quote a quote, so the
// importer receives them whole.
TEST_F(LoadTest, RootAndNetworkDirectoryEndingInABackslashArriveUnchanged) {
#ifdef _WIN32
  const std::string root = root_ + "\\";
  const std::string network = network_ + "\\";
#else
  // Outside Windows a backslash is an ordinary character in a file name, so folders whose names
  // really end in one are made, with a jar in the new root's lib.
  const std::string root = temp_.MakeDirectory("API\\");
  temp_.WriteFile("API\\/lib/a.jar", "jar");
  const std::string network = temp_.MakeDirectory("Network\\");
#endif
  LoadHost(root);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network), 1);
  const std::optional<testing::ChildReport> importer = ImporterReport();
  ASSERT_TRUE(importer.has_value());
  // Exactly five arguments show that no value was split and none ran into its neighbour, and they
  // make the indexes below valid.
  ASSERT_EQ(importer->arguments.size(), 5u);
  EXPECT_EQ(importer->arguments[2], "-Dprimavera.bootstrap.home=" + root);
  EXPECT_EQ(importer->arguments[3], "xmlimport.ImportDemoApp");
  EXPECT_EQ(importer->arguments[4], network);
}

TEST_F(LoadTest, DoubleQuoteInTheNetworkDirectoryStopsTheRun) {
  // Placed between quotes, this value would close them and hand the Java runtime an argument of
  // its own. The folder does not exist, yet it is the quote that is reported.
  const std::string network = network_ + "\" -Devil=1 \"";
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network), 0);
  ExpectQuoteRefusal("network directory", network);
}

#ifndef _WIN32
// Windows file names cannot hold a double quote; native ones can, so the
// paths that come from the file system are tried here.
TEST_F(LoadTest, DoubleQuoteInTheIntegrationRootStopsTheRun) {
  const std::string root = temp_.MakeDirectory("API\"x");
  // The root gets a real lib folder with a jar, so that the checks before the quote test pass.
  temp_.WriteFile("API\"x/lib/a.jar", "jar");
  LoadHost(root);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  // The lib jar's path carries the same quote into the class path, so naming the root here also
  // shows that the root is checked first.
  ExpectQuoteRefusal("Integration API root", root);
}

TEST_F(LoadTest, DoubleQuoteInTheClassPathStopsTheRun) {
  // The directory is changed before LoadHost, so that the host is loaded with it. The root is free
  // of quotes, which leaves the class path as the value at fault.
  installDirectory_ = temp_.MakeDirectory("Host\"x");
  temp_.WriteFile("Host\"x/PMDataImport.jar", "jar");
  LoadHost(root_);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ExpectQuoteRefusal("class path", installDirectory_ + "/;" + installDirectory_ +
                                       "/PMDataImport.jar;" + root_ + "/lib/a.jar");
}

TEST_F(LoadTest, DoubleQuoteInTheJavaRuntimePathStopsTheRun) {
  const std::string home = temp_.MakeDirectory("Java\"x");
  const std::string javaw = home + "/bin/javaw.exe";
  // A program is installed at the quoted path, so the runtime is found and could be started but
  // for the quote.
  children_.Install(javaw);
  javaHomeVariable_.emplace("JAVA_HOME", home);
  EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0);
  ExpectQuoteRefusal("Java runtime path", javaw);
  // The helper asks for the report of javaw_ from SetUp, not of this program, so it is checked
  // here separately.
  EXPECT_FALSE(children_.Report(javaw).has_value());
}
#endif

TEST_F(LoadTest, HeapSizeThatIsNotOneWordStopsTheRun) {
  // The blank in "1 -Da" would split the value into two arguments, and the quote in the second
  // case would open a quoted part that swallows what follows. Both values are shorter than the
  // seven characters kept, so they are reported whole.
  const struct {
    const char* content;
    const char* key;
    const char* value;
  } cases[] = {
      {"[JAVA_HEAP_MEMORY]\nXms=1 -Da\n", "Xms", "1 -Da"},
      {"[JAVA_HEAP_MEMORY]\nXmx=2g\"x\n", "Xmx", "2g\"x"},
  };
  for (const auto& c : cases) {
    recorder_.Clear();
    WriteHeapSettings(c.content);
    EXPECT_EQ(LoadNetworkDirectoryIntoP6(network_), 0) << c.content;
    ExpectOneMessage(std::string("The importer was not started: the value of ") + c.key +
                         " in PMDataImport.INI contains a blank or a double quote:\n" + c.value,
                     "Error in Scheduling", MessageIcon::kError);
  }
  EXPECT_FALSE(ImporterReport().has_value());
}

// The arguments hold at most 2046 characters and the command line 2047;
// longer ones are refused rather than cut.
TEST_F(LoadTest, ArgumentsAndCommandLineLongerThanTheirBuffersStopTheRun) {
  // The length with an empty network directory. What a directory adds is then just its own length,
  // as long as it does not end in a backslash that would be doubled.
  const std::size_t fixedArguments =
      FormImporterArguments(std::nullopt, classPath_, root_, "").size();
  const std::size_t fixedCommand = FormCommandLine(javaw_, "").size();
  const auto networkOfArguments = [&](std::size_t argumentsLength) {
    // Pads the directory with "n" to reach the wanted length. The sizes are unsigned, so the
    // temporary paths must be short enough for the difference not to wrap around.
    return network_ + std::string(argumentsLength - fixedArguments - network_.size(), 'n');
  };
  const struct {
    std::size_t argumentsLength;
    const char* message;  // null: the importer runs
  } cases[] = {
      {kArgumentsBufferSize, "its arguments are longer than 2046 characters."},
      {kCommandLineBufferSize - fixedCommand, "its command line is longer than 2047 characters."},
      {kCommandLineBufferSize - 1 - fixedCommand, nullptr},
  };
  for (const auto& c : cases) {
    recorder_.Clear();
    children_.Install(javaw_);
    const std::string network = networkOfArguments(c.argumentsLength);
    // Confirms the padding before the loader runs; one character off would test the wrong side of
    // the limit.
    ASSERT_EQ(FormImporterArguments(std::nullopt, classPath_, root_, network).size(),
              c.argumentsLength);
    if (c.message != nullptr) {
      EXPECT_EQ(LoadNetworkDirectoryIntoP6(network), 0);
      ExpectOneMessage(std::string("The importer was not started: ") + c.message,
                       "Error in Scheduling", MessageIcon::kError);
      EXPECT_FALSE(ImporterReport().has_value());
    } else {
      (void)LoadNetworkDirectoryIntoP6(network);  // the importer's arguments are what counts
      const std::optional<testing::ChildReport> importer = ImporterReport();
      ASSERT_TRUE(importer.has_value());
      // The last argument arriving in full shows that the longest permitted line is passed on
      // without losing its end.
      EXPECT_EQ(importer->arguments.back(), network);
    }
  }
}

}  // namespace
}  // namespace zeb
