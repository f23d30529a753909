// Finding the Integration API, the importer's class path and the Java
// runtime.
#include "load/discovery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/load/loader_fixture.h"

namespace zeb {
namespace {

using platform::MessageIcon;
using platform::MessageOwner;
using platform::RegistryRoot;

// Adds the expectations shared by the discovery tests to the loader fixture. The tests build
// folders below temp_, load the host with or without an Integration root setting through LoadHost,
// and read shown message boxes back from recorder_.
class DiscoveryTest : public testing::LoaderFixture {
 protected:
  // Splits a class path at ";".
  static std::vector<std::string> Entries(const std::string& classPath) {
    // Empty pieces are kept: "a;;b" gives "a", "" and "b", a trailing ";" gives a last empty
    // entry, and an empty text gives one empty entry. So a stray separator makes a comparison of
    // the lists fail.
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = classPath.find(';', start);
      // When no ";" is left, end is npos and the count end - start is far larger than the text;
      // substr cuts it to what remains, which is the last entry.
      entries.push_back(classPath.substr(start, end - start));
      if (end == std::string::npos) return entries;
      start = end + 1;
    }
  }

  // The first two entries: the installation directory itself (with its
  // trailing separator) and the importer's jar beside it.
  std::string ImporterEntries() const {
    // The text ends in ";", so it serves both as the prefix before the first lib jar and as the
    // whole class path left behind when no jar is found.
    return installDirectory_ + platform::kPathSeparator + ";" +
           Join(installDirectory_, "PMDataImport.jar") + ";";
  }

  void ExpectOneSystemErrorBox(std::uint32_t code) {
    // A failed ASSERT leaves this helper alone, not the calling test; it is needed here because
    // indexing an empty message list below would be undefined.
    ASSERT_EQ(recorder_.messages().size(), 1u);
    const platform::ShownMessage& shown = recorder_.messages()[0];
    EXPECT_EQ(shown.text, platform::SystemErrorText(code));
    EXPECT_EQ(shown.caption, "Error");
    EXPECT_EQ(shown.icon, MessageIcon::kError);
    // This box belongs to the focus window, unlike the loader's own messages, which the import run
    // tests expect to have no owner.
    EXPECT_EQ(shown.owner, MessageOwner::kFocusWindow);
  }
};

// ---------------------------------------------------------------------------
// Integration API location

TEST_F(DiscoveryTest, IntegrationRootSettingGivesRootAndLib) {
  const std::string root = temp_.MakeDirectory("API");
  temp_.MakeDirectory("API/lib");
  LoadHost(root);
  const IntegrationApiLocation location = LocateIntegrationApi();
  EXPECT_EQ(location.root, root);
  EXPECT_EQ(location.libDirectory, Join(root, "lib"));
  EXPECT_EQ(location.installDirectory, installDirectory_);
  EXPECT_TRUE(location.libExists);
}

TEST_F(DiscoveryTest, RootWithoutLibFolderHasNoLib) {
  const std::string root = temp_.MakeDirectory("API");
  LoadHost(root);
  const IntegrationApiLocation location = LocateIntegrationApi();
  // The lib path is formed from the root whether or not the folder is there; libExists alone tells
  // the two situations apart.
  EXPECT_EQ(location.libDirectory, Join(root, "lib"));
  EXPECT_FALSE(location.libExists);
}

TEST_F(DiscoveryTest, SettingWinsOverIntegrationHome) {
  const std::string fromSetting = temp_.MakeDirectory("Setting");
  // Only the environment's root gets a lib folder. If the lookup took the root from the setting
  // but fell back to INTG_HOME for lib, libExists would be true and the last check would fail.
  temp_.MakeDirectory("Environment/lib");
  testing::ScopedEnvironment home("INTG_HOME", temp_.Path("Environment"));
  LoadHost(fromSetting);
  const IntegrationApiLocation location = LocateIntegrationApi();
  EXPECT_EQ(location.root, fromSetting);
  EXPECT_EQ(location.libDirectory, Join(fromSetting, "lib"));
  EXPECT_FALSE(location.libExists);
}

TEST_F(DiscoveryTest, IntegrationHomeSuppliesRootAndLibWithoutTheSetting) {
  const std::string root = temp_.MakeDirectory("Environment");
  temp_.MakeDirectory("Environment/lib");
  testing::ScopedEnvironment home("INTG_HOME", root);
  // Passing nullopt loads the host without the Integration root setting, which is what lets
  // INTG_HOME be asked.
  LoadHost(std::nullopt);
  const IntegrationApiLocation location = LocateIntegrationApi();
  EXPECT_EQ(location.root, root);
  EXPECT_EQ(location.libDirectory, Join(root, "lib"));
  EXPECT_TRUE(location.libExists);
}

TEST_F(DiscoveryTest, NeitherSettingNorIntegrationHomeGivesNothing) {
  LoadHost(std::nullopt);
  const IntegrationApiLocation location = LocateIntegrationApi();
  EXPECT_EQ(location.root, "");
  // Without a root the lib path stays empty, rather than becoming a relative "lib" that could
  // match a folder of the current directory. The installation directory is still reported, since
  // it does not depend on the root.
  EXPECT_EQ(location.libDirectory, "");
  EXPECT_FALSE(location.libExists);
  EXPECT_EQ(location.installDirectory, installDirectory_);
}

// ---------------------------------------------------------------------------
// Class path

TEST_F(DiscoveryTest, ClassPathListsInstallDirImporterJarAndEveryLibJar) {
  LoadHost(std::nullopt);
  const std::string lib = temp_.MakeDirectory("API/lib");
  // PMDataImport.jar lies in lib as well, so its name appears twice in the class path: once from
  // the installation directory and once from lib. Neither is dropped as a duplicate.
  for (const char* jar : {"a.jar", "b.jar", "PMDataImport.jar"}) {
    temp_.WriteFile(std::string("API/lib/") + jar, "jar");
  }
  temp_.WriteFile("API/lib/readme.txt", "not a jar");
  // Its short name README~1.JAR matches "*.jar" where the file system makes
  // short names (under Wine, say); its long name is no jar's.
  temp_.WriteFile("API/lib/readme.jarx", "not a jar");
  temp_.MakeDirectory("API/lib/folder.jar");  // collected too: attributes are not looked at

  // The old text must be replaced, not appended to: the next check wants the importer's entries at
  // position 0.
  std::string classPath = "previous text";
  ASSERT_TRUE(BuildImporterClassPath(lib, classPath, recorder_));
  // rfind with position 0 can match only at the start, so this is a "starts with" test. It has to
  // hold before the prefix is cut off by its length below.
  ASSERT_EQ(classPath.rfind(ImporterEntries(), 0), 0u) << classPath;
  EXPECT_NE(classPath.back(), ';');

  // The jars come in the order the directory search gives them.
  std::vector<std::string> searchOrder;
  platform::FileSearch search;
  for (bool more = search.Start(Join(lib, "*.jar")); more; more = search.Next()) {
    // The two folder entries and the name that may match through its short form are left out, as
    // the class path is expected to leave them out.
    if (search.name() != "." && search.name() != ".." && search.name() != "readme.jarx")
      searchOrder.push_back(Join(lib, search.name()));
  }
  // What follows the prefix has no closing ";", so splitting it gives no empty last entry.
  std::vector<std::string> jars = Entries(classPath.substr(ImporterEntries().size()));
  EXPECT_EQ(jars, searchOrder);
  // The expected order above comes from the same kind of search, so it would agree even if that
  // search missed a file. The set names the four jars outright, whatever their order.
  EXPECT_EQ(std::set<std::string>(jars.begin(), jars.end()),
            (std::set<std::string>{Join(lib, "a.jar"), Join(lib, "b.jar"),
                                   Join(lib, "PMDataImport.jar"), Join(lib, "folder.jar")}));
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(DiscoveryTest, ClassPathOfOneJarEndsWithIt) {
  LoadHost(std::nullopt);
  const std::string lib = temp_.MakeDirectory("API/lib");
  temp_.WriteFile("API/lib/only.jar", "jar");
  std::string classPath;
  ASSERT_TRUE(BuildImporterClassPath(lib, classPath, recorder_));
  // The jar follows directly on the ";" that ends the importer's entries, and no further separator
  // is added after it.
  EXPECT_EQ(classPath, ImporterEntries() + Join(lib, "only.jar"));
}

TEST_F(DiscoveryTest, NoJarShowsTheSystemErrorAndKeepsTheImporterEntries) {
  LoadHost(std::nullopt);
  const std::string lib = temp_.MakeDirectory("API/lib");
  temp_.WriteFile("API/lib/readme.txt", "not a jar");
  std::string classPath;
  EXPECT_FALSE(BuildImporterClassPath(lib, classPath, recorder_));
  // A failed call does not restore or clear the output: the two importer entries, with their
  // trailing ";", stay in it. Callers have to go by the result, not by whether the text is empty.
  EXPECT_EQ(classPath, ImporterEntries());
  ExpectOneSystemErrorBox(platform::kErrorFileNotFound);
}

TEST_F(DiscoveryTest, OnlyNamesThatAreNoJarsCountAsNoJar) {
  LoadHost(std::nullopt);
  const std::string lib = temp_.MakeDirectory("API/lib");
  temp_.WriteFile("API/lib/readme.jarx", "not a jar");
  std::string classPath;
  // Where the search does return readme.jarx by its short name, the search itself succeeds and
  // nothing usable remains. The outcome must still be the same error as for a search that finds
  // nothing.
  EXPECT_FALSE(BuildImporterClassPath(lib, classPath, recorder_));
  EXPECT_EQ(classPath, ImporterEntries());
  ExpectOneSystemErrorBox(platform::kErrorFileNotFound);
}

TEST_F(DiscoveryTest, MissingLibFolderShowsTheSystemError) {
  LoadHost(std::nullopt);
  std::string classPath;
  EXPECT_FALSE(BuildImporterClassPath(temp_.Path("API/lib"), classPath, recorder_));
  // A missing folder is told apart from a folder without jars: path not found here, file not found
  // in the two tests before.
  ExpectOneSystemErrorBox(platform::kErrorPathNotFound);
}

// ---------------------------------------------------------------------------
// Java runtime versions and homes

TEST(ReadVersionNumberTest, ReadsTheLeadingNumberAsAtofDoes) {
  // The number ends at the first character that cannot continue it: "1.8.0_301" stops at the
  // second point and gives 1.8. "1.10" is a decimal fraction and gives 1.1, below 1.8. An exponent
  // without digits is ignored, so "1e" is 1, and "0x1A" stops after the zero. Text without a
  // leading number gives 0.
  const struct {
    const char* name;
    double expected;
  } cases[] = {
      {"1.8.0_301", 1.8}, {"1.8", 1.8},  {"1.10", 1.1},     {"11", 11.0},   {"9", 9.0},
      {"1.3.1", 1.3},     {"1.4", 1.4},  {"1.4.2_19", 1.4}, {"Java8", 0.0}, {"", 0.0},
      {" \t1.6", 1.6},    {"+1.5", 1.5}, {"-2", -2.0},      {".5", 0.5},    {"7.", 7.0},
      {"1e1", 10.0},      {"1e", 1.0},   {"1e+", 1.0},      {"2E-1x", 0.2}, {".", 0.0},
      {"-", 0.0},         {"0x1A", 0.0}, {"1e-999", 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadVersionNumber(c.name), c.expected) << c.name;
  // An exponent too large for a double gives infinity, while one too small, "1e-999" above, gives
  // zero.
  EXPECT_TRUE(std::isinf(ReadVersionNumber("1e999")));
  // These two lines fix the limit from both sides: 1.3 is refused and 1.4 itself is accepted.
  EXPECT_FALSE(ReadVersionNumber("1.3.1") >= kMinimumJavaVersion);
  EXPECT_TRUE(ReadVersionNumber("1.4") >= kMinimumJavaVersion);
}

class FindJavaHomeTest : public DiscoveryTest {
 protected:
  // FindJavaHome takes the key's full path below the machine root, while AddRuntime names its keys
  // relative to machine_; Path makes the one from the other.
  std::string RuntimesKey() const { return machine_.Path("Java Runtime Environment"); }
  void AddRuntime(const std::string& version, const std::optional<std::string>& home) {
    const std::string key = "Java Runtime Environment\\" + version;
    machine_.CreateKey(key);
    // A second value under the key means that JavaHome has to be found by its name, not taken as
    // the first value there.
    machine_.SetString(key, "RuntimeLib", "jvm.dll");
    if (home) machine_.SetString(key, "JavaHome", *home);
  }
};

TEST_F(FindJavaHomeTest, LastQualifyingSubkeyWins) {
  // The last qualifying subkey counts, not the highest version: 9 is taken after 11. "1.10" reads
  // as 1.1 and "Latest" as 0, so both are passed over wherever they stand in the walk.
  const struct {
    std::vector<std::string> versions;
    std::string expected;
  } cases[] = {
      {{"1.3.1", "1.6", "1.8"}, "/jre/1.8"},
      {{"1.8", "11", "9"}, "/jre/9"},
      {{"1.6", "1.10"}, "/jre/1.6"},
      {{"1.8.0_301", "Latest"}, "/jre/1.8.0_301"},
  };
  for (const auto& c : cases) {
    // Each case needs the key without earlier subkeys: a "9" left from the second case could still
    // be the last qualifying one in the third, where 1.6 is expected.
    testing::TestRegistry clean(machine_.root(), machine_.Path(""));
    for (const std::string& version : c.versions) AddRuntime(version, "/jre/" + version);
    std::string javaHome = "previous";
    EXPECT_TRUE(FindJavaHome(RuntimesKey(), javaHome)) << c.expected;
    EXPECT_EQ(javaHome, c.expected);
  }
}

TEST_F(FindJavaHomeTest, ChosenSubkeyWithoutJavaHomeFindsNothing) {
  AddRuntime("1.6", "/jre/1.6");
  AddRuntime("1.8", std::nullopt);
  std::string javaHome = "previous";
  // The choice is made by version alone, before JavaHome is read. 1.8 is chosen and lacks the
  // value, and the search does not go back to the usable 1.6.
  EXPECT_FALSE(FindJavaHome(RuntimesKey(), javaHome));
  EXPECT_EQ(javaHome, "previous");
}

TEST_F(FindJavaHomeTest, EmptyOrNonTextJavaHomeFindsNothing) {
  AddRuntime("1.8", std::nullopt);
  for (int round = 0; round < 2; ++round) {
    if (round == 0) {
      machine_.SetString("Java Runtime Environment\\1.8", "JavaHome", "");
    } else {
      // The length is given because a string built from the pointer alone would end at the first
      // zero byte and hold one byte instead of four.
      machine_.SetValue("Java Runtime Environment\\1.8", "JavaHome", platform::kRegDword,
                        std::string("\x01\x00\x00\x00", 4));
    }
    std::string javaHome = "previous";
    EXPECT_FALSE(FindJavaHome(RuntimesKey(), javaHome)) << round;
    EXPECT_EQ(javaHome, "previous");
  }
}

TEST_F(FindJavaHomeTest, ValueNameIsComparedIgnoringCaseAndExpanded) {
  machine_.SetString("Java Runtime Environment\\1.8", "javahome", "%ZEBLOAD_JRE%\\jre",
                     platform::kRegExpandSz);
  // The variable is set after the value was stored, so the expansion has to happen while the value
  // is read.
  testing::ScopedEnvironment jre("ZEBLOAD_JRE", "C:\\Java");
  std::string javaHome;
  EXPECT_TRUE(FindJavaHome(RuntimesKey(), javaHome));
  EXPECT_EQ(javaHome, "C:\\Java\\jre");
}

TEST_F(FindJavaHomeTest, NoQualifyingSubkeyOrNoKeyFindsNothing) {
  // 1.10 reads as 1.1 and so fails the minimum just as 1.3 does.
  AddRuntime("1.10", "/jre/1.10");
  AddRuntime("1.3", "/jre/1.3");
  std::string javaHome = "previous";
  EXPECT_FALSE(FindJavaHome(RuntimesKey(), javaHome));
  EXPECT_FALSE(FindJavaHome(machine_.Path("No Such Key"), javaHome));
  EXPECT_EQ(javaHome, "previous");
}

#ifndef _WIN32
// Without a qualifying subkey the root of HKEY_LOCAL_MACHINE itself is
// walked (the in-memory registry lets a test give the root a value).
TEST_F(FindJavaHomeTest, WithoutQualifyingSubkeyTheMachineRootIsWalked) {
  AddRuntime("1.2", "/jre/1.2");
  machine_.SetString("", "JavaHome", "/machine-root");
  std::string javaHome;
  EXPECT_TRUE(FindJavaHome(RuntimesKey(), javaHome));
  EXPECT_EQ(javaHome, "/machine-root");
}
#endif

// ---------------------------------------------------------------------------
// Java runtime location

class JavaRuntimeTest : public DiscoveryTest {
 protected:
  // No test here needs an Integration root, so the host is loaded once without the setting, before
  // the test body sets up its own Java homes.
  JavaRuntimeTest() { LoadHost(std::nullopt); }
  // A Java home folder, with bin/javaw.exe when `withJavaw`.
  std::string MakeJavaHome(const std::string& name, bool withJavaw) {
    const std::string home = temp_.MakeDirectory(name);
    // Without javaw the home folder exists but has no bin, so a lookup that checked only for the
    // home itself would wrongly accept it.
    if (withJavaw) temp_.WriteFile(name + "/bin/javaw.exe", "runtime");
    return home;
  }
  static std::string JavawBelow(const std::string& home) {
    // For an empty home this gives the bare candidate that LocateJavaRuntime returns when it has
    // no home at all.
    return Join(Join(home, "bin"), "javaw.exe");
  }
  void RegisterRuntime(const std::string& home) {
    // Version 1.8 is above the minimum, so FindJavaHome accepts this subkey.
    machine_.SetString("SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8", "JavaHome", home);
  }
};

TEST_F(JavaRuntimeTest, JavaHomeWithJavawIsUsed) {
  const std::string home = MakeJavaHome("JDK", true);
  testing::ScopedEnvironment java("JAVA_HOME", home);
  std::string javaHome;
  EXPECT_EQ(LocateJavaRuntime(javaHome), JavawBelow(home));
  EXPECT_EQ(javaHome, home);
}

#ifndef _WIN32
// The registry fallback reads the machine's own Java keys, so these run on
// the in-memory registry only.
TEST_F(JavaRuntimeTest, JavaHomeWinsOverTheRegistry) {
  const std::string home = MakeJavaHome("JDK", true);
  // Both homes hold a javaw.exe, so the order of preference alone decides the result.
  RegisterRuntime(MakeJavaHome("JRE", true));
  testing::ScopedEnvironment java("JAVA_HOME", home);
  std::string javaHome;
  EXPECT_EQ(LocateJavaRuntime(javaHome), JavawBelow(home));
}

TEST_F(JavaRuntimeTest, JavaHomeWithoutJavawFallsBackToTheRegistry) {
  testing::ScopedEnvironment java("JAVA_HOME", MakeJavaHome("Empty", false));
  const std::string registered = MakeJavaHome("JRE", true);
  RegisterRuntime(registered);
  std::string javaHome;
  EXPECT_EQ(LocateJavaRuntime(javaHome), JavawBelow(registered));
  // The home is switched together with the program path; the JAVA_HOME folder that was tried first
  // must not stay behind in it.
  EXPECT_EQ(javaHome, registered);
}

TEST_F(JavaRuntimeTest, WithoutUsableRegistryTheJavaHomeCandidateStays) {
  const std::string home = MakeJavaHome("Empty", false);
  testing::ScopedEnvironment java("JAVA_HOME", home);
  std::string javaHome;
  // The returned path names a file that does not exist. A result is therefore no proof of a
  // runtime, and the caller has to check for the file.
  EXPECT_EQ(LocateJavaRuntime(javaHome), JavawBelow(home));
}

TEST_F(JavaRuntimeTest, NeitherJavaHomeNorRegistryGivesTheBareCandidate) {
  std::string javaHome;
  EXPECT_EQ(LocateJavaRuntime(javaHome), JavawBelow(""));
  EXPECT_EQ(javaHome, "");
}

TEST_F(JavaRuntimeTest, RegisteredHomeIsTakenWithoutCheckingItsJavaw) {
  const std::string registered = MakeJavaHome("JRE", false);
  RegisterRuntime(registered);
  std::string javaHome;
  // Unlike JAVA_HOME, a registered home is not tested for its javaw.exe: this folder has none and
  // is returned all the same.
  EXPECT_EQ(LocateJavaRuntime(javaHome), JavawBelow(registered));
}
#endif

TEST_F(DiscoveryTest, SystemErrorBoxShowsTheLastErrorsText) {
  // ReportLastSystemError takes no code but reads the last error, so nothing that could change it
  // may come between these two calls.
  platform::SetLastErrorCode(platform::kErrorAccessDenied);
  ReportLastSystemError(recorder_);
  ExpectOneSystemErrorBox(platform::kErrorAccessDenied);
}

}  // namespace
}  // namespace zeb
