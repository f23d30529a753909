// The run's settings record in both run modes: every lookup, its fallback
// and texts that do not fit their fields.
#include "settings/p3project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "harness/host/standin_host.h"
#include "harness/tests/host/host_test_support.h"
#include "host/host.h"
#include "platform/platform.h"
#include "tests/support/files.h"

namespace {

using zeb::P3Project;
using zeb::platform::kPathSeparator;

// Sets the module's default password for one test and restores it.
class ScopedDefaultPassword {
 public:
  // The old value is saved in the initializer list, before the body overwrites it. An empty
  // optional stands for a variable that is not set.
  explicit ScopedDefaultPassword(const std::optional<std::string>& value)
      : saved_(zeb::platform::GetEnvironmentVariable(zeb::kDefaultPasswordVariable)) {
    zeb::platform::SetEnvironmentVariable(zeb::kDefaultPasswordVariable, value);
  }
  // If the variable was not set before, saved_ is empty and it ends up unset again, not set to an
  // empty text.
  ~ScopedDefaultPassword() {
    zeb::platform::SetEnvironmentVariable(zeb::kDefaultPasswordVariable, saved_);
  }
  // A copy would restore the old value a second time, possibly in the middle of another test.
  ScopedDefaultPassword(const ScopedDefaultPassword&) = delete;
  ScopedDefaultPassword& operator=(const ScopedDefaultPassword&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Stores the module's default password in the user's credential store for
// one test (natively in a configuration folder of the test), or removes it,
// and puts back what was stored before.
class ScopedStoredPassword {
 public:
  // The order matters: the old XDG_CONFIG_HOME is saved first, then the variable is pointed at the
  // test's folder, and after that the stored password is read and replaced. Where the store
  // follows this variable, the user's own file is thus not touched.
  explicit ScopedStoredPassword(const std::optional<std::string>& value)
      : savedConfig_(zeb::platform::GetEnvironmentVariable("XDG_CONFIG_HOME")) {
    zeb::platform::SetEnvironmentVariable("XDG_CONFIG_HOME", config_.path());
    saved_ = zeb::platform::ReadUserCredential(zeb::kDefaultPasswordCredential);
    Store(value);
  }
  // Runs the constructor's steps backwards. The credential goes back while XDG_CONFIG_HOME still
  // names the test's folder. After the variable is restored, the same call would write to the
  // user's real folder.
  ~ScopedStoredPassword() {
    Store(saved_);
    zeb::platform::SetEnvironmentVariable("XDG_CONFIG_HOME", savedConfig_);
  }

  // A failed write is reported, since the test would then check the wrong password source. The
  // result of a deletion is ignored, because there may be nothing to delete.
  static void Store(const std::optional<std::string>& value) {
    if (value) {
      EXPECT_TRUE(zeb::platform::WriteUserCredential(zeb::kDefaultPasswordCredential, *value));
    } else {
      (void)zeb::platform::DeleteUserCredential(zeb::kDefaultPasswordCredential);
    }
  }
  ScopedStoredPassword(const ScopedStoredPassword&) = delete;
  ScopedStoredPassword& operator=(const ScopedStoredPassword&) = delete;

 private:
  // Must be ready before the constructor's body uses its path, and as a member it outlives the
  // destructor's body, which still stores into it.
  zeb::testing::TempDirectory config_;
  std::optional<std::string> savedConfig_;
  std::optional<std::string> saved_;
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zebhost_Reset();
    projectDir_ = temp_.MakeDirectory("Tower Block Estimate");
    // A directory that fits the fixed fields is the network directory as it
    // is, long names and all.
    networkDir_ = projectDir_;
  }
  void TearDown() override { zebhost_Reset(); }

  // Opens a project "Tower" in scenario `scenario` whose directory is the
  // test's project folder, with `sections` appended.
  void Open(const std::string& sections, const std::string& scenario = "BASE") {
    OpenIn(projectDir_, sections, scenario);
  }
  void OpenIn(const std::string& directory, const std::string& sections,
              const std::string& scenario = "BASE") {
    const std::string text = "[Project]\nName = Tower\nScenario = " + scenario +
                             "\nDirectory = " + directory + "\n" + sections;
    ASSERT_EQ(zeb::testing::LoadProject(text, temp_.path()), "");
  }
  std::string InDir(const std::string& name) const { return networkDir_ + kPathSeparator + name; }

  ScopedDefaultPassword noDefaultPassword_{std::nullopt};
  zeb::testing::TempDirectory temp_;
  std::string projectDir_;
  std::string networkDir_;
};

// ---------------------------------------------------------------------------
// RUK

struct RukNameCase {
  const char* label;
  // An empty text differs from null: it opens a [Config 2227] section without items. The name is
  // then DFLT, while without the section it is empty.
  const char* config2227;  // body of [Config 2227]; null: no such configuration
  const char* name;
  const char* fileName;
};

class RukProjectName : public SettingsTest, public ::testing::WithParamInterface<RukNameCase> {};

TEST_P(RukProjectName, NamesTheProjectAndTheInterfaceFile) {
  const RukNameCase& c = GetParam();
  Open(c.config2227 == nullptr ? "" : std::string("[Config 2227]\n") + c.config2227);
  const P3Project settings(zebhost_Project(), "RUK", 0);
  EXPECT_EQ(settings.settingsError, "");
  EXPECT_STREQ(settings.primaveraProjectName, c.name);
  EXPECT_EQ(settings.networkDir, networkDir_);
  EXPECT_EQ(settings.interfaceFile, InDir(c.fileName));
  EXPECT_STREQ(settings.epsId, c.name);
  EXPECT_STREQ(settings.epsName, c.name);
  EXPECT_STREQ(settings.obsName, c.name);
  EXPECT_STREQ(settings.hostProjectName, "");
  EXPECT_STREQ(settings.scenarioName, "");
  EXPECT_STREQ(settings.scheduleTitle, "");
  EXPECT_EQ(settings.runMode, "RUK");
}

// Names shorter than four characters are filled up with underscores: "AB" gives "AB__" and the
// empty name "____". Longer ones stay whole, as "Tower 7" does. Without the item the name is DFLT.
// Without the configuration the name fields are empty, yet the interface file is still DFLT.NET.
INSTANTIATE_TEST_SUITE_P(
    Names, RukProjectName,
    ::testing::Values(
        RukNameCase{"two_letters_padded", "Primavera Project Name = AB\n", "AB__", "AB__.NET"},
        RukNameCase{"empty_padded", "Primavera Project Name =\n", "____", "____.NET"},
        RukNameCase{"three_with_blank", "Primavera Project Name = A B\n", "A B_", "A B_.NET"},
        RukNameCase{"four_unchanged", "Primavera Project Name = ABCD\n", "ABCD", "ABCD.NET"},
        RukNameCase{"long_unchanged", "Primavera Project Name = Tower 7\n", "Tower 7",
                    "Tower 7.NET"},
        RukNameCase{"item_absent", "Other Item = X\n", "DFLT", "DFLT.NET"},
        RukNameCase{"empty_configuration", "", "DFLT", "DFLT.NET"},
        RukNameCase{"configuration_unusable", nullptr, "", "DFLT.NET"}),
    [](const ::testing::TestParamInfo<RukNameCase>& info) { return info.param.label; });

// The value 5 would come back as 1 if the flag were reduced to yes or no.
TEST_F(SettingsTest, RukKeepsTheCostFlagAsGiven) {
  Open("");
  EXPECT_EQ(P3Project(zebhost_Project(), "RUK", 5).costsEnabled, 5);
  EXPECT_EQ(P3Project(zebhost_Project(), "RUK", 0).costsEnabled, 0);
}

// The project has a name item and a user but no directory. The empty fields show that construction
// ends at the directory, before these values are taken over. The cost flag is already set by then,
// and settingsError stays empty, so a caller cannot recognise this case by the error text.
TEST_F(SettingsTest, UnresolvedDirectoryEndsConstructionInRukMode) {
  ASSERT_EQ(
      zeb::testing::LoadProject("[Project]\nName = Tower\n[Config 2227]\n"
                                "Primavera Project Name = AB\n[Settings\\Schedule]\nUserName=u\n",
                                temp_.path()),
      "");
  const P3Project settings(zebhost_Project(), "RUK", 1);
  EXPECT_STREQ(settings.networkDir, "UNTITLED.ZEB");
  EXPECT_STREQ(settings.interfaceFile, "");
  EXPECT_STREQ(settings.primaveraProjectName, "");
  EXPECT_STREQ(settings.userName, "");
  EXPECT_STREQ(settings.password, "");
  EXPECT_STREQ(settings.epsId, "");
  EXPECT_EQ(settings.settingsError, "");
  EXPECT_EQ(settings.costsEnabled, 1);
}

// A line break in a value of the Misc.Tmp project line would split that
// line, and a "|" in the password would split its field (the import fails
// and the part after it stays in clear when the field is blanked): the
// settings refuse them, so the run stops before any file is written.
TEST_F(SettingsTest, ValueTheProjectLineCannotCarryIsRefused) {
  const std::string lineBreak = " contains a line break, which the network files cannot carry.";
  const std::string separator =
      "The Primavera password contains \"|\", the field separator of the network files, which "
      "they cannot carry. Set a password without \"|\".";
  struct Case {
    const char* mode;
    const char* password;
    const char* sections;
    std::string message;
  } cases[] = {
      {"RUK", "a\nb", "", "The Primavera password" + lineBreak},
      {"RUK", "a\rb", "", "The Primavera password" + lineBreak},
      {"Quorl", "", "[Config 10001]\n[Config 10015]\nSpPrimaveraUserName = x\ry\n",
       "The Primavera user name" + lineBreak},
      {"Quorl", "", "[Config 10001]\nProject Title = T\rU\n",
       "The Primavera project name" + lineBreak},
      {"RUK", "Bar| tail-SECRET-9", "", separator},
      {"RUK", "|", "", separator},
      {"Quorl", "", "[Config 10001]\n[Config 10015]\nSpPrimaveraUserPassword = a|b\n", separator},
  };
  for (const Case& c : cases) {
    ScopedDefaultPassword password{std::string(c.password)};
    Open(c.sections);
    const P3Project settings(zebhost_Project(), c.mode, 0);
    EXPECT_EQ(settings.settingsError, c.message) << c.mode << " " << c.password << c.sections;
  }
}

// An empty project directory is no directory: the network directory keeps
// its initial text, as when the host cannot resolve the directory, instead
// of sending the network files to the current directory.
TEST_F(SettingsTest, EmptyProjectDirectoryCountsAsUnresolved) {
  // Both modes are tried, with the configurations of both present, so that the empty directory is
  // the one thing missing.
  for (const char* mode : {"RUK", "Quorl"}) {
    OpenIn("", "[Config 2227]\n[Config 10001]\n");
    const P3Project settings(zebhost_Project(), mode, 0);
    EXPECT_STREQ(settings.networkDir, "UNTITLED.ZEB") << mode;
    EXPECT_STREQ(settings.interfaceFile, "") << mode;
  }
}

// ---------------------------------------------------------------------------
// Quorl

TEST_F(SettingsTest, QuorlTitleFallsBackToTheScenario) {
  // The configuration exists but has no title item, and this is what lets the scenario name step
  // in. From there it spreads to the EPS and OBS names.
  Open("[Config 10001]\n", "BASE");
  const P3Project settings(zebhost_Project(), "Quorl", 0);
  EXPECT_STREQ(settings.primaveraProjectName, "BASE");
  EXPECT_STREQ(settings.scheduleTitle, "BASE");
  EXPECT_STREQ(settings.epsId, "BASE");
  EXPECT_STREQ(settings.epsName, "BASE");
  EXPECT_STREQ(settings.obsName, "BASE");
}

struct QuorlCase {
  const char* label;
  const char* scenario;
  // Appended after the [Project] section, so unlike config2227 above it must bring its own section
  // headers.
  const char* sections;
  const char* title;
  const char* epsId;
  const char* epsName;
  const char* obsName;
};

class QuorlNames : public SettingsTest, public ::testing::WithParamInterface<QuorlCase> {};

TEST_P(QuorlNames, TitleAndPrimaveraNames) {
  const QuorlCase& c = GetParam();
  Open(c.sections, c.scenario);
  const P3Project settings(zebhost_Project(), "Quorl", 0);
  EXPECT_EQ(settings.settingsError, "");
  EXPECT_STREQ(settings.primaveraProjectName, c.title);
  EXPECT_STREQ(settings.scheduleTitle, c.title);
  EXPECT_STREQ(settings.epsId, c.epsId);
  EXPECT_STREQ(settings.epsName, c.epsName);
  EXPECT_STREQ(settings.obsName, c.obsName);
  EXPECT_STREQ(settings.hostProjectName, "Tower");
  EXPECT_STREQ(settings.scenarioName, c.scenario);
  EXPECT_EQ(settings.networkDir, networkDir_);
  EXPECT_EQ(settings.interfaceFile, InDir("SPANNET"));
  EXPECT_EQ(settings.runMode, "Quorl");
}

// An absent title item falls back to the scenario, but one that is present and empty stays empty,
// and so does the title when [Config 10001] is missing. For the EPS and OBS names an empty item
// counts like an absent one and the title is used. An EPS id of 40 digits is cut to its first 33.
INSTANTIATE_TEST_SUITE_P(
    Names, QuorlNames,
    ::testing::Values(
        QuorlCase{"title_item", "BASE", "[Config 10001]\nProject Title = Tower Block\n",
                  "Tower Block", "Tower Block", "Tower Block", "Tower Block"},
        QuorlCase{"title_item_empty", "BASE", "[Config 10001]\nProject Title =\n", "", "", "", ""},
        QuorlCase{"no_title_no_scenario", "", "[Config 10001]\n", "", "", "", ""},
        QuorlCase{"title_configuration_unusable", "BASE", "", "", "", "", ""},
        QuorlCase{"eps_id_cut_to_33", "BASE",
                  "[Config 10001]\n[Config 10015]\n"
                  "SpPrimaveraEPSId = 1234567890123456789012345678901234567890\n",
                  "BASE", "123456789012345678901234567890123", "BASE", "BASE"},
        QuorlCase{"eps_id_short", "BASE", "[Config 10001]\n[Config 10015]\nSpPrimaveraEPSId = E1\n",
                  "BASE", "E1", "BASE", "BASE"},
        QuorlCase{"eps_name_given_obs_absent", "BASE",
                  "[Config 10001]\nProject Title = T\n[Config 10015]\n"
                  "SpPrimaveraEPSName = Estates\n",
                  "T", "T", "Estates", "T"},
        QuorlCase{"obs_given", "BASE",
                  "[Config 10001]\nProject Title = T\n[Config 10015]\n"
                  "SpPrimaveraOBSName = Planning\n",
                  "T", "T", "T", "Planning"},
        QuorlCase{"empty_values_fall_back", "BASE",
                  "[Config 10001]\nProject Title = T\n[Config 10015]\nSpPrimaveraEPSId =\n"
                  "SpPrimaveraEPSName =\nSpPrimaveraOBSName =\n",
                  "T", "T", "T", "T"}),
    [](const ::testing::TestParamInfo<QuorlCase>& info) { return info.param.label; });

// A project object whose own names differ from the host's current project
// and scenario: the current ones are taken.
class StaleProject : public CzoProject {
 public:
  // Both names differ from those that the opened project gives the host, so a wrong source shows
  // up in the comparison.
  const char* GetProjectName() const override { return "Old Name"; }
  const char* GetScenarioName() const override { return "OLD"; }
};

TEST_F(SettingsTest, QuorlTakesTheHostsCurrentProjectAndScenario) {
  Open("[Config 10001]\n", "BASE");
  StaleProject stale;
  const P3Project settings(&stale, "Quorl", 0);
  EXPECT_STREQ(settings.hostProjectName, "Tower");
  EXPECT_STREQ(settings.scenarioName, "BASE");
  EXPECT_STREQ(settings.primaveraProjectName, "BASE");
  EXPECT_EQ(settings.networkDir, networkDir_);
}

// The project has everything but a directory. The title, project and scenario are known before the
// directory is asked for, so they are filled. The configured user pm and the EPS id E come later
// and must be missing, which fixes the order of the steps in the constructor.
TEST_F(SettingsTest, UnresolvedDirectoryEndsConstructionInQuorlMode) {
  ASSERT_EQ(
      zeb::testing::LoadProject("[Project]\nName = Tower\nScenario = BASE\n"
                                "[Config 10001]\nProject Title = T\n"
                                "[Config 10015]\nSpPrimaveraUserName = pm\nSpPrimaveraEPSId = E\n",
                                temp_.path()),
      "");
  const P3Project settings(zebhost_Project(), "Quorl", 0);
  EXPECT_STREQ(settings.networkDir, "UNTITLED.ZEB");
  EXPECT_STREQ(settings.interfaceFile, "");
  // Set before the directory is asked for.
  EXPECT_STREQ(settings.primaveraProjectName, "T");
  EXPECT_STREQ(settings.hostProjectName, "Tower");
  EXPECT_STREQ(settings.scenarioName, "BASE");
  // Set only after it.
  EXPECT_STREQ(settings.scheduleTitle, "");
  EXPECT_STREQ(settings.epsId, "");
  EXPECT_STREQ(settings.userName, "");
  EXPECT_STREQ(settings.password, "");
}

// Neither an unknown mode nor a null project may crash or report a directory. The cost flag is
// kept even for the unknown mode, so it is set before the mode is looked at.
TEST_F(SettingsTest, UnknownModeOrNoProjectSetsNothing) {
  Open("[Config 10001]\n");
  const P3Project other(zebhost_Project(), "Other", 3);
  EXPECT_STREQ(other.networkDir, "UNTITLED.ZEB");
  EXPECT_STREQ(other.interfaceFile, "");
  EXPECT_EQ(other.costsEnabled, 3);
  const P3Project none(nullptr, "RUK", 0);
  EXPECT_STREQ(none.networkDir, "UNTITLED.ZEB");
}

// ---------------------------------------------------------------------------
// Login, both modes

struct LoginCase {
  const char* label;
  const char* mode;
  const char* sections;
  // An empty optional leaves the variable unset, which is not the same as a variable holding an
  // empty password.
  std::optional<std::string> defaultPassword;  // the variable for automated tests
  const char* userName;
  const char* password;
  // Stands last and has a default, so the cases that do not use the credential store can leave it
  // out.
  std::optional<std::string> storedPassword = std::nullopt;  // in the credential store
};

class Login : public SettingsTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(Login, UserNameAndPassword) {
  const LoginCase& c = GetParam();
  // Both sources must be in place before the settings are constructed below. They are undone in
  // reverse order at the end of the test, also when a comparison fails.
  const ScopedDefaultPassword defaultPassword(c.defaultPassword);
  const ScopedStoredPassword storedPassword(c.storedPassword);
  // Both modes' configurations are there in each case, so a case is decided by its own sections
  // and not by a missing configuration.
  Open(std::string("[Config 2227]\n[Config 10001]\n") + c.sections);
  const P3Project settings(zebhost_Project(), c.mode, 0);
  EXPECT_STREQ(settings.userName, c.userName);
  EXPECT_STREQ(settings.password, c.password);
}

// The password comes from the first source that applies: the configured one (Quorl mode), the
// registry user, whose name also serves as password, the variable, and last the credential store.
// With user pm configured and planner in the registry the login is pm with password planner. An
// empty registry user gives an empty name and password, even with the variable set. RUK mode
// ignores [Config 10015].
INSTANTIATE_TEST_SUITE_P(
    BothModes, Login,
    ::testing::Values(
        LoginCase{"ruk_nothing_set", "RUK", "", std::nullopt, "admin", ""},
        LoginCase{"ruk_default_password", "RUK", "", "s3cret", "admin", "s3cret"},
        LoginCase{"ruk_registry_user", "RUK", "[Settings\\Schedule]\nUserName = planner\n",
                  "s3cret", "planner", "planner"},
        LoginCase{"ruk_registry_user_empty", "RUK", "[Settings\\Schedule]\nUserName =\n", "s3cret",
                  "", ""},
        LoginCase{"ruk_ignores_login_configuration", "RUK",
                  "[Config 10015]\nSpPrimaveraUserName = pm\nSpPrimaveraUserPassword = pw\n",
                  std::nullopt, "admin", ""},
        LoginCase{"quorl_nothing_set", "Quorl", "", std::nullopt, "admin", ""},
        LoginCase{"quorl_default_password", "Quorl", "[Config 10015]\n", "s3cret", "admin",
                  "s3cret"},
        LoginCase{"quorl_registry_user", "Quorl", "[Settings\\Schedule]\nUserName = planner\n",
                  "s3cret", "planner", "planner"},
        LoginCase{"quorl_configured_user_registry_password", "Quorl",
                  "[Settings\\Schedule]\nUserName = planner\n"
                  "[Config 10015]\nSpPrimaveraUserName = pm\n",
                  "s3cret", "pm", "planner"},
        LoginCase{"quorl_configured_password", "Quorl",
                  "[Settings\\Schedule]\nUserName = planner\n"
                  "[Config 10015]\nSpPrimaveraUserPassword = pw\n",
                  "s3cret", "planner", "pw"},
        LoginCase{"quorl_configured_user_default_password", "Quorl",
                  "[Config 10015]\nSpPrimaveraUserName = pm\n", "s3cret", "pm", "s3cret"},
        LoginCase{"quorl_configured_both", "Quorl",
                  "[Config 10015]\nSpPrimaveraUserName = pm\nSpPrimaveraUserPassword = pw\n",
                  "s3cret", "pm", "pw"},
        LoginCase{"quorl_configured_empty_user", "Quorl", "[Config 10015]\nSpPrimaveraUserName =\n",
                  std::nullopt, "", ""},
        LoginCase{"ruk_stored_password", "RUK", "", std::nullopt, "admin", "st0red", "st0red"},
        LoginCase{"quorl_stored_password", "Quorl", "[Config 10015]\n", std::nullopt, "admin",
                  "st0red", "st0red"},
        LoginCase{"variable_for_tests_wins_over_stored", "RUK", "", "s3cret", "admin", "s3cret",
                  "st0red"},
        LoginCase{"registry_user_wins_over_stored", "RUK",
                  "[Settings\\Schedule]\nUserName = planner\n", std::nullopt, "planner", "planner",
                  "st0red"},
        LoginCase{"configured_password_wins_over_stored", "Quorl",
                  "[Config 10015]\nSpPrimaveraUserPassword = pw\n", std::nullopt, "admin", "pw",
                  "st0red"}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Directories and texts that do not fit

TEST_F(SettingsTest, MissingProjectDirectoryIsKeptAsTheHostGaveIt) {
  const std::string missing = temp_.Path("not there");
  OpenIn(missing, "[Config 2227]\nPrimavera Project Name = AB\n");
  const P3Project settings(zebhost_Project(), "RUK", 0);
  EXPECT_EQ(settings.settingsError, "");
  EXPECT_EQ(settings.networkDir, missing);
  EXPECT_EQ(settings.interfaceFile, missing + kPathSeparator + "AB__.NET");
}

#ifdef _WIN32
// A directory too long for the fixed fields as it is, whose short form
// fits, is taken in its short form.
TEST_F(SettingsTest, DirectoryTooLongAsItIsTakesItsShortForm) {
  // 257 characters, within what the system's path calls take.
  std::string relative = "A folder with a long name";
  while (temp_.path().size() + 1 + relative.size() + 26 <= 240) {
    relative += "\\A folder with a long name";
  }
  relative += "\\" + std::string(257 - (temp_.path().size() + 2 + relative.size()), 'L');
  const std::string directory = temp_.MakeDirectory(relative);
  OpenIn(directory, "[Config 2227]\n");
  const P3Project settings(zebhost_Project(), "RUK", 0);
  const std::optional<std::string> shortForm = zeb::platform::ShortPathForm(directory, 255);
  ASSERT_TRUE(shortForm.has_value());
  EXPECT_EQ(settings.settingsError, "");
  EXPECT_EQ(settings.networkDir, *shortForm);
}

// Under Wine a short name is the first characters and a hash of the long
// name: "workspace-000180" and "workspace-000820" are both WORK~LFT, and
// that short name names whichever of the two the folder's listing gives
// first. The network directory of either project is its own folder.
TEST_F(SettingsTest, NetworkDirectoryIsTheProjectsOwnFolderBesideAFolderOfTheSameShortName) {
  const std::string parent = temp_.MakeDirectory("parent");
  for (const char* name : {"workspace-000180", "workspace-000820"}) {
    temp_.MakeDirectory(std::string("parent\\") + name);
  }
  for (const char* name : {"workspace-000180", "workspace-000820"}) {
    SCOPED_TRACE(name);
    const std::string own = parent + kPathSeparator + name;
    OpenIn(own, "[Config 2227]\n");
    const P3Project settings(zebhost_Project(), "RUK", 0);
    const std::string probe = std::string(settings.networkDir) + kPathSeparator + "probe.txt";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    ASSERT_NE(file, nullptr) << probe;
    std::fclose(file);
    EXPECT_TRUE(zeb::testing::Exists(own + kPathSeparator + "probe.txt")) << settings.networkDir;
    std::remove(probe.c_str());
  }
}
#endif

class TooLongDirectory : public SettingsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TooLongDirectory, IsRefusedInsteadOfCut) {
  // 258 characters: the host can hand it over, but no short form of at most
  // 255 characters exists for a folder that is not there.
  std::string directory = temp_.path() + kPathSeparator;
  // Fills the path up to exactly 258 characters: after a start of 40 characters, 218 times the
  // letter d follow. This needs a temporary folder whose path is shorter than 258, because the
  // subtraction is unsigned.
  directory.append(258 - directory.size(), 'd');
  OpenIn(directory, "[Config 2227]\n[Config 10001]\n");
  const P3Project settings(zebhost_Project(), GetParam(), 0);
  EXPECT_NE(settings.settingsError, "");
  // The directory keeps its initial text. A cut path would name a different folder, and the
  // network files would go there.
  EXPECT_STREQ(settings.networkDir, "UNTITLED.ZEB");
  EXPECT_STREQ(settings.interfaceFile, "");
}

INSTANTIATE_TEST_SUITE_P(BothModes, TooLongDirectory, ::testing::Values("RUK", "Quorl"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(SettingsTest, InterfaceFilePathTooLongIsRefusedInsteadOfCut) {
  // Far longer than the name field, so the test covers two rules at once: the path is refused,
  // while the name itself is merely cut.
  const std::string name(1100, 'N');
  Open("[Config 2227]\nPrimavera Project Name = " + name + "\n");
  const P3Project settings(zebhost_Project(), "RUK", 0);
  EXPECT_NE(settings.settingsError.find("too long"), std::string::npos) << settings.settingsError;
  EXPECT_STREQ(settings.networkDir, "UNTITLED.ZEB");
  EXPECT_STREQ(settings.interfaceFile, "");
  // The name was stored before the path was refused. It fills its field up to the last place,
  // which holds the terminating zero.
  EXPECT_EQ(std::strlen(settings.primaveraProjectName), sizeof settings.primaveraProjectName - 1);
}

struct NameRuleCase {
  const char* label;
  const char* name;
  // Written with forward slashes, which the test turns into the platform's separator before it
  // compares.
  const char* fileName;  // the interface file below the project directory; null: refused
};

class ProjectNameRule : public SettingsTest, public ::testing::WithParamInterface<NameRuleCase> {};

// The project name also chooses the interface file: a plain name or a
// relative subfolder of the project directory is read, a name that would
// lead the module to a file elsewhere is refused.
TEST_P(ProjectNameRule, AcceptsNamesInsideTheProjectDirectoryOnly) {
  const NameRuleCase& c = GetParam();
  Open(std::string("[Config 2227]\nPrimavera Project Name = ") + c.name + "\n");
  const P3Project settings(zebhost_Project(), "RUK", 0);
  if (c.fileName != nullptr) {
    EXPECT_EQ(settings.settingsError, "");
    // The name keeps its separators as they were typed. The conversion to the platform's form
    // concerns the path of the interface file alone: SUB\DEMO stays the name, and the file is
    // DEMO.NET in the folder SUB.
    EXPECT_STREQ(settings.primaveraProjectName, c.name);
    std::string fileName = c.fileName;
    for (char& ch : fileName) {
      if (ch == '/') ch = kPathSeparator;
    }
    EXPECT_EQ(settings.interfaceFile, InDir(fileName));
  } else {
    // The message quotes the name exactly as configured, with its backslashes and dots, and the
    // directory fields keep their initial values.
    EXPECT_EQ(settings.settingsError,
              std::string("The Primavera project name \"") + c.name +
                  "\" cannot name the schedule interface file: it leads out of the project "
                  "directory.");
    EXPECT_STREQ(settings.networkDir, "UNTITLED.ZEB");
    EXPECT_STREQ(settings.interfaceFile, "");
  }
}

// Two dots count just as a whole path component: "A..B" is a plain name, while "SUB/.." is refused
// although it leads no higher than the project directory. "C:DEMO" has no separator but is refused
// for its drive. Both kinds of slash separate components on every platform, so the cases hold for
// Windows and elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Names, ProjectNameRule,
    ::testing::Values(NameRuleCase{"plain", "DEMO", "DEMO.NET"},
                      NameRuleCase{"subfolder_slash", "SUB/DEMO", "SUB/DEMO.NET"},
                      NameRuleCase{"subfolder_backslash", "SUB\\DEMO", "SUB/DEMO.NET"},
                      NameRuleCase{"dot_component", "./DEMO", "./DEMO.NET"},
                      NameRuleCase{"dots_in_a_name", "A..B", "A..B.NET"},
                      NameRuleCase{"parent_backslash", "..\\..\\Other", nullptr},
                      NameRuleCase{"parent_slash", "../Other", nullptr},
                      NameRuleCase{"parent_inside", "SUB/../../Other", nullptr},
                      NameRuleCase{"parent_last", "SUB/..", nullptr},
                      NameRuleCase{"drive_relative", "C:DEMO", nullptr},
                      NameRuleCase{"drive_absolute", "C:\\DEMO", nullptr},
                      NameRuleCase{"absolute_backslash", "\\xyz", nullptr},
                      NameRuleCase{"absolute_slash", "/tmp/DEMO", nullptr},
                      NameRuleCase{"unc", "\\\\server\\share\\DEMO", nullptr}),
    [](const ::testing::TestParamInfo<NameRuleCase>& info) { return info.param.label; });

// Title and OBS name keep 259 of 300 characters, user name and password 1023 of 2000, which leaves
// room for the terminating zero in fields of 260 and 1024. Unlike an overlong path, this is no
// error and settingsError stays empty.
TEST_F(SettingsTest, LongTextsAreCutToTheirFields) {
  const std::string title(300, 'T');
  const std::string user(2000, 'u');
  Open("[Config 10001]\nProject Title = " + title + "\n[Config 10015]\nSpPrimaveraUserName = " +
       user + "\nSpPrimaveraUserPassword = " + user + "\nSpPrimaveraOBSName = " + title + "\n");
  const P3Project settings(zebhost_Project(), "Quorl", 0);
  EXPECT_EQ(settings.settingsError, "");
  EXPECT_EQ(std::string(settings.primaveraProjectName), title.substr(0, 259));
  EXPECT_EQ(std::string(settings.scheduleTitle), title.substr(0, 259));
  EXPECT_EQ(std::string(settings.obsName), title.substr(0, 259));
  EXPECT_EQ(std::string(settings.userName), user.substr(0, 1023));
  EXPECT_EQ(std::string(settings.password), user.substr(0, 1023));
  // The file name does not depend on the title in this mode, so the long title cannot make the
  // path too long.
  EXPECT_EQ(settings.interfaceFile, InDir("SPANNET"));
}

// The constructor leaves the three date fields as empty texts, so code that reads them before a
// date is filled in finds a terminated string.
TEST_F(SettingsTest, ProjectDateFieldsStartEmpty) {
  Open("[Config 2227]\n");
  const P3Project settings(zebhost_Project(), "RUK", 0);
  EXPECT_STREQ(settings.projectDateDay, "");
  EXPECT_STREQ(settings.projectDateMonth, "");
  EXPECT_STREQ(settings.projectDateYear, "");
}

}  // namespace
