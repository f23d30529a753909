// The run driver and the exports with a converter and a loader that only
// record when they are called: the order of calls and the status window.
#include "entry/driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/converter.h"
#include "harness/host/standin_host.h"
#include "harness/tests/host/host_test_support.h"
#include "load/import_run.h"
#include "platform/platform.h"
#include "settings/p3project.h"
#include "tests/support/files.h"

// Declared by hand, so these must be kept in step with the definitions. C linkage puts no
// parameter types into the symbol, and the linker would not notice a difference.
extern "C" int RUK_Create_Schedule_Import_init(CzoProject* project, int costFlag);
extern "C" int P3Project_Create_Schedule_Import_init(CzoProject* project);

namespace {

// What the converter and the loader of a test do and saw.
struct Step {
  // Success unless a test says otherwise, so a test sets only what it wants to go wrong.
  int result = 1;
  bool throws = false;
  int calls = 0;
  int eventsBefore = -1;  // host events recorded when it was called
  std::string runMode;
  // -1 shows that the step was never called; 0 would look like a run without costs.
  int costsEnabled = -1;
  std::string projectLines;  // written to Misc.Tmp in the network directory when not empty
  std::string linesSeen;     // Misc.Tmp as the step found it
};

// Globals, because the driver calls the two functions below with nothing but its settings. `SetUp`
// has to reset them for each test.
Step g_convert;
Step g_load;

// Records what the step was given before doing anything else, so the records are there even when
// it ends with an exception.
int Perform(Step& step, const zeb::P3Project& settings) {
  ++step.calls;
  step.eventsBefore = zebhost_EventCount();
  step.runMode = settings.runMode;
  step.costsEnabled = settings.costsEnabled;
  const std::string lines =
      std::string(settings.networkDir) + zeb::platform::kPathSeparator + "Misc.Tmp";
  // Read before the step writes, so it holds what was in the file when the step began: the
  // converter sees the state left by the driver, the loader what the converter wrote.
  step.linesSeen = zeb::testing::ReadBytes(lines);
  if (!step.projectLines.empty()) {
    if (std::FILE* file = std::fopen(lines.c_str(), "wb")) {
      std::fputs(step.projectLines.c_str(), file);
      std::fclose(file);
    }
  }
  // Thrown last, after the file has been written, as by a step that fails halfway through its
  // work.
  if (step.throws) throw std::runtime_error("step failed");
  return step.result;
}

}  // namespace

namespace zeb {
// These two definitions satisfy the driver's calls, so this test cannot be linked together with
// the real converter and loader functions.
int ConvertInterfaceFile(P3Project& settings) { return Perform(g_convert, settings); }
int LoadIntoP6(const P3Project& settings) { return Perform(g_load, settings); }
}  // namespace zeb

namespace {

// Three events; the tests compare their count with `eventsBefore` to prove when a step ran.
const std::vector<std::string> kOpening = {"status_init Loading Data Into P6 Database",
                                           "status_write 1 3 ", "status_write 1 4 Please Wait..."};
const std::vector<std::string> kClosing = {"status_write 100 3 ", "status_write 100 4 ",
                                           "status_close"};

// The complete event list of one run. As the test's steps add no host events, the closing ones
// follow directly on the opening ones, also when a step fails or throws.
std::vector<std::string> Framed() {
  std::vector<std::string> events = kOpening;
  events.insert(events.end(), kClosing.begin(), kClosing.end());
  return events;
}

class DriverTest : public ::testing::Test {
 protected:
  // The host and the two steps are global and would carry events and counts over from the test
  // before. The host is reset first, as the project is then loaded into it; an empty string means
  // that the loading succeeded.
  void SetUp() override {
    zebhost_Reset();
    g_convert = Step{};
    g_load = Step{};
    ASSERT_EQ(zeb::testing::LoadProject("[Project]\nName = P\n", temp_.path()), "");
  }
  void TearDown() override { zebhost_Reset(); }
  zeb::testing::TempDirectory temp_;
};

// `label` becomes part of the test's name, so it must be unique and consist of letters, digits and
// underscores.
struct ResultCase {
  const char* label;
  int convert;
  int load;
  bool loaderCalled;
  int result;
};

class DriverResult : public DriverTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(DriverResult, LoadsOnlyAfterASuccessfulConversion) {
  const ResultCase& c = GetParam();
  g_convert.result = c.convert;
  g_load.result = c.load;
  // The run's result is the loader's own value, 7 included, or 0 when the conversion failed. The
  // converter's value is only tested for zero: 2 counts as success and is not passed on.
  EXPECT_EQ(zeb::RunScheduleImport(zebhost_Project(), "RUK", 0), c.result);
  EXPECT_EQ(g_convert.calls, 1);
  EXPECT_EQ(g_convert.eventsBefore, 3) << "converter runs after the opening status writes";
  EXPECT_EQ(g_load.calls, c.loaderCalled ? 1 : 0);
  if (c.loaderCalled) {
    // Still 3: the loader runs under the same status window, before the closing events.
    EXPECT_EQ(g_load.eventsBefore, 3);
  }
  EXPECT_EQ(zeb::testing::HostEvents(), Framed());
}

INSTANTIATE_TEST_SUITE_P(
    Results, DriverResult,
    ::testing::Values(ResultCase{"conversion_failed", 0, 1, false, 0},
                      ResultCase{"loading_failed", 1, 0, true, 0},
                      ResultCase{"both_succeeded", 1, 1, true, 1},
                      ResultCase{"loader_result_unchanged", 1, 7, true, 7},
                      ResultCase{"any_nonzero_conversion_counts", 2, 1, true, 1}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return info.param.label; });

struct PasswordCase {
  const char* label;
  int convert;
  int load;
  bool loaderThrows;
};

class ProjectLinePassword : public DriverTest,
                            public ::testing::WithParamInterface<PasswordCase> {};

// The importer reads the password from Misc.Tmp; once it has ended, or when
// it never starts, the field is blanked whatever the run's result.
TEST_P(ProjectLinePassword, IsBlankedAfterTheRunWhateverItsResult) {
  const PasswordCase& c = GetParam();
  const std::string network = temp_.MakeDirectory("network");
  // Loads the project a second time, now with a network directory, in place of the one from
  // `SetUp`.
  ASSERT_EQ(
      zeb::testing::LoadProject("[Project]\nName = P\nDirectory = " + network + "\n", temp_.path()),
      "");
  const std::string line = "DEMO1| T| E| E| O| admin| s3cret| 1| 105| 00| 15| MONDAY| 5| RUK| \r\n";
  // The converter writes the password line during the run, so whatever blanks it has to act after
  // the conversion.
  g_convert.projectLines = line;
  g_convert.result = c.convert;
  g_load.result = c.load;
  g_load.throws = c.loaderThrows;
  (void)zeb::RunScheduleImport(zebhost_Project(), "RUK", 0);
  // After a failed conversion the loader never runs and `linesSeen` stays empty, so there is
  // nothing to compare.
  if (c.convert != 0) {
    EXPECT_EQ(g_load.linesSeen, line) << "the loader reads the password";
  }
  // The blank and the six characters of "s3cret" become seven blanks. The line keeps its length,
  // and the other fields stay as they were.
  EXPECT_EQ(zeb::testing::ReadBytes(network + zeb::platform::kPathSeparator + "Misc.Tmp"),
            "DEMO1| T| E| E| O| admin|       | 1| 105| 00| 15| MONDAY| 5| RUK| \r\n");
}

INSTANTIATE_TEST_SUITE_P(Results, ProjectLinePassword,
                         ::testing::Values(PasswordCase{"loaded", 1, 1, false},
                                           PasswordCase{"load_failed", 1, 0, false},
                                           PasswordCase{"loader_threw", 1, 1, true},
                                           PasswordCase{"conversion_failed", 0, 1, false}),
                         [](const ::testing::TestParamInfo<PasswordCase>& info) {
                           return info.param.label;
                         });

struct LeftPasswordCase {
  const char* label;
  const char* projectName;  // the RUK configuration's "Primavera Project Name"
  bool refused;             // the settings refuse the name: the network directory is UNTITLED.ZEB
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same namespace as
// the struct. Without it a failure would show the struct as raw bytes.
void PrintTo(const LeftPasswordCase& c, std::ostream* out) { *out << c.label; }

class PasswordLeftByAnEarlierRun : public DriverTest,
                                   public ::testing::WithParamInterface<LeftPasswordCase> {};

// A run that ended before its blanking (its host killed while the importer
// went on) left the password in the project's directory: the next run
// blanks it before anything else, there, also when it refuses the project.
TEST_P(PasswordLeftByAnEarlierRun, IsBlankedFirstInTheProjectDirectory) {
  const LeftPasswordCase& c = GetParam();
  const std::string network = temp_.MakeDirectory("network");
  ASSERT_EQ(zeb::testing::LoadProject(
                "[Project]\nName = P\nDirectory = " + network +
                    "\n[Config 2227]\nPrimavera Project Name = " + c.projectName + "\n",
                temp_.path()),
            "");
  // Written before the run starts. The converter's `projectLines` stays empty here, so the steps
  // leave the file alone and a change to it can only come from the driver.
  const std::string lines = temp_.WriteFile(
      "network/Misc.Tmp", "DEMO1| T| E| E| O| admin| s3cret| 1| 105| 00| 15| MONDAY| 5| RUK| \r\n");
  const std::string blanked =
      "DEMO1| T| E| E| O| admin|       | 1| 105| 00| 15| MONDAY| 5| RUK| \r\n";
  // A refused name is played as a failed conversion, so the loader does not run either.
  g_convert.result = c.refused ? 0 : 1;
  (void)zeb::RunScheduleImport(zebhost_Project(), "RUK", 0);
  // For a refused name the settings point to another directory, so the converter's `linesSeen`
  // would not be about this file. The check at the end reads it by its own path.
  if (!c.refused) {
    EXPECT_EQ(g_convert.linesSeen, blanked) << "the converter runs after the blanking";
  }
  EXPECT_EQ(zeb::testing::ReadBytes(lines), blanked);
}

INSTANTIATE_TEST_SUITE_P(Names, PasswordLeftByAnEarlierRun,
                         ::testing::Values(LeftPasswordCase{"accepted", "DEMO1", false},
                                           LeftPasswordCase{"leads_out", "../DEMO1", true},
                                           LeftPasswordCase{"absolute", "/DEMO1", true}),
                         [](const ::testing::TestParamInfo<LeftPasswordCase>& info) {
                           return info.param.label;
                         });

// An exception counts as a failed conversion: result 0, no loader call, and the closing status
// events still sent.
TEST_F(DriverTest, FailureEscapingTheConverterFailsTheRunAndClosesTheWindow) {
  g_convert.throws = true;
  EXPECT_EQ(zeb::RunScheduleImport(zebhost_Project(), "RUK", 0), 0);
  EXPECT_EQ(g_load.calls, 0);
  EXPECT_EQ(zeb::testing::HostEvents(), Framed());
}

TEST_F(DriverTest, FailureEscapingTheLoaderFailsTheRunAndClosesTheWindow) {
  g_load.throws = true;
  EXPECT_EQ(zeb::RunScheduleImport(zebhost_Project(), "Quorl", 0), 0);
  EXPECT_EQ(zeb::testing::HostEvents(), Framed());
}

TEST_F(DriverTest, RukExportPassesItsModeAndCostFlag) {
  for (const int flag : {0, 1, 5}) {
    SCOPED_TRACE(flag);
    // Forgets the last round's mode and flag, so that old values cannot satisfy the checks below.
    // Only the events are cleared in the host; the loaded project is needed again.
    g_convert = Step{};
    zebhost_ClearEvents();
    EXPECT_EQ(RUK_Create_Schedule_Import_init(zebhost_Project(), flag), 1);
    EXPECT_EQ(g_convert.runMode, "RUK");
    // The flag arrives as given: 5 stays 5 and is not reduced to 1.
    EXPECT_EQ(g_convert.costsEnabled, flag);
    EXPECT_EQ(zeb::testing::HostEvents(), Framed());
  }
}

// This export has no cost parameter, so the 0 comes from the export itself. The loader must see
// the same mode as the converter.
TEST_F(DriverTest, QuorlExportRunsWithoutCosts) {
  EXPECT_EQ(P3Project_Create_Schedule_Import_init(zebhost_Project()), 1);
  EXPECT_EQ(g_convert.runMode, "Quorl");
  EXPECT_EQ(g_convert.costsEnabled, 0);
  EXPECT_EQ(g_load.runMode, "Quorl");
}

// The exports have C linkage and callers that need not be C++, so a failure has to come back as 0.
// The first two calls fail in the converter, the last in the loader.
TEST_F(DriverTest, NoExceptionLeavesAnExport) {
  g_convert.throws = true;
  EXPECT_EQ(RUK_Create_Schedule_Import_init(zebhost_Project(), 1), 0);
  EXPECT_EQ(P3Project_Create_Schedule_Import_init(zebhost_Project()), 0);
  g_convert.throws = false;
  g_load.throws = true;
  EXPECT_EQ(RUK_Create_Schedule_Import_init(zebhost_Project(), 1), 0);
}

TEST_F(DriverTest, TwoRunsInARowAreAlike) {
  EXPECT_EQ(zeb::RunScheduleImport(zebhost_Project(), "RUK", 1), 1);
  const std::vector<std::string> first = zeb::testing::HostEvents();
  // Clears the events but not the steps, so the second list can be compared with the first while
  // the call counts add up to 2.
  zebhost_ClearEvents();
  EXPECT_EQ(zeb::RunScheduleImport(zebhost_Project(), "RUK", 1), 1);
  EXPECT_EQ(zeb::testing::HostEvents(), first);
  EXPECT_EQ(g_convert.calls, 2);
  EXPECT_EQ(g_load.calls, 2);
}

}  // namespace
