// Loading the stand-in host's project files and what the host services then
// answer: names, directories, user settings and configurations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "harness/host/standin_host.h"
#include "harness/tests/host/host_test_support.h"
#include "host/host.h"
#include "tests/support/files.h"

namespace {

using zeb::testing::LoadProject;
using zeb::testing::TempDirectory;

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// The open project belongs to the host and not to a test object, so the fixture resets the host on
// both sides: a test starts without a project and leaves none to the tests after it.
class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override { zebhost_Reset(); }
  void TearDown() override { zebhost_Reset(); }

  std::string ProjectDir() {
    char buffer[kHostBufferSize];
    CzoProject* project = zebhost_Project();
    if (project == nullptr || zoGetProjectDir(project->GetProjectName(), project->GetScenarioName(),
                                              buffer, sizeof buffer) == 0) {
      return "<none>";
    }
    return buffer;
  }

  TempDirectory temp_;
};

// Key and value lose their outer spaces and keep inner ones: "  Name =  Tower Block  " gives the
// key Name and the value "Tower Block". The single CRLF line among LF lines shows that the two
// endings may be mixed and that no '\r' stays in the scenario.
TEST_F(ProjectFileTest, ReadsNamesAndResolvesRelativePathsFromTheFilesFolder) {
  const std::string file = temp_.WriteFile("projects/tower.ini",
                                           "; a project\n"
                                           "# another comment\n"
                                           "\n"
                                           "[Project]\n"
                                           "  Name =  Tower Block  \n"
                                           "Scenario=BASE\r\n"
                                           "Directory = jobs/../jobs/tower\n"
                                           "[Host]\n"
                                           "DataDir = data\n"
                                           "InstallDir = ../install\n");
  char error[256] = {};
  ASSERT_NE(zebhost_LoadProjectFile(file.c_str(), error, sizeof error), 0) << error;
  CzoProject* project = zebhost_Project();
  ASSERT_NE(project, nullptr);
  EXPECT_STREQ(project->GetProjectName(), "Tower Block");
  EXPECT_STREQ(project->GetScenarioName(), "BASE");
  // Relative paths start at the folder of the INI file and are normalised: jobs/../jobs/tower
  // becomes projects/jobs/tower, and ../install further down leaves projects again.
  EXPECT_EQ(ProjectDir(), temp_.Path("projects") + kSep + "jobs" + kSep + "tower");

  char buffer[kHostBufferSize];
  ASSERT_NE(CzoAppFiles::GetGAVDir(buffer), 0);
  EXPECT_EQ(std::string(buffer), temp_.Path("projects") + kSep + "data");
  ASSERT_NE(ZoRegGetInstallDir("SourceDir", buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), temp_.Path("install"));
}

TEST_F(ProjectFileTest, AbsolutePathsStayAsWritten) {
  const std::string dir = temp_.MakeDirectory("abs");
  ASSERT_EQ(LoadProject("[Project]\nName=P\nDirectory=" + dir + "\n", temp_.Path("elsewhere")), "");
  EXPECT_EQ(ProjectDir(), dir);
}

TEST_F(ProjectFileTest, ValueIsAllTextAfterTheFirstEquals) {
  // The split is at the first '=': "Name=A=B ; not a comment" gives Name and "A=B ; not a
  // comment". A ';' opens a comment at the start of a line, not inside a value.
  ASSERT_EQ(LoadProject("[Project]\nName=A=B ; not a comment\n"
                        "[Config 10001]\nProject Title = x = y\n",
                        temp_.path()),
            "");
  EXPECT_STREQ(zebhost_Project()->GetProjectName(), "A=B ; not a comment");
  CzoProjectConfig config(zebhost_Project(), 10001, nullptr, 0);
  CzoSlot slot(nullptr, 0);
  ASSERT_NE(config.GetValue("Project Title", slot), 0);
  EXPECT_STREQ(slot.Text(), "x = y");
}

TEST_F(ProjectFileTest, AbsentDirectoryAndHostValuesFail) {
  ASSERT_EQ(LoadProject("[Project]\nName=P\n", temp_.path()), "");
  EXPECT_EQ(ProjectDir(), "<none>");
  char buffer[kHostBufferSize];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(CzoAppFiles::GetGAVDir(buffer), 0);
  // Filled again so that the '\0' checked below can have come from this call alone, not from the
  // one before.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(ZoRegGetInstallDir("SourceDir", buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0') << "the install directory buffer must end terminated";
  EXPECT_STREQ(zebhost_Project()->GetScenarioName(), "");
}

TEST_F(ProjectFileTest, ProjectDirAnswersOnlyForTheOpenProjectAndScenario) {
  // In the refused calls with the large buffer one argument at a time differs from the open
  // project, so a refusal has a single cause. An empty scenario is compared like another name and
  // does not stand for whichever is open.
  ASSERT_EQ(LoadProject("[Project]\nName=P\nScenario=S\nDirectory=/d\n", temp_.path()), "");
  char buffer[kHostBufferSize];
  EXPECT_NE(zoGetProjectDir("P", "S", buffer, sizeof buffer), 0);
  EXPECT_EQ(zoGetProjectDir("Q", "S", buffer, sizeof buffer), 0);
  EXPECT_EQ(zoGetProjectDir("P", "", buffer, sizeof buffer), 0);
  EXPECT_EQ(zoGetProjectDir(nullptr, "S", buffer, sizeof buffer), 0);
  // A buffer too small for the directory gets nothing rather than a cut path.
  char small[2] = {'x', 'x'};
  EXPECT_EQ(zoGetProjectDir("P", "S", small, sizeof small), 0);
  EXPECT_EQ(small[0], '\0');
}

TEST_F(ProjectFileTest, CurrentProjectScenarioFillsBothBuffers) {
  ASSERT_EQ(LoadProject("[Project]\nName=Tower\nScenario=BASE\n", temp_.path()), "");
  // Longer than "Tower", so a name copied without its terminator would show as "Towerous".
  char name[2048] = "previous";
  char scenario[2048] = "";
  CzoGAVLib::GetCurrentProjectScenario(name, scenario);
  EXPECT_STREQ(name, "Tower");
  EXPECT_STREQ(scenario, "BASE");
}

// One refused text. The label becomes part of the test's name, so it must be unique and hold just
// letters, digits and underscores; reasonPart is a piece of the error that has to appear.
struct MalformedCase {
  const char* label;
  const char* text;
  const char* reasonPart;
};

// Does not share ProjectFileTest's resets, so the test calls zebhost_Reset itself. An assertion
// that stops the test skips the call at its end; the one at the start of the next test makes up
// for it.
class MalformedProject : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedProject, IsRefusedWithAReasonAndThePreviousProjectStays) {
  zebhost_Reset();
  TempDirectory temp;
  ASSERT_EQ(LoadProject("[Project]\nName=Previous\n", temp.path()), "");
  const std::string error = LoadProject(GetParam().text, temp.path());
  // No reasonPart is empty, so a text that was wrongly accepted, giving an empty error, fails here
  // too.
  EXPECT_NE(error.find(GetParam().reasonPart), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  ASSERT_NE(zebhost_Project(), nullptr);
  EXPECT_STREQ(zebhost_Project()->GetProjectName(), "Previous");
  zebhost_Reset();
}

// Lines are counted from 1. Section names are compared without regard to case, so [project]
// repeats [Project], and configurations by number, so [Config 007] repeats [Config 7]. A text
// without [Project] is refused even when the rest is well formed.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedProject,
    ::testing::Values(
        MalformedCase{"unclosed_header", "[Project\nName=P\n", "line 1"},
        MalformedCase{"line_without_equals", "[Project]\nName P\n", "line 2"},
        MalformedCase{"key_before_section", "Name=P\n[Project]\n", "before any section"},
        MalformedCase{"section_twice", "[Project]\n[Host]\n[project]\n", "twice"},
        MalformedCase{"key_twice", "[Project]\nName=A\nName=B\n", "twice"},
        MalformedCase{"empty_key", "[Project]\n=x\n", "without a key"},
        MalformedCase{"unknown_section", "[Project]\n[Projekt]\n", "[Projekt]"},
        MalformedCase{"config_without_number", "[Project]\n[Config abc]\n", "[Config abc]"},
        MalformedCase{"config_twice", "[Project]\n[Config 7]\n[Config 007]\n", "7"},
        MalformedCase{"no_project_section", "[Host]\nDataDir=x\n", "[Project]"},
        MalformedCase{"empty_text", "", "[Project]"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.label; });

// Mistakes that leave the project loadable: each is reported with the line
// of the key or section itself, and the load goes on.
TEST_F(ProjectFileTest, WhatIsNotReadIsReportedWithItsOwnLine) {
  const struct {
    const char* text;
    const char* warning;
  } cases[] = {
      {"[Project]\nName=P\n\nDirectroy=x\n",
       "line 4: \"Directroy\" in [Project] is not a key (Name, Scenario, Directory)"},
      {"[Project]\nname=P\n",
       "line 2: \"name\" in [Project] is not read: key names are case-sensitive (the key is "
       "\"Name\")"},
      {"[Project]\nName=P\n[Settings\\Shedule]\nUserName=u\n",
       "line 3: section [Settings\\Shedule] is not read: the module reads the user's settings of "
       "[Settings\\Schedule] only"},
      {"[Project]\nName=P\n[Settings\\Schedule]\nUserName=u\nPassword=secret\n",
       "line 5: \"Password\" in [Settings\\Schedule] is not a value the module reads (UserName, "
       "IntegrationRoot); "
       "the RUK password is the UserName value"},
      {"[Project]\nName=P\n[Config 2272]\nPrimavera Project Name=X\n",
       "line 3: section [Config 2272] is not read: the module reads configurations 2227, 10001 "
       "and 10015 only"},
      {"[Project]\nName=P\n[Config 2227]\nPrimavera Projekt Name=X\n",
       "line 4: \"Primavera Projekt Name\" in [Config 2227] is not an item the module reads "
       "(Primavera Project Name)"},
      {"[Project]\nName=P\n[Config 2227]\n\nprimavera project name=X\n",
       "line 5: \"primavera project name\" in [Config 2227] is not read: item names are "
       "case-sensitive (the item is \"Primavera Project Name\")"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(LoadProject(c.text, temp_.path()), "") << c.text;
    // Exactly one, although the loop does not reset the host in between: a load has to drop the
    // warnings of the load before. The check also stops the test before a missing warning is
    // compared.
    ASSERT_EQ(zebhost_ProjectWarningCount(), 1) << c.text;
    EXPECT_STREQ(zebhost_ProjectWarningAt(0), c.warning);
  }
  // Names the module reads in any case, and a file without mistakes.
  ASSERT_EQ(LoadProject("[project]\nName=P\n[settings\\schedule]\nusername=u\n", temp_.path()), "");
  EXPECT_EQ(zebhost_ProjectWarningCount(), 0);
  EXPECT_EQ(zebhost_ProjectWarningAt(0), nullptr);
}

TEST_F(ProjectFileTest, ByteOrderMarkIsSkippedAndIntegrationRootIsAPathOfTheFile) {
  // The three bytes before '[' would keep the first line from being a section header. The escape
  // \xBF ends there because '[' is no hex digit; a letter from A to F in its place would be taken
  // into it.
  const std::string file = temp_.WriteFile("projects/bom.ini",
                                           "\xEF\xBB\xBF[Project]\nName=P\n"
                                           "[Settings\\Schedule]\nIntegrationRoot=../intg\n");
  char error[256] = {};
  ASSERT_NE(zebhost_LoadProjectFile(file.c_str(), error, sizeof error), 0) << error;
  EXPECT_STREQ(zebhost_Project()->GetProjectName(), "P");
  char buffer[kHostBufferSize];
  ASSERT_NE(ZoRegGetUserInfo("Settings\\Schedule", "IntegrationRoot", buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), temp_.Path("intg"));
}

TEST_F(ProjectFileTest, MissingFileIsNamedInTheError) {
  const std::string missing = temp_.Path("missing.ini");
  char error[512] = {};
  EXPECT_EQ(zebhost_LoadProjectFile(missing.c_str(), error, sizeof error), 0);
  EXPECT_NE(std::string(error).find(missing), std::string::npos) << error;
  EXPECT_EQ(zebhost_Project(), nullptr);
}

TEST_F(ProjectFileTest, MalformedFileErrorNamesFileAndLine) {
  const std::string file = temp_.WriteFile("bad.ini", "[Project]\nName=P\nbroken\n");
  char error[512] = {};
  EXPECT_EQ(zebhost_LoadProjectFile(file.c_str(), error, sizeof error), 0);
  EXPECT_NE(std::string(error).find(file), std::string::npos) << error;
  EXPECT_NE(std::string(error).find("line 3"), std::string::npos) << error;
}

TEST_F(ProjectFileTest, ErrorTextIsCutToItsBuffer) {
  char error[8];
  // The fill leaves no terminator except one the load writes. The expected 7 shows that a reason
  // too long for the buffer is cut and kept, unlike a directory that does not fit, which is
  // dropped.
  std::memset(error, 'x', sizeof error);
  EXPECT_EQ(zebhost_LoadProjectText("[Nope]\n", temp_.path().c_str(), error, sizeof error), 0);
  EXPECT_EQ(std::strlen(error), sizeof error - 1);
}

TEST_F(ProjectFileTest, UserSettingsAreReadFromTheSectionTheKeyNames) {
  ASSERT_EQ(LoadProject("[Project]\nName=P\n"
                        "[Settings\\Schedule]\nUserName = planner\nEmpty =\n"
                        "[Settings\\Other]\nUserName = other\n",
                        temp_.path()),
            "");
  char buffer[kHostBufferSize];
  ASSERT_NE(ZoRegGetUserInfo("Settings\\Schedule", "UserName", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "planner");
  // Registry names do not depend on case.
  ASSERT_NE(ZoRegGetUserInfo("settings\\SCHEDULE", "username", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "planner");
  ASSERT_NE(ZoRegGetUserInfo("Settings\\Other", "UserName", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "other");
  // A key with nothing after '=' is present and answers non-zero with an empty text, while a
  // missing key or section answers 0. The return value, not the text, tells the two apart.
  ASSERT_NE(ZoRegGetUserInfo("Settings\\Schedule", "Empty", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(ZoRegGetUserInfo("Settings\\Schedule", "Password", buffer, sizeof buffer), 0);
  EXPECT_EQ(ZoRegGetUserInfo("Settings\\Missing", "UserName", buffer, sizeof buffer), 0);
}

// ---------------------------------------------------------------------------
// Configurations and slots

class ConfigTest : public ProjectFileTest {
 protected:
  // The base class has to reset the host first, since a later reset would drop the project loaded
  // here. The tests below rely on 2227 having items, 10015 being an empty section and 10001 being
  // absent.
  void SetUp() override {
    ProjectFileTest::SetUp();
    ASSERT_EQ(LoadProject("[Project]\nName=P\n"
                          "[Config 2227]\nPrimavera Project Name = AB\nBlank =\n"
                          "[Config 10015]\n",
                          temp_.path()),
              "");
  }
};

TEST_F(ConfigTest, ConfigurationIsUsableWhenItsSectionExists) {
  EXPECT_NE(CzoProjectConfig(zebhost_Project(), 2227, nullptr, 0).IsValid(), 0);
  EXPECT_NE(CzoProjectConfig(zebhost_Project(), 10015, nullptr, 0).IsValid(), 0);
  EXPECT_EQ(CzoProjectConfig(zebhost_Project(), 10001, nullptr, 0).IsValid(), 0);
  EXPECT_EQ(CzoProjectConfig(nullptr, 2227, nullptr, 0).IsValid(), 0);
}

// Text() is "" for a blank item and for a cleared slot, so IsValid is what separates an item that
// is present but blank from one that is not there.
TEST_F(ConfigTest, PresentEmptyAndMissingItems) {
  CzoProjectConfig config(zebhost_Project(), 2227, nullptr, 0);
  CzoSlot slot(nullptr, 0);
  EXPECT_EQ(slot.IsValid(), 0);
  ASSERT_NE(config.GetValue("Primavera Project Name", slot), 0);
  EXPECT_NE(slot.IsValid(), 0);
  EXPECT_STREQ(slot.Text(), "AB");
  slot.Clear();
  EXPECT_EQ(slot.IsValid(), 0);
  EXPECT_STREQ(slot.Text(), "");

  ASSERT_NE(config.GetValue("Blank", slot), 0);
  EXPECT_NE(slot.IsValid(), 0);
  EXPECT_STREQ(slot.Text(), "");
  slot.Clear();

  EXPECT_EQ(config.GetValue("Missing", slot), 0);
  EXPECT_EQ(slot.IsValid(), 0);
  // Item names are exact.
  EXPECT_EQ(config.GetValue("primavera project name", slot), 0);
}

// GetValue may be called without asking IsValid first: an unusable configuration answers 0 and
// leaves the slot invalid.
TEST_F(ConfigTest, UnusableConfigurationHasNoItems) {
  CzoProjectConfig config(zebhost_Project(), 10001, nullptr, 0);
  CzoSlot slot(nullptr, 0);
  EXPECT_EQ(config.GetValue("Project Title", slot), 0);
  EXPECT_EQ(slot.IsValid(), 0);
}

// A project object that is not the stand-in's: the host answers from the
// project it has open.
class ForeignProject : public CzoProject {
 public:
  // Differs from the open project's name "P", so the value found below cannot come from a match of
  // names.
  const char* GetProjectName() const override { return "Foreign"; }
  const char* GetScenarioName() const override { return ""; }
};

TEST_F(ConfigTest, ForeignProjectObjectIsAnsweredFromTheOpenProject) {
  ForeignProject foreign;
  CzoProjectConfig config(&foreign, 2227, nullptr, 0);
  ASSERT_NE(config.IsValid(), 0);
  CzoSlot slot(nullptr, 0);
  ASSERT_NE(config.GetValue("Primavera Project Name", slot), 0);
  EXPECT_STREQ(slot.Text(), "AB");
}

// The configuration is opened while P is open and reads AB even after Q, with CD under the same
// section and item, has taken its place. What it reads must therefore outlive the load that
// replaces the project.
TEST_F(ConfigTest, ConfigurationKeepsTheProjectItWasOpenedFor) {
  CzoProjectConfig config(zebhost_Project(), 2227, nullptr, 0);
  ASSERT_EQ(
      LoadProject("[Project]\nName=Q\n[Config 2227]\nPrimavera Project Name = CD\n", temp_.path()),
      "");
  CzoSlot slot(nullptr, 0);
  ASSERT_NE(config.GetValue("Primavera Project Name", slot), 0);
  EXPECT_STREQ(slot.Text(), "AB");
}

}  // namespace
