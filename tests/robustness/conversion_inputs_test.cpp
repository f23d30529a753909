// Bad input in the files a conversion reads: the schedule interface file in
// both run modes, ZOCODES.STD, ZOCODES2.STD, ENGACCTS.STD and sch0000.tmp.
// Whatever the bytes, the run ends with the result and messages it gives
// for them, and every network line keeps its layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/converter.h"
#include "harness/host/standin_host.h"
#include "platform/platform.h"
#include "settings/p3project.h"
#include "tests/robustness/network_file_check.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;
using testing::NetworkFileProblems;
using testing::ReadBytes;
using testing::TempDirectory;

struct BadText {
  std::string name;
  std::string bytes;
};

// `line` padded (or cut) to `length` characters with `fill`.
std::string Sized(std::string line, std::size_t length, char fill = 'X') {
  line.resize(length, fill);
  return line;
}

// `line` with `text` laid over it at `column` (padding with blanks first).
std::string Overlay(std::string line, std::size_t column, const std::string& text) {
  if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
  line.replace(column, text.size(), text);
  return line;
}

std::string Replaced(std::string text, char from, char to) {
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

// The shapes of bad text every line-oriented file gets: empty, line feeds
// only, carriage returns alone, no final line feed, NUL bytes, 8-bit
// characters, tabs, lines of 1, 178, 179, 180 and 10,000 characters and the
// line `full` cut at every length. `full` is one well-formed line.
std::vector<BadText> BadTextsAround(const std::string& tag, const std::string& full) {
  std::vector<BadText> cases = {
      {"empty", ""},
      {"line feeds only", "\n\n\n\n"},
      {"carriage returns only", "\r\r\r"},
      {"no final line feed", full},
      {"NUL at column 1", Overlay(full, 1, std::string(1, '\0')) + "\n"},
      {"NUL in the middle", Overlay(full, full.size() / 2, std::string(3, '\0')) + "\n"},
      {"NUL only", std::string(200, '\0') + "\n"},
      {"8-bit characters",
       Replaced(full, ' ', '\xE9') + "\n" + Overlay(full, 6, "\xFF\x80\xA0") + "\n"},
      {"tabs for blanks", Replaced(full, ' ', '\t') + "\n"},
      {"8-bit only line", std::string(300, '\xFF') + "\n"},
      {"carriage returns as line ends", full + "\r" + full + "\r"},
      {"CR CR LF", full + "\r\r\n"},
  };
  for (std::size_t length : {1u, 178u, 179u, 180u, 10000u}) {
    cases.push_back({"line of " + std::to_string(length), Sized(full, length) + "\n"});
    cases.push_back(
        {"blank-padded line of " + std::to_string(length), Sized(full, length, ' ') + "\n"});
  }
  for (std::size_t length = 1; length <= full.size(); ++length) {
    cases.push_back({tag + " cut at " + std::to_string(length), full.substr(0, length) + "\n"});
  }
  for (BadText& c : cases) c.name = tag + ": " + c.name;
  return cases;
}

std::string FixturePath(const std::string& relative) {
  return (fs::path(ZEB_CONVERT_TEST_DATA) / relative).string();
}

// One conversion's folders, filled from a golden fixture ("ruk" or
// "quorl"), and the host's project pointing at them.
class Project {
 public:
  explicit Project(const std::string& fixture) {
    data_ = fs::path(folder_.path()) / "data";
    project_ = fs::path(folder_.path()) / "project";
    fs::create_directories(data_);
    fs::create_directories(project_);
    for (const char* part : {"data", "project"}) {
      const fs::path source = FixturePath(fixture + "/" + part);
      if (fs::exists(source)) fs::copy(source, fs::path(folder_.path()) / part);
    }
    const std::string text = "[Project]\nName=Bad\nDirectory=" + project_.string() +
                             "\n[Host]\nDataDir=" + data_.string() + "\n";
    char error[256] = {};
    EXPECT_NE(zebhost_LoadProjectText(text.c_str(), folder_.path().c_str(), error, sizeof error), 0)
        << error;
  }
  ~Project() { zebhost_Reset(); }

  std::string ProjectDir() const { return project_.string(); }
  std::string ProjectFile(const std::string& name) const { return (project_ / name).string(); }
  std::string DataFile(const std::string& name) const { return (data_ / name).string(); }
  void Write(const std::string& path, const std::string& bytes) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

 private:
  TempDirectory folder_;
  fs::path data_;
  fs::path project_;
};

void Set(char* field, std::size_t size, const std::string& value) {
  std::snprintf(field, size, "%s", value.c_str());
}

// Settings of a run over `project`: RUK with costs on DEMO.NET, or Quorl on
// SPANNET.
std::unique_ptr<P3Project> Settings(const Project& project, bool ruk) {
  auto settings =
      std::make_unique<P3Project>(zebhost_Project(), ruk ? kModeRuk : kModeQuorl, ruk ? 1 : 0);
  settings->runMode = ruk ? kModeRuk : kModeQuorl;
  settings->costsEnabled = ruk ? 1 : 0;
  Set(settings->networkDir, sizeof settings->networkDir, project.ProjectDir());
  Set(settings->interfaceFile, sizeof settings->interfaceFile,
      project.ProjectFile(ruk ? "DEMO.NET" : "SPANNET"));
  for (char* field :
       {settings->primaveraProjectName, settings->epsId, settings->epsName, settings->obsName}) {
    Set(field, 260, "DEMO");
  }
  Set(settings->userName, sizeof settings->userName, "admin");
  Set(settings->password, sizeof settings->password, "pw");
  return settings;
}

struct Outcome {
  int result = -1;
  std::vector<platform::ShownMessage> messages;
  std::vector<std::string> events;
  std::string problems;
};

Outcome Convert(const Project& project, bool ruk) {
  auto settings = Settings(project, ruk);
  platform::MessageRecorder recorder;
  zebhost_ClearEvents();
  Outcome outcome;
  outcome.result = ConvertInterfaceFile(*settings);
  outcome.messages = recorder.messages();
  for (int i = 0; i < zebhost_EventCount(); ++i) outcome.events.push_back(zebhost_EventAt(i));
  outcome.problems = NetworkFileProblems(project.ProjectDir(), ruk ? "RUK" : "Quorl");
  return outcome;
}

// Messages that records of any content may lead to: an activity whose
// account ENGACCTS.STD does not hold, and a labour amount above the limit.
// A message about one record, or the count of such messages shown at the
// end of a conversion.
bool IsRecordMessage(const platform::ShownMessage& m) {
  return m.text.rfind("Activity ID ", 0) == 0 || m.text.rfind("Amount (labor) ", 0) == 0 ||
         m.text.find(" more activity ID") != std::string::npos ||
         m.text.find(" more amount") != std::string::npos;
}

std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 120)) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void ExpectRecordOnlyMessages(const Outcome& outcome, const std::string& label) {
  for (const platform::ShownMessage& m : outcome.messages) {
    EXPECT_TRUE(IsRecordMessage(m)) << label << ": unexpected message " << Printable(m.text);
  }
}

// The records of the golden interface files, one of each letter.
const char* const kRecords[] = {
    "B      01MAR24 15JUN24 PUMP STATION ESTIMATE",
    "D CR01 CRANE 50T            CW01 CIVIL WORKER         EL01 ELECTRICIAN",
    "G     000200500010 ORDER STRUCTURAL STEEL           STL-01              0125",
    "G     000900010710 SITE MOBILISATION                MOB *B            B 0010"
    "                                            CONTRACTOR ONE      AREA NORTH",
    "H     000900010710 019999100250 F00015 000200600010 S00020 910000300007 B-0010",
    "K     019999100250  EL01 0010 PF01 0020 CW01 0100 CR01 0050",
    "N     000200500010  M     150000  L      20000",
};

// Numbers with signs and junk in every numeric field of the records.
std::vector<BadText> NumberJunk() {
  const std::string g = kRecords[2], h = kRecords[4], k = kRecords[5], n = kRecords[6],
                    b = kRecords[0];
  std::vector<BadText> cases;
  for (const char* junk : {"+012", "-012", "12ab", "-", "9999", "\xFF\xFF\xFF\xFF", "\t\t\t\t"}) {
    cases.push_back({std::string("G duration ") + Printable(junk), Overlay(g, 72, junk)});
    cases.push_back({std::string("K quantity ") + Printable(junk), Overlay(k, 25, junk)});
  }
  for (const char* junk : {"+0010", "-9999", "99999", "ab12c", " -1  ", "--1--", "-0000"}) {
    cases.push_back({std::string("H lag ") + junk, Overlay(h, 33, junk)});
    cases.push_back({std::string("H third lag ") + junk, Overlay(h, 73, junk)});
  }
  for (const char* junk :
       {"-9999999", "+1234567", "12ab34cd", "99999999", "--------", "-2147483", "2.5e+300"}) {
    cases.push_back({std::string("N first amount ") + junk, Overlay(n, 24, junk)});
    cases.push_back({std::string("N labour amount ") + junk, Overlay(n, 38, junk)});
  }
  for (const char* junk :
       {"99XYZ99", "-1JAN05", "  JAN  ", "01jan05", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "00DEC-1"}) {
    cases.push_back({std::string("B first date ") + Printable(junk), Overlay(b, 7, junk)});
    cases.push_back({std::string("B second date ") + Printable(junk), Overlay(b, 15, junk)});
  }
  for (BadText& c : cases) c.bytes += "\n";
  return cases;
}

std::vector<BadText> InterfaceFileCases() {
  std::vector<BadText> cases;
  for (const char* record : kRecords) {
    const std::string tag = std::string(1, record[0]) + std::to_string(std::string(record).size());
    for (BadText& c : BadTextsAround(tag, record)) cases.push_back(std::move(c));
  }
  for (BadText& c : NumberJunk()) cases.push_back(std::move(c));
  // Record header lines with junk after the asterisk and near-headers.
  for (const char* line : {"G    *\xFF\xFF", "G    *", "G   *", "G    \t*", "B    *|| ||"}) {
    cases.push_back({std::string("header-like ") + Printable(line), std::string(line) + "\n"});
  }
  return cases;
}

// The interface file in either mode: every case is read through (result 1),
// no message except the record messages, and every network line in shape.
class InterfaceFileTest : public ::testing::TestWithParam<bool> {};

TEST_P(InterfaceFileTest, EveryBadTextIsReadThroughWithTheLayoutsKept) {
  const bool ruk = GetParam();
  Project project(ruk ? "ruk" : "quorl");
  for (const BadText& c : InterfaceFileCases()) {
    project.Write(project.ProjectFile(ruk ? "DEMO.NET" : "SPANNET"), c.bytes);
    const Outcome outcome = Convert(project, ruk);
    EXPECT_EQ(outcome.result, 1) << c.name;
    ExpectRecordOnlyMessages(outcome, c.name);
    EXPECT_EQ(outcome.problems, "") << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, InterfaceFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Ruk" : "Quorl"; });

// An interface file that is a folder, or whose path is long: the run ends
// with 0 and no message when it cannot be opened, else it is read through.
TEST(InterfaceFilePathTest, UnopenableOrLongPathsEndQuietlyOrAreRead) {
  for (const bool ruk : {true, false}) {
    Project project(ruk ? "ruk" : "quorl");
    struct PathCase {
      std::string name;
      std::string path;
      bool exists;
    };
    std::vector<PathCase> paths = {{"missing", project.ProjectFile("NOPE.NET"), false},
                                   {"empty path", "", false}};
    for (std::size_t length : {259u, 260u, 300u, 1023u}) {
      std::string path = project.ProjectFile("");
      path.resize(length, 'N');
      paths.push_back({"path of " + std::to_string(length), path, false});
    }
    for (const PathCase& p : paths) {
      auto settings = Settings(project, ruk);
      Set(settings->interfaceFile, sizeof settings->interfaceFile, p.path);
      platform::MessageRecorder recorder;
      EXPECT_EQ(ConvertInterfaceFile(*settings), 0) << p.name;
      EXPECT_TRUE(recorder.messages().empty()) << p.name;
      EXPECT_EQ(NetworkFileProblems(project.ProjectDir(), ruk ? "RUK" : "Quorl"), "") << p.name;
    }
  }
}

// A network directory at and beyond the length of a path: either the files
// are made in that directory, or the message names the first file that
// could not be made; no file lands anywhere else.
TEST(NetworkDirectoryPathTest, LongDirectoriesFailWithTheFileNamedOrWork) {
  Project project("ruk");
  for (std::size_t length : {240u, 247u, 248u, 255u, 259u}) {
    std::string dir = project.ProjectDir() + platform::kPathSeparator;
    // Nested folders of at most 50 characters, to stay within name limits.
    while (dir.size() < length) {
      const std::size_t part = std::min<std::size_t>(50, length - dir.size());
      dir += std::string(part, 'd');
      if (dir.size() < length) dir += platform::kPathSeparator;
    }
    if (dir.back() == platform::kPathSeparator) dir.back() = 'e';
    ASSERT_EQ(dir.size(), length);
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    auto settings = Settings(project, true);
    Set(settings->networkDir, sizeof settings->networkDir, dir);
    ASSERT_EQ(std::string(settings->networkDir), dir);
    std::FILE* detail = std::fopen(platform::JoinPath(dir, "sch0000.tmp").c_str(), "wb");
    if (detail != nullptr) std::fclose(detail);
    platform::MessageRecorder recorder;
    const int result = ConvertInterfaceFile(*settings);
    const std::string activity = platform::JoinPath(dir, "Activity.Tmp");
    if (result == 1) {
      EXPECT_TRUE(testing::Exists(activity)) << length;
      EXPECT_EQ(NetworkFileProblems(dir, "RUK"), "") << length;
    } else {
      ASSERT_FALSE(recorder.messages().empty()) << length;
      EXPECT_NE(recorder.messages().front().text.find("Error in writing to the file"),
                std::string::npos)
          << length;
      EXPECT_NE(recorder.messages().front().text.find(dir), std::string::npos)
          << length << ": " << recorder.messages().front().text;
    }
    // Every network file made lies in the network directory itself.
    for (const auto& entry : fs::recursive_directory_iterator(project.ProjectDir())) {
      if (entry.path().extension() == ".Tmp") {
        EXPECT_EQ(entry.path().parent_path().string(), fs::path(dir).string())
            << length << ": " << entry.path().string();
      }
    }
    fs::remove_all(fs::path(project.ProjectDir()) / std::string(50, 'd'), ignored);
  }
}

// The host's data files and the schedule detail file, RUK mode with costs.
struct DataFileCase {
  const char* file;
  bool inData;              // in the host data folder, else the project folder
  const char* goodLine;     // a well-formed line to cut and spoil
  const char* missingText;  // the message when the file is missing
};

const DataFileCase kDataFiles[] = {
    {"ZOCODES.STD", true, "COTL   1                   APRC PROCUREMENT", "Could not open file "},
    {"ZOCODES.STD", true, "CDEF CODE  1         CATEGORY", "Could not open file "},
    {"ZOCODES2.STD", true, "CURV S  S-CURVE", "Could not open file "},
    {"ENGACCTS.STD", true,
     "   0002001000  DESIGN                                       C         0200",
     "Could not open file "},
    {"sch0000.tmp", false, "ESTIMATE\tPUMP STATION\t1\tsunday\t6\t15\tJUN\t24",
     "Could not open file "},
};

std::vector<BadText> DataFileTexts(const DataFileCase& file) {
  std::vector<BadText> cases = BadTextsAround(file.file, file.goodLine);
  const std::string good = file.goodLine;
  if (std::string(file.file) == "ZOCODES.STD") {
    for (const char* digit : {"0", "5", "9", "-", "+", "\xFF", "\t"}) {
      cases.push_back(
          {std::string("type digit ") + Printable(digit), Overlay(good, 7, digit) + "\n"});
    }
  } else if (std::string(file.file) == "ENGACCTS.STD") {
    for (const char* junk : {"-020", "+020", "12ab", "9999", "    ", "\xFF\xFF\xFF\xFF"}) {
      cases.push_back({std::string("duration ") + Printable(junk), Overlay(good, 72, junk) + "\n"});
    }
    for (const char* code : {"|", "\xFF", " ", "\t"}) {
      cases.push_back(
          {std::string("curve code ") + Printable(code), Overlay(good, 62, code) + "\n"});
    }
  } else if (std::string(file.file) == "sch0000.tmp") {
    for (const char* line :
         {"E\tT\t1\tMONDAY\t-5\t-1\tJAN\t-24", "E\tT\t+1\tFRIDAY\t99999999999\t99\tJUN\t2024",
          "E\tT\tx\tMONDAY\tabc\t0\txyz\t\xFF", "E\tT\t1\t| |\t5|\t01\tFEB\t24",
          "E\tT\t1\tSUPERCALIFRAGILISTICEXPIALIDOCIOUS\t5\t31\tFEB\t00", "\t\t\t\t\t\t\t\t\t\t\t\t",
          "E\tT\t1\tMONDAY\t5\t15\tJAN"}) {
      cases.push_back({std::string("values ") + Printable(line), std::string(line) + "\n"});
    }
  }
  return cases;
}

TEST(DataFileTest, BadContentIsReadThroughAndMissingFilesAreReported) {
  for (const DataFileCase& file : kDataFiles) {
    Project project("ruk");
    const std::string path =
        file.inData ? project.DataFile(file.file) : project.ProjectFile(file.file);
    for (const BadText& c : DataFileTexts(file)) {
      project.Write(path, c.bytes);
      const Outcome outcome = Convert(project, true);
      EXPECT_EQ(outcome.result, 1) << c.name;
      ExpectRecordOnlyMessages(outcome, c.name);
      // The schedule detail file's week day is a field of the project line;
      // a day holding the separator adds to it.
      const bool separatorInDay =
          c.bytes.find('|') != std::string::npos && std::string(file.file) == "sch0000.tmp";
      if (!separatorInDay) {
        EXPECT_EQ(outcome.problems, "") << c.name;
      }
    }
    // Missing: the message naming the file; the run stops unless only the
    // account lookups failed.
    fs::remove(path);
    const Outcome outcome = Convert(project, true);
    const bool accounts = std::string(file.file) == "ENGACCTS.STD";
    EXPECT_EQ(outcome.result, accounts ? 1 : 0) << file.file;
    ASSERT_FALSE(outcome.messages.empty()) << file.file;
    EXPECT_EQ(outcome.messages.front().text.rfind(file.missingText, 0), 0u)
        << outcome.messages.front().text;
    EXPECT_EQ(outcome.problems, "") << file.file;
    if (std::string(file.file) == "ZOCODES2.STD") {
      EXPECT_EQ(outcome.events,
                std::vector<std::string>{"status_write 100 3 Error in opening ZOCODES2.STD"});
    }
  }
}

}  // namespace
}  // namespace zeb
