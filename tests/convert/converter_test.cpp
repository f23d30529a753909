// Whole conversions: golden runs of small projects in both run modes, the
// failures that stop a run, and interface files of every shape.
#include "convert/converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "convert/activity_codes.h"
#include "convert/network_files.h"
#include "harness/host/standin_host.h"
#include "host/host.h"
#include "platform/platform.h"
#include "settings/p3project.h"
#include "tests/support/files.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace zeb {
namespace {

namespace fs = std::filesystem;
using testing::Exists;
using testing::ReadBytes;
using testing::TempDirectory;

// The same eight names as the streams checked in AllStreamsClosed; Cost.Tmp and Curve.Tmp are
// expected only from runs with costs.
constexpr const char* kAllNetworkFiles[] = {"Activity.Tmp", "Relationship.Tmp", "Resource.Tmp",
                                            "Retl.Tmp",     "Code.Tmp",         "Misc.Tmp",
                                            "Cost.Tmp",     "Curve.Tmp"};

std::string FixturePath(const std::string& relative) {
  return (fs::path(ZEB_CONVERT_TEST_DATA) / relative).string();
}

// The converter's streams are reached through one shared object, so a stream left open by one run
// would still be open in the next. The fixture checks this after each test, failing runs included.
bool AllStreamsClosed() {
  NetworkFiles& files = NetworkStreams();
  for (const TextWriter* stream :
       {&files.activity, &files.relationship, &files.resource, &files.retl, &files.code,
        &files.misc, &files.cost, &files.curve}) {
    if (stream->is_open()) return false;
  }
  return true;
}

// One run's folders: the host data folder and the project (network)
// folder, filled from a fixture, and the host's project pointing at them.
class ConversionRun {
 public:
  // `fixture` names a folder of tests/convert/data with data/ and project/.
  explicit ConversionRun(const std::string& fixture = "") {
    data_ = fs::path(folder_.path()) / "data";
    project_ = fs::path(folder_.path()) / "project";
    // Both folders are made before anything is copied, so a fixture that lacks one of them still
    // gives an empty folder.
    fs::create_directories(data_);
    fs::create_directories(project_);
    if (!fixture.empty()) {
      for (const char* part : {"data", "project"}) {
        const fs::path source = FixturePath(fixture + "/" + part);
        // Called without options, copy takes the files directly inside the source folder and no
        // subfolders, so a fixture's data and project folders must be flat. The expected folder
        // beside them is not copied.
        if (fs::exists(source)) fs::copy(source, fs::path(folder_.path()) / part);
      }
    }
    // A failed ASSERT in LoadHost returns from LoadHost alone; the object is still built, and the
    // test goes on with the failure recorded.
    LoadHost(true);
  }
  // The host's project is not a member but state behind free functions, so it has to be reset by
  // hand. The body runs before the members are destroyed, while the folders named in that project
  // still exist.
  ~ConversionRun() { zebhost_Reset(); }

  // Makes the host's project current; without a data folder when
  // `withDataFolder` is false.
  void LoadHost(bool withDataFolder) {
    // The host reads its project from INI text. The DataDir line is left out, not left empty, to
    // stand for a host without a data folder.
    std::string text = "[Project]\nName=Golden\nDirectory=" + project_.string() + "\n[Host]\n";
    if (withDataFolder) text += "DataDir=" + data_.string() + "\n";
    char error[256] = {};
    ASSERT_NE(zebhost_LoadProjectText(text.c_str(), folder_.path().c_str(), error, sizeof error), 0)
        << error;
  }

  // Settings of a run in `mode`, filled as the settings record does, with
  // fixed login values.
  std::unique_ptr<P3Project> Settings(const char* mode, int costs, const std::string& fileName) {
    // The record is built from the host's current project, so LoadHost must have run before. A
    // test that changes the host has to do so before asking for settings.
    auto settings = std::make_unique<P3Project>(zebhost_Project(), mode, costs);
    settings->runMode = mode;
    settings->costsEnabled = costs;
    Set(settings->networkDir, project_.string());
    Set(settings->interfaceFile, File(fileName));
    Set(settings->userName, "admin");
    Set(settings->password, "pw");
    return settings;
  }

  static void Set(char* field, const std::string& value) {
    // Cuts at 259 characters and ends the text with a NUL. The pointer carries no size, so the
    // field passed must have room for the value and its NUL, up to 260 bytes.
    std::snprintf(field, 260, "%s", value.c_str());
  }

  std::string File(const std::string& name) const { return (project_ / name).string(); }
  std::string DataFile(const std::string& name) const { return (data_ / name).string(); }
  std::string Bytes(const std::string& name) const { return ReadBytes(File(name)); }
  // Names are relative to the project folder; a name such as "../data/ENGACCTS.STD" reaches the
  // data folder beside it.
  void WriteFile(const std::string& name, const std::string& bytes) const {
    folder_.WriteFile("project/" + name, bytes);
  }

 private:
  TempDirectory folder_;
  fs::path data_;
  fs::path project_;
};

std::vector<std::string> MessageTexts(const platform::MessageRecorder& recorder) {
  std::vector<std::string> texts;
  for (const platform::ShownMessage& m : recorder.messages()) texts.push_back(m.text);
  return texts;
}

// A RUK run of the DEMO project.
std::unique_ptr<P3Project> RukSettings(ConversionRun& run, int costs) {
  // The title is left alone here because a RUK run takes it from the header record of the
  // interface file.
  auto settings = run.Settings(kModeRuk, costs, "DEMO.NET");
  ConversionRun::Set(settings->primaveraProjectName, "DEMO");
  for (char* field : {settings->epsId, settings->epsName, settings->obsName}) {
    ConversionRun::Set(field, "DEMO");
  }
  return settings;
}

std::unique_ptr<P3Project> QuorlSettings(ConversionRun& run) {
  auto settings = run.Settings(kModeQuorl, 0, "SPANNET");
  ConversionRun::Set(settings->primaveraProjectName, "SPAN PROJECT");
  // Unlike a RUK run, a Quorl run doesn't replace the title from the file, so it has to be set
  // here.
  ConversionRun::Set(settings->scheduleTitle, "SPAN PROJECT");
  ConversionRun::Set(settings->epsId, "EPS-01");
  ConversionRun::Set(settings->epsName, "MAIN EPS");
  ConversionRun::Set(settings->obsName, "PLANNING");
  ConversionRun::Set(settings->userName, "planner");
  return settings;
}

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pins the current date, so that nothing derived from it can make the golden files differ from
    // one day to the next.
    platform::SetFixedDateForTesting(platform::LocalDate{10, 7, 2024});
    zebhost_ClearEvents();
  }
  void TearDown() override {
    platform::SetFixedDateForTesting(std::nullopt);
    EXPECT_TRUE(AllStreamsClosed());
  }
  // Lives for the whole test and gathers the messages of all its runs. Tests that loop over
  // several cases must therefore clear it before each run.
  platform::MessageRecorder messages_;
};

// ---------------------------------------------------------------------------
// Golden runs

TEST_F(ConverterTest, RukWithCostsWritesEveryNetworkFile) {
  ConversionRun run("ruk");
  auto settings = RukSettings(run, 1);
  ASSERT_EQ(ConvertInterfaceFile(*settings), 1);
  for (const char* name : kAllNetworkFiles) {
    EXPECT_EQ(run.Bytes(name), ReadBytes(FixturePath(std::string("ruk/expected/") + name))) << name;
  }
  const std::string missing =
      "Activity ID 000200600010 not found in file " + run.DataFile("ENGACCTS.STD") + ".";
  // The activity's duration and its first cost line each look it up: the
  // second failure is counted and shown at the end.
  EXPECT_EQ(MessageTexts(messages_),
            (std::vector<std::string>{
                missing, "Amount (labor) 21500000 > 21000000 in RESR Card",
                "1 more activity ID not found in file " + run.DataFile("ENGACCTS.STD") + "."}));
  // The settings are output as well as input: the run writes the title and date it read back into
  // them. The month counts from 0 and the year from 1900, so "02" is March and "124" is 2024.
  EXPECT_STREQ(settings->scheduleTitle, "PUMP STATION ESTIMATE");
  EXPECT_STREQ(settings->projectDateDay, "15");
  EXPECT_STREQ(settings->projectDateMonth, "02");
  EXPECT_STREQ(settings->projectDateYear, "124");
}

TEST_F(ConverterTest, RukWithoutCostsDeletesStaleCostFiles) {
  ConversionRun run("ruk");
  run.WriteFile("Cost.Tmp", "stale\r\n");
  run.WriteFile("Curve.Tmp", "stale\r\n");
  run.WriteFile("Activity.Tmp", "stale activity line that must go\r\n");
  auto settings = RukSettings(run, 0);
  ASSERT_EQ(ConvertInterfaceFile(*settings), 1);
  EXPECT_FALSE(Exists(run.File("Cost.Tmp")));
  EXPECT_FALSE(Exists(run.File("Curve.Tmp")));
  // The previous files, set aside while the new ones were written, are gone.
  for (const auto& entry :
       fs::directory_iterator(fs::path(run.File("Activity.Tmp")).parent_path())) {
    EXPECT_NE(entry.path().extension(), ".old") << entry.path();
  }
  for (const char* name :
       {"Activity.Tmp", "Relationship.Tmp", "Resource.Tmp", "Retl.Tmp", "Code.Tmp"}) {
    EXPECT_EQ(run.Bytes(name), ReadBytes(FixturePath(std::string("ruk/expected/") + name))) << name;
  }
  EXPECT_EQ(run.Bytes("Misc.Tmp"), ReadBytes(FixturePath("ruk/expected/Misc-nocosts.Tmp")));
  // Cost records are not read: only the activity's duration looks up its
  // missing account, and no labour warning.
  EXPECT_EQ(MessageTexts(messages_),
            (std::vector<std::string>{"Activity ID 000200600010 not found in file " +
                                      run.DataFile("ENGACCTS.STD") + "."}));
}

TEST_F(ConverterTest, QuorlWritesItsNetworkFiles) {
  ConversionRun run("quorl");
  auto settings = QuorlSettings(run);
  ASSERT_EQ(ConvertInterfaceFile(*settings), 1);
  for (const char* name :
       {"Activity.Tmp", "Relationship.Tmp", "Resource.Tmp", "Retl.Tmp", "Code.Tmp", "Misc.Tmp"}) {
    EXPECT_EQ(run.Bytes(name), ReadBytes(FixturePath(std::string("quorl/expected/") + name)))
        << name;
  }
  // Checked with Exists because comparing bytes would not tell an absent file from an empty one as
  // clearly.
  EXPECT_FALSE(Exists(run.File("Cost.Tmp")));
  EXPECT_FALSE(Exists(run.File("Curve.Tmp")));
  EXPECT_TRUE(messages_.messages().empty());
  EXPECT_STREQ(settings->projectDateDay, "15");
  EXPECT_STREQ(settings->projectDateMonth, "00");
  EXPECT_STREQ(settings->projectDateYear, "105");
  // The title stays the settings' own.
  EXPECT_STREQ(settings->scheduleTitle, "SPAN PROJECT");
}

// ---------------------------------------------------------------------------
// Failures

void ExpectWriteError(const platform::MessageRecorder& recorder, const std::string& path) {
  ASSERT_EQ(recorder.messages().size(), 1u);
  const platform::ShownMessage& shown = recorder.messages()[0];
  EXPECT_EQ(shown.text, "\nError in writing to the file \"" + path + "\"\n");
  // Write errors carry a caption and belong to the focus window. Messages about files that can't
  // be read have neither, as the checks with MessageOwner::kNone show, so the two must not be
  // merged.
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.icon, platform::MessageIcon::kError);
  EXPECT_EQ(shown.owner, platform::MessageOwner::kFocusWindow);
}

TEST_F(ConverterTest, NetworkFileThatCannotBeCreatedIsNamed) {
  ConversionRun run("ruk");
  // A folder in the file's place cannot be opened for writing.
  fs::create_directories(run.File("Relationship.Tmp"));
  // Using a folder as the obstacle doesn't depend on file permissions, so the test works whatever
  // rights it runs with.
  auto settings = RukSettings(run, 1);
  EXPECT_EQ(ConvertInterfaceFile(*settings), 0);
  ExpectWriteError(messages_, run.File("Relationship.Tmp"));
  // The files are opened in a fixed order and the run stops at the first failure: Activity.Tmp was
  // already created and is empty, while Resource.Tmp was never reached. The check in TearDown
  // makes sure that the stream opened before the failure was closed again.
  EXPECT_EQ(run.Bytes("Activity.Tmp"), "");
  EXPECT_FALSE(Exists(run.File("Resource.Tmp")));
}

TEST_F(ConverterTest, MissingNetworkFolderNamesActivityFile) {
  ConversionRun run("ruk");
  auto settings = RukSettings(run, 0);
  const std::string folder = run.File("no such folder");
  ConversionRun::Set(settings->networkDir, folder);
  EXPECT_EQ(ConvertInterfaceFile(*settings), 0);
  // Activity.Tmp is the first file to be opened, so it is the one named when the folder itself is
  // missing.
  ExpectWriteError(messages_, platform::JoinPath(folder, "Activity.Tmp"));
}

TEST_F(ConverterTest, SettingsErrorIsShownBeforeAnyFileIsTouched) {
  ConversionRun run("ruk");
  run.WriteFile("Activity.Tmp", "kept\r\n");
  auto settings = RukSettings(run, 1);
  settings->settingsError = "The project folder name is too long.";
  EXPECT_EQ(ConvertInterfaceFile(*settings), 0);
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text, "The project folder name is too long.");
  EXPECT_EQ(messages_.messages()[0].caption, "Error");
  EXPECT_EQ(messages_.messages()[0].icon, platform::MessageIcon::kError);
  EXPECT_EQ(messages_.messages()[0].owner, platform::MessageOwner::kFocusWindow);
  // Opening the network files empties them, so the settings error has to stop the run before that
  // point for the old content to survive.
  EXPECT_EQ(run.Bytes("Activity.Tmp"), "kept\r\n");
  EXPECT_FALSE(Exists(run.File("Misc.Tmp")));
}

TEST_F(ConverterTest, MissingDataFolderStopsSilently) {
  ConversionRun run("ruk");
  // Has to come before RukSettings, which builds the record from the project that is current at
  // that moment.
  run.LoadHost(false);
  auto settings = RukSettings(run, 1);
  EXPECT_EQ(ConvertInterfaceFile(*settings), 0);
  EXPECT_TRUE(messages_.messages().empty());
  for (const char* name : kAllNetworkFiles) EXPECT_EQ(run.Bytes(name), "") << name;
}

TEST_F(ConverterTest, MissingHostDataFilesStopTheRun) {
  // ZOCODES2.STD is tried with and without costs because the run needs it in both cases. It is
  // also the one file whose absence writes a line to the host's status display besides showing a
  // message.
  struct Case {
    const char* missing;
    bool inDataFolder;
    int costs;
    bool statusLine;
  } cases[] = {
      {"ZOCODES.STD", true, 1, false},
      {"ZOCODES2.STD", true, 1, true},
      {"ZOCODES2.STD", true, 0, true},
      {"sch0000.tmp", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    ConversionRun run("ruk");
    const std::string path = c.inDataFolder ? run.DataFile(c.missing) : run.File(c.missing);
    fs::remove(path);
    // Recorder and event list are shared by all the cases. Clearing them after the run's folders
    // and host are set up leaves just what the conversion itself produces.
    messages_.Clear();
    zebhost_ClearEvents();
    auto settings = RukSettings(run, c.costs);
    EXPECT_EQ(ConvertInterfaceFile(*settings), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text, "Could not open file " + path + " for reading");
    EXPECT_EQ(messages_.messages()[0].icon, platform::MessageIcon::kError);
    EXPECT_EQ(messages_.messages()[0].owner, platform::MessageOwner::kNone);
    std::vector<std::string> events;
    for (int i = 0; i < zebhost_EventCount(); ++i) events.push_back(zebhost_EventAt(i));
    if (c.statusLine) {
      EXPECT_EQ(events,
                (std::vector<std::string>{"status_write 100 3 Error in opening ZOCODES2.STD"}));
    } else {
      EXPECT_TRUE(events.empty());
    }
    // Repeated for each case, since the check in TearDown sees only the state after the last one.
    EXPECT_TRUE(AllStreamsClosed());
    EXPECT_EQ(run.Bytes("Activity.Tmp"), "");
  }
}

// A message that would repeat for every record (the engineering account
// file missing, an account not in it, a labour amount above the limit) is
// shown the first time, then once more at the end with the count of the
// repeats, however many records there are.
TEST_F(ConverterTest, RepeatedMessagesAreShownOnceAndCountedAtTheEnd) {
  constexpr int kActivities = 2000;
  struct Case {
    const char* name;
    bool accountFileExists;
  } cases[] = {{"account file missing", false}, {"accounts not in the file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionRun run("ruk");
    const std::string accounts = run.DataFile("ENGACCTS.STD");
    if (c.accountFileExists) {
      // The one account in the file begins with 0001 while the activities made below begin with
      // 0002, so the file can be read but no lookup succeeds.
      run.WriteFile("../data/ENGACCTS.STD", "   0001000001" + std::string(60, ' ') + "0040\n");
    } else {
      fs::remove(accounts);
    }
    std::string text = "B      01MAR24 15JUN24 REPEATS\n";
    for (int i = 0; i < kActivities; ++i) {
      // Four fixed digits, eight counted ones and the closing NUL make 13.
      char id[13];
      std::snprintf(id, sizeof id, "0002%08d", i);
      std::string g = "G     " + std::string(id) + " ACTIVITY";
      // Blanks up to column 72 put the digits 0010 in columns 72 to 75 whatever the length of the
      // text before them.
      g.resize(72, ' ');
      text += g + "0010\n";
      // A first amount (its curve is looked up) and a labour amount above
      // the limit.
      text += "N     " + std::string(id) + "  M   00000100  L   30000000\n";
    }
    run.WriteFile("DEMO.NET", text);
    messages_.Clear();
    auto settings = RukSettings(run, 1);
    ASSERT_EQ(ConvertInterfaceFile(*settings), 1);
    const std::string firstId = "000200000000";
    // Each activity fails two lookups, one for its duration and one for its cost line: 2 * 2000 =
    // 4000 failures, of which one is shown at once and 3999 are counted. The labour limit is
    // passed once per activity, which leaves 1999. The counts come after both first messages,
    // lookups before amounts.
    const std::vector<std::string> expected =
        c.accountFileExists
            ? std::vector<std::string>{"Activity ID " + firstId + " not found in file " + accounts +
                                           ".",
                                       "Amount (labor) 30000000 > 21000000 in RESR Card",
                                       std::to_string(2 * kActivities - 1) +
                                           " more activity IDs not found in file " + accounts + ".",
                                       std::to_string(kActivities - 1) +
                                           " more amounts (labor) > 21000000 in RESR Card"}
            : std::vector<std::string>{"Could not open file " + accounts + " for reading.",
                                       "Amount (labor) 30000000 > 21000000 in RESR Card",
                                       "Could not open file " + accounts +
                                           " for reading: " + std::to_string(2 * kActivities - 1) +
                                           " more lookups failed the same way.",
                                       std::to_string(kActivities - 1) +
                                           " more amounts (labor) > 21000000 in RESR Card"};
    EXPECT_EQ(MessageTexts(messages_), expected);
    for (const platform::ShownMessage& shown : messages_.messages()) {
      EXPECT_EQ(shown.icon, platform::MessageIcon::kError);
      EXPECT_EQ(shown.owner, platform::MessageOwner::kNone);
    }
    // Every activity is still converted, each with its own duration.
    const std::string activities = run.Bytes("Activity.Tmp");
    // One line feed per activity: a failed lookup must not drop the activity from the output.
    EXPECT_EQ(std::count(activities.begin(), activities.end(), '\n'), kActivities);
  }
}

// A run with one failing lookup shows that message only.
TEST_F(ConverterTest, SingleFailedLookupShowsNoCount) {
  ConversionRun run("ruk");
  fs::remove(run.DataFile("ENGACCTS.STD"));
  std::string g = "G     000200000001 ACTIVITY";
  g.resize(72, ' ');
  run.WriteFile("DEMO.NET", g + "0010\n");
  // Without costs the single activity makes a single lookup, for its duration. The count of
  // repeats is then zero and its message must be left out.
  auto settings = RukSettings(run, 0);
  ASSERT_EQ(ConvertInterfaceFile(*settings), 1);
  EXPECT_EQ(MessageTexts(messages_),
            std::vector<std::string>{"Could not open file " + run.DataFile("ENGACCTS.STD") +
                                     " for reading."});
}

TEST_F(ConverterTest, MissingInterfaceFileStopsSilently) {
  {
    // Each run has a block of its own because its destructor resets the host, and the host has one
    // current project at a time.
    ConversionRun run("ruk");
    fs::remove(run.File("DEMO.NET"));
    auto settings = RukSettings(run, 1);
    EXPECT_EQ(ConvertInterfaceFile(*settings), 0);
    // The preliminary steps have written their files.
    EXPECT_EQ(run.Bytes("Code.Tmp"), ReadBytes(FixturePath("ruk/expected/Code.Tmp")));
    EXPECT_EQ(run.Bytes("Curve.Tmp"), ReadBytes(FixturePath("ruk/expected/Curve.Tmp")));
  }
  {
    ConversionRun run("quorl");
    fs::remove(run.File("SPANNET"));
    auto settings = QuorlSettings(run);
    EXPECT_EQ(ConvertInterfaceFile(*settings), 0);
  }
  EXPECT_TRUE(messages_.messages().empty());
}

#ifndef _WIN32
// Sets a limit on the size of the files this process writes while it lives;
// writes beyond it fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Going beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the converter can see. It must be ignored before
    // the limit takes effect.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The reverse of the constructor's order: the limit is lifted first, so there is no moment in
    // which the low limit meets the default signal action.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(ConverterTest, WriteFailureIsNotReportedAsSuccess) {
  ConversionRun run("ruk");
  std::string records;
  for (int i = 0; i < 2000; ++i) {
    char record[96];
    std::snprintf(record, sizeof record, "G     %012d ACTIVITY %d\n", 10000 + i, i);
    records += record;
  }
  // Written before the limit begins, so the input file can't be what fails.
  run.WriteFile("DEMO.NET", records);
  auto settings = RukSettings(run, 0);
  int result;
  {
    // The limit holds for the whole process, the test's own output included, so the block ends it
    // before anything is checked. An activity line takes more than 100 bytes, so 2000 of them go
    // well beyond 64 KiB.
    FileSizeLimit limit(64 * 1024);
    result = ConvertInterfaceFile(*settings);
  }
  EXPECT_EQ(result, 0);
  ExpectWriteError(messages_, run.File("Activity.Tmp"));
}
#endif

// ---------------------------------------------------------------------------
// Interface files of every shape

// A RUK run without costs of `records` in place of the fixture's file.
class RecordsRun {
 public:
  // The mode is compared as a string because comparing two const char pointers would compare
  // addresses. The conversion runs inside the constructor, and its result is kept for the test to
  // check.
  explicit RecordsRun(const std::string& records, const char* mode = kModeRuk, int costs = 0)
      : run_(mode == std::string(kModeRuk) ? "ruk" : "quorl") {
    const std::string file = mode == std::string(kModeRuk) ? "DEMO.NET" : "SPANNET";
    run_.WriteFile(file, records);
    settings_ = mode == std::string(kModeRuk) ? RukSettings(run_, costs) : QuorlSettings(run_);
    result_ = ConvertInterfaceFile(*settings_);
  }
  int result() const { return result_; }
  std::string Bytes(const std::string& name) const { return run_.Bytes(name); }
  P3Project& settings() { return *settings_; }

 private:
  // Must stay the first member: it is built first and loads the host that the settings are made
  // from, and it is destroyed last.
  ConversionRun run_;
  std::unique_ptr<P3Project> settings_;
  int result_ = 0;
};

TEST_F(ConverterTest, EmptyInterfaceFile) {
  {
    RecordsRun run("", kModeRuk, 1);
    EXPECT_EQ(run.result(), 1);
    for (const char* name :
         {"Activity.Tmp", "Relationship.Tmp", "Resource.Tmp", "Misc.Tmp", "Cost.Tmp"}) {
      EXPECT_EQ(run.Bytes(name), "") << name;
    }
    // Eight lines of 73 characters and a line end, 75 bytes each, are there without any record, so
    // they do not depend on the interface file. In a Quorl run the same file stays empty.
    EXPECT_EQ(run.Bytes("Retl.Tmp").size(), 8u * 75u);
    EXPECT_NE(run.Bytes("Curve.Tmp"), "");
    // Without a B record there is no date to write back, and the field stays empty.
    EXPECT_STREQ(run.settings().projectDateDay, "");
  }
  {
    RecordsRun run("", kModeQuorl);
    EXPECT_EQ(run.result(), 1);
    for (const char* name :
         {"Activity.Tmp", "Relationship.Tmp", "Resource.Tmp", "Misc.Tmp", "Retl.Tmp"}) {
      EXPECT_EQ(run.Bytes(name), "") << name;
    }
    EXPECT_NE(run.Bytes("Code.Tmp"), "");
  }
}

TEST_F(ConverterTest, RecordLettersAndHeaderLines) {
  // An asterisk at column 5 marks a header line, which is skipped even when a record follows on
  // it; at column 6 it is part of the activity number and the record counts. The letter must be a
  // capital in column 0. A K followed by blanks alone is still a record and gives a line of blank
  // fields.
  RecordsRun run(
      "K    *\n"
      "K    * K     000100100010  XX01 0010\n"
      "K     000100100010  AA01 0010\n"
      "k     000100100010  BB01 0010\n"
      " K    000100100010  CC01 0010\n"
      "K     *00100100010  DD01 0010\n"
      "K      \n"
      "\n"
      "\tK\n");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(run.Bytes("Resource.Tmp"),
            "000100100010|AA01   | 001.0  |\r\n"
            "*00100100010|DD01   | 001.0  |\r\n"
            "            |       |        |\r\n");
}

TEST_F(ConverterTest, LongLineContinuesAsARecordOfItsOwn) {
  // 179 characters of a K record, then a K record of its own.
  std::string first = "K     000100100010  AA01 0010";
  first.resize(179, ' ');
  // The character at the end keeps the piece at its full length. Were its trailing blanks trimmed,
  // it would shrink to 29 characters and give the assignment AA01 after all.
  first[178] = 'x';
  RecordsRun run(first + "K     000100100020  BB01 0020\n");
  // The first piece is longer than 70 characters: no assignment.
  EXPECT_EQ(run.Bytes("Resource.Tmp"), "000100100020|BB01   | 002.0  |\r\n");
}

TEST_F(ConverterTest, CarriageReturnsLineFeedsAndTheLastLine) {
  RecordsRun run(
      "K     000100100010  AA01 0010\r\n"
      "K     000100100010  BB01 0010\r"
      "K     000100100010  CC01 0010\r\r\n"
      "K     000100100010  DD01 0010");
  EXPECT_EQ(run.result(), 1);
  // A carriage return not directly before a line feed ends no record (it
  // reads as a blank): the second line runs on to the third as one record
  // of 60 characters,
  // so it has four assignments, taken from wherever their columns fall.
  EXPECT_EQ(run.Bytes("Resource.Tmp"),
            "000100100010|AA01   | 001.0  |\r\n"
            "000100100010|BB01   | 001.0  |\r\n"
            "000100100010|K      |  00.0  |\r\n"
            "000100100010|0010   | 010.   |\r\n"
            "000100100010|CC01   | 001.0  |\r\n"
            "000100100010|DD01   | 001.0  |\r\n");
}

TEST_F(ConverterTest, RecordEndsAtItsFirstNul) {
  // The length is passed because a string made from the bare literal would end at the first NUL.
  // The literal is split after "\0" so that the digits 10 are not read as part of the escape.
  // BB01, CC01 and the last activity number all stand behind a NUL and must not appear in the
  // output.
  RecordsRun run(
      std::string("K     000100100010  AA01 00\0"
                  "10  BB01 0020\n"
                  "\0K     000100100010  CC01 0010\n"
                  "H     000100100010 000100100020 S00010\0 junk 000100100030\n",
                  130));
  EXPECT_EQ(run.Bytes("Resource.Tmp"), "000100100010|AA01   | 00     |\r\n");
  EXPECT_EQ(run.Bytes("Relationship.Tmp"), "000100100010|000100100020|SS|   8\r\n");
}

TEST_F(ConverterTest, ProjectLineFields) {
  // The name is cut to 19 characters before a 1 is added, so the long one ends in S1 and has 20
  // characters. An empty name stays empty and gets no 1.
  struct Case {
    std::string name;
    std::string lineStart;
  } cases[] = {
      {"DFLT", "DFLT1| ESTIMATE| "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRS1| ESTIMATE| "},
      {"", "| ESTIMATE| "},
  };
  for (const Case& c : cases) {
    ConversionRun run("ruk");
    run.WriteFile("DEMO.NET", "B      01MAR24 15JUN24 ESTIMATE\n");
    auto settings = RukSettings(run, 0);
    ConversionRun::Set(settings->primaveraProjectName, c.name);
    ConversionRun::Set(settings->epsId, std::string(45, 'E'));
    ASSERT_EQ(ConvertInterfaceFile(*settings), 1);
    const std::string line = run.Bytes("Misc.Tmp");
    EXPECT_EQ(line.substr(0, c.lineStart.size()), c.lineStart) << c.name;
    // The 45 letters set above must come out as 40, directly followed by the next field.
    EXPECT_NE(line.find("| " + std::string(40, 'E') + "| DEMO| "), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 9), "| RUK| \r\n");
  }
}

TEST_F(ConverterTest, EveryHeaderRecordWritesTheSameProjectDate) {
  RecordsRun run(
      "B      01MAR24 15JUN24 FIRST TITLE OF THE ESTIMATE\n"
      "B      01MAR24 15JUN24 SECOND\n");
  // The date is the second one of the header, 15JUN24: year 124 counted from 1900, month 05
  // counted from 0, day 15.
  const std::string tail = "| 1| 124| 05| 15| SUNDAY| 6| RUK| \r\n";
  EXPECT_EQ(run.Bytes("Misc.Tmp"),
            "DEMO1| FIRST TITLE OF THE ESTIMATE| DEMO| DEMO| DEMO| admin| pw" + tail +
                "DEMO1| SECONDTITLE OF THE ESTIMATE| DEMO| DEMO| DEMO| admin| pw" + tail);
}

TEST_F(ConverterTest, QuorlWithoutHeaderGivesNoStartDates) {
  std::string g = "G     000900010700 MOBILISATION";
  g.resize(70, ' ');
  g += "B 0010";
  std::string marked = "G     000100100010 PILING";
  marked.resize(70, ' ');
  marked += "B 0010";
  RecordsRun run(g + "\n" + marked + "\n", kModeQuorl);
  const std::string activities = run.Bytes("Activity.Tmp");
  // Stops the test when the size is wrong, because substr throws when its start lies beyond the
  // end. A Quorl activity line has 122 characters and its line end.
  ASSERT_EQ(activities.size(), 2u * 124u);
  // Columns 88 to 106 hold the start date; without a header there is nothing to fill in, and they
  // must be blank and not hold a half-built date.
  EXPECT_EQ(activities.substr(88, 19), std::string(19, ' '));
  EXPECT_EQ(activities.substr(124 + 88, 19), std::string(19, ' '));
  EXPECT_EQ(run.Bytes("Misc.Tmp"), "");
}

TEST_F(ConverterTest, QuorlCodeListsComeFromLinesReadInPiecesOf190) {
  // Activities of scheduling area "AREA0", "AREA1" and "AREA1". The second
  // line has 185 characters: the lists see it whole, so its area keeps the
  // blanks after it; its record is cut at 179 characters and trimmed, so
  // its area is the one the third activity adds to the list.
  auto activity = [](const std::string& area, std::size_t length) {
    std::string line = "G     000100100010 ACTIVITY";
    line.resize(140, ' ');
    line += area;
    line.resize(length, ' ');
    return line;
  };
  std::string cut = activity("AREA1", 185);
  // The Z at column 184 keeps the blanks before it from being trimmed where the whole line is
  // read. The cut at 179 characters removes it, and then the blanks after AREA1 go too.
  cut.back() = 'Z';
  RecordsRun run(activity("AREA0", 160) + "\n" + cut + "\n" + activity("AREA1", 160) + "\n",
                 kModeQuorl);
  EXPECT_EQ(run.result(), 1);
  const std::string activities = run.Bytes("Activity.Tmp");
  ASSERT_EQ(activities.size(), 3u * 124u);
  // The area field: columns 7 and 8 of the code fields after column 108.
  EXPECT_EQ(activities.substr(115, 2), "0 ");
  EXPECT_EQ(activities.substr(124 + 115, 2), "2 ");
  EXPECT_EQ(activities.substr(248 + 115, 2), "2 ");
  // Both AREA1 entries are padded to the same 20 columns when written, so they differ in the file
  // by their number alone.
  const std::string areas =
      "T|2|Scheduling Area            \r\n"
      "C|0    |AREA0               \r\n"
      "C|1    |AREA1               \r\n"
      "C|2    |AREA1               \r\n"
      "T|4|User tag";
  EXPECT_NE(run.Bytes("Code.Tmp").find(areas), std::string::npos);
}

// Quorl code lists of more values than a network file can number.
namespace beyond_the_fields {

constexpr int kDistinct = 100002;  // two past the 100,000 positions
constexpr std::size_t kLineSize = 124;
constexpr const char* kLow = "000200500001";   // phase 3, account 5
constexpr const char* kHigh = "000900010001";  // phase 4, account 1

void Put(std::string& line, std::size_t column, std::string_view text) {
  line.replace(column, text.size(), text);
}
// Writes `i` as six digits at `at`.
void PutNumber(char* at, int i) {
  for (int k = 5; k >= 0; --k, i /= 10) at[k] = static_cast<char>('0' + i % 10);
}
std::string Number(int i) {
  std::string digits(6, '0');
  PutNumber(digits.data(), i);
  return digits;
}
// The i-th value of each list as the records carry it.
std::string Tag(int i) { return "TAG" + Number(i); }
std::string Contractor(int i) { return "CONTRACTOR " + Number(i); }
std::string Area(int i) { return "AREA " + Number(i); }
// A G record that ends with its area.
std::string Activity(const std::string& id, const std::string& tag, const std::string& contractor,
                     const std::string& area) {
  std::string line(140 + area.size(), ' ');
  Put(line, 0, "G");
  Put(line, 6, id);
  Put(line, 19, "ACTIVITY");
  Put(line, 52, tag);
  Put(line, 72, "0010");
  Put(line, 120, contractor);
  Put(line, 140, area);
  return line;
}
std::string ActivityOf(const std::string& id, int i) {
  return Activity(id, Tag(i), Contractor(i), Area(i));
}
// Low-numbered activities 0 to count - 1, each with values of its own: one
// line patched in place, so that the test spends its time in the conversion.
std::string DistinctActivities(int count) {
  std::string line = ActivityOf(kLow, 0) + "\n";
  std::string records;
  records.reserve(line.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    PutNumber(line.data() + 52 + 3, i);
    PutNumber(line.data() + 120 + 11, i);
    PutNumber(line.data() + 140 + 5, i);
    records += line;
  }
  return records;
}
// A Code.Tmp value line of the Quorl layout: C, bar, number (5), bar,
// description (20).
void AddValue(std::string& code, int number, const std::string& description) {
  std::string line(28, ' ');
  Put(line, 0, "C|");
  Put(line, 2, std::to_string(number));
  Put(line, 7, "|");
  Put(line, 8, description.substr(0, 20));
  code += line + "\r\n";
}
// The value lines of `count` values "<prefix><six digits>", numbered from
// `first`, patched in place as above.
void AddValues(std::string& code, int first, int count, const std::string& prefix) {
  std::string line = "C|     |" + prefix + "000000";
  line.resize(28, ' ');
  line += "\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(first + i);
    line.replace(2, 5, "     ");
    line.replace(2, number.size(), number);
    PutNumber(line.data() + 8 + prefix.size(), i);
    code += line;
  }
}
// A title line: T, bar, type digit, bar, title (27).
void AddTitle(std::string& code, char digit, const std::string& title) {
  std::string line(31, ' ');
  Put(line, 0, std::string("T|") + digit + "|");
  Put(line, 4, title);
  code += line + "\r\n";
}

}  // namespace beyond_the_fields

TEST_F(ConverterTest, QuorlListsOfMoreValuesThanTheFieldsCanNumber) {
  using namespace beyond_the_fields;
  std::string records = DistinctActivities(kDistinct);
  // Values beyond the 100,000 positions that come again.
  records += ActivityOf(kLow, kDistinct - 1) + "\n" + ActivityOf(kHigh, kDistinct - 1) + "\n" +
             ActivityOf(kHigh, 5) + "\n";
  // Lines of more than 179 characters: the record pieces are the activity
  // cut after its area (trimmed there, while the lists saw the area with the
  // blanks after it) and the activity that follows on the line, which the
  // lists never saw unless its values come elsewhere in the file.
  auto longLine = [](std::string first, const std::string& second) {
    first.resize(179, ' ');
    return first + second + "\n";
  };
  records += longLine(ActivityOf(kLow, kDistinct),
                      Activity(kLow, "ABSENT-TAG", "ABSENT CONTRACTOR", "ABSENT AREA"));
  records += longLine(ActivityOf(kLow, kDistinct + 1),
                      Activity(kHigh, "ABSENT-TAG", "ABSENT CONTRACTOR", "ABSENT AREA"));
  records += longLine(ActivityOf(kLow, kDistinct + 2), ActivityOf(kLow, kDistinct - 1));
  records += ActivityOf(kLow, kDistinct - 1) + "\n" + ActivityOf(kLow, 7) + "\n";
  RecordsRun run(records, kModeQuorl);
  EXPECT_EQ(run.result(), 1);

  // Code.Tmp numbers contractors from 1 and areas and tags from 0, in five
  // columns: the last lines are the contractor of position 99998 and the
  // area and tag of position 99999.
  std::string code;
  code.reserve(10'000'000);
  AddTitle(code, '2', "Activity phase");
  const char* phases[] = {"Basic Engineering", "Detail Engineering", "Procurement",
                          "Site Development", "Construction"};
  for (int i = 0; i < 5; ++i) AddValue(code, i + 1, phases[i]);
  AddTitle(code, '2', "Project Contractor");
  AddValues(code, 1, 99999, "CONTRACTOR ");
  AddTitle(code, '2', "Project Account");
  const char* accounts[] = {
      "General/Project", "Site Development", "Process Equipment", "Piping",     "Civil",
      "Steelwork",       "Instrumentation",  "Electrical",        "Insulation", "Painting"};
  for (int i = 0; i < 10; ++i) AddValue(code, i, accounts[i]);
  AddTitle(code, '2', "Scheduling Area");
  AddValues(code, 0, 100000, "AREA ");
  AddTitle(code, '4', "User tag");
  AddValues(code, 0, 100000, "TAG");
  const std::string written = run.Bytes("Code.Tmp");
  EXPECT_EQ(written.size(), code.size());
  EXPECT_TRUE(written == code);
  EXPECT_NE(written.find("C|99999|CONTRACTOR 099998   \r\nT|2|Project Account"), std::string::npos);
  EXPECT_TRUE(written.ends_with("C|99999|TAG099999           \r\n"));

  const std::string activities = run.Bytes("Activity.Tmp");
  ASSERT_EQ(activities.size(), (kDistinct + 11) * kLineSize);
  const std::size_t n = kDistinct;
  struct Case {
    std::size_t line;
    const char* fields;
  } cases[] = {
      {5, "3|6 |5|5 |5   "},
      {98, "3|99|5|98|98  "},      // contractor 99: its widest number
      {99, "3|  |5|99|99  "},      // contractor 100 does not fit
      {100, "3|  |5|  |100 "},     // nor area 100
      {9999, "3|  |5|  |9999"},    // the widest tag number
      {10000, "3|  |5|  |    "},   // tag 10000 does not fit
      {100001, "3|  |5|  |    "},  // beyond the positions kept: never 1 or 0
      {n, "3|  |5|  |    "},
      {n + 1, "4|  |1|  |    "},  // nor the names' first characters
      {n + 2, "4|6 |1|5 |5   "},
      // The long lines' pieces.
      {n + 3, "3|  |5|0 |    "},  // the cut activity's trimmed area is in no list
      {n + 4, "3|1 |5|0 |0   "},  // values in no list: the low-numbered defaults
      {n + 5, "3|  |5|0 |    "},
      {n + 6, "4|AB|1|AB|    "},  // the high-numbered rule: the names' first characters
      {n + 7, "3|  |5|0 |    "},
      {n + 8, "3|  |5|  |    "},  // values that came earlier, beyond the positions kept
      {n + 9, "3|  |5|  |    "},
      {n + 10, "3|8 |5|7 |7   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(activities.substr(c.line * kLineSize + 108, 14), c.fields) << "line " << c.line;
  }
  // The lists keep no more values than can be numbered.
  EXPECT_EQ(ProjectContractorList().GetLength(), 100000);
  EXPECT_EQ(UserTagList().GetLength(), 100000);
}

TEST_F(ConverterTest, QuorlHeaderDatesOfEveryShape) {
  // The first date of the header becomes the project date and the second one the start date of the
  // activity. Years 05 and 85 give 105 and 85, so the century depends on the year. A lower-case
  // month isn't matched and shows as 0-1, and a date that breaks off keeps the month's letters and
  // gives no start date.
  struct Case {
    const char* header;
    const char* day;
    const char* month;
    const char* year;
    const char* constraintStart;  // start date of the start-constrained activity
  } cases[] = {
      {"B      15JAN05 01MAR05", "15", "00", "105", "01-02-105"},
      {"B      15jan05 01mar85", "15", "0-1", "105", "01-0-1-85"},
      {"B      15JAN", "15", "JAN", "", "--"},
      {"B      15JA", "15", "JA", "", "--"},
      {"B", "", "", "", "--"},
  };
  for (const Case& c : cases) {
    std::string g = "G     000900010700 MOBILISATION";
    g.resize(72, ' ');
    g += "0010";
    RecordsRun run(std::string(c.header) + "\n" + g + "\n", kModeQuorl);
    EXPECT_STREQ(run.settings().projectDateDay, c.day) << c.header;
    EXPECT_STREQ(run.settings().projectDateMonth, c.month) << c.header;
    EXPECT_STREQ(run.settings().projectDateYear, c.year) << c.header;
    const std::string activities = run.Bytes("Activity.Tmp");
    ASSERT_GE(activities.size(), 107u);
    // The start date is shorter than its 19 columns, so only as many characters as the expected
    // text has are compared.
    EXPECT_EQ(activities.substr(88, 19).substr(0, std::string(c.constraintStart).size()),
              c.constraintStart)
        << c.header;
  }
}

TEST_F(ConverterTest, RecordsOfEveryLengthAndContent) {
  // Lines of 1 to 10000 characters of every letter, with NUL bytes, 8-bit
  // characters, tabs and lone carriage returns, and no final line feed.
  std::mt19937 random(20240710);
  const std::string letters = "BDGHKNbgx \t";
  std::string records;
  for (int i = 0; i < 600; ++i) {
    // Every fiftieth line, 12 of the 600, may reach 10000 characters and so is likely to be read
    // in many pieces; the others stay at 200 or less.
    std::size_t length = 1 + random() % (i % 50 == 0 ? 10000 : 200);
    std::string line(length, ' ');
    line[0] = letters[random() % letters.size()];
    for (std::size_t c = 1; c < length; ++c) {
      unsigned r = random() % 100;
      if (r < 60) {
        line[c] = static_cast<char>('0' + random() % 10);
      } else if (r < 80) {
        line[c] = ' ';
      } else if (r < 85) {
        // Bytes from 0x80 to 0xFF are negative where char is signed, which exercises code that
        // uses a character as an index or passes it to the ctype functions.
        line[c] = static_cast<char>(0x80 + random() % 128);
      } else if (r < 88) {
        line[c] = '\0';
      } else if (r < 90) {
        line[c] = '\t';
      } else if (r < 92) {
        line[c] = '\r';
      } else if (r < 94) {
        line[c] = '*';
      } else {
        line[c] = static_cast<char>("-+.ABEFISX"[random() % 10]);
      }
    }
    records += line;
    // No line feed after the last record, so the end of the file has to end it.
    if (i + 1 < 600) records += '\n';
  }
  for (const char* mode : {kModeRuk, kModeQuorl}) {
    for (int costs : {0, 1}) {
      if (mode == std::string(kModeQuorl) && costs) continue;
      SCOPED_TRACE(std::string(mode) + " costs " + std::to_string(costs));
      messages_.Clear();
      RecordsRun run(records, mode, costs);
      // Records that make no sense are converted as far as possible; they do not count as a failed
      // run.
      EXPECT_EQ(run.result(), 1);
      struct Widths {
        const char* file;
        std::size_t width;
      } widths[] = {
          {"Relationship.Tmp", 33}, {"Resource.Tmp", 30}, {"Retl.Tmp", 73}, {"Cost.Tmp", 34}};
      for (const Widths& w : widths) {
        if (w.file == std::string("Cost.Tmp") && !costs) continue;
        // A NUL in the input must end the record that holds it and never reach an output file.
        EXPECT_EQ(run.Bytes(w.file).find('\0'), std::string::npos) << w.file;
        std::istringstream lines(run.Bytes(w.file));
        std::string line;
        while (std::getline(lines, line)) {
          // Lines of these files have a fixed width whatever the input holds. getline removes the
          // line feed but leaves the carriage return, hence the one character more.
          EXPECT_EQ(line.size(), w.width + 1) << w.file;  // the carriage return
          EXPECT_EQ(line.back(), '\r') << w.file;
        }
      }
      const std::size_t activityWidth = mode == std::string(kModeRuk) ? 120 : 122;
      EXPECT_EQ(run.Bytes("Activity.Tmp").find('\0'), std::string::npos);
      std::istringstream lines(run.Bytes("Activity.Tmp"));
      std::string line;
      while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), activityWidth + 1);
        // Activity lines vary in length: 108 fixed columns and the carriage return are the least,
        // and the code fields after them can add up to 12 characters in a RUK run or 14 in a Quorl
        // run.
        EXPECT_GE(line.size(), 109u);
      }
    }
  }
}

}  // namespace
}  // namespace zeb
