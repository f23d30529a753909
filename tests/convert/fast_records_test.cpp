// The one-pass conversion of the usual records against the general record
// handlers: whole conversions of the same files both ways must give the
// same network files, the same result and the same messages. A table of
// records of every shape near the usual one, then generated and mutated
// projects in both run modes, with and without costs
// (ZEB_DIFFERENTIAL_PROJECTS sets how many, 200 by default, and
// ZEB_DIFFERENTIAL_SEED the generator's seed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "convert/converter.h"
#include "harness/host/standin_host.h"
#include "platform/platform.h"
#include "settings/p3project.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDirectory;

// A position in this list is also the position in Outcome::files; ExpectSame uses it to name the
// file that differs.
constexpr const char* kNetworkFiles[] = {"Activity.Tmp", "Relationship.Tmp", "Resource.Tmp",
                                         "Retl.Tmp",     "Code.Tmp",         "Misc.Tmp",
                                         "Cost.Tmp",     "Curve.Tmp"};

std::string FixturePath(const std::string& relative) {
  return (fs::path(ZEB_CONVERT_TEST_DATA) / relative).string();
}

// The defaulted comparison covers each member, so a member added here takes part in the agreement
// at once, but its values are printed only if ExpectSame gets an EXPECT_EQ for it.
struct Outcome {
  int result = -1;
  std::vector<std::string> files;
  std::vector<std::string> messages;
  std::vector<std::string> events;
  bool operator==(const Outcome&) const = default;
};

class Differential : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedDateForTesting(platform::LocalDate{10, 7, 2024});
    folder_.MakeDirectory("data");
    folder_.MakeDirectory("project");
    for (const char* name : {"ZOCODES.STD", "ZOCODES2.STD", "ENGACCTS.STD"}) {
      fs::copy_file(FixturePath(std::string("ruk/data/") + name),
                    folder_.Path(std::string("data/") + name));
    }
    // Accounts whose lines give a short duration, one with a letter, and
    // none (with no curve either), beside the fixture's usual ones.
    {
      std::FILE* accounts = std::fopen(folder_.Path("data/ENGACCTS.STD").c_str(), "ab");
      ASSERT_NE(accounts, nullptr);
      const auto line = [&](std::string text, std::size_t curveAt, char curve,
                            const std::string& duration) {
        if (curve != '\0') {
          text.resize(curveAt, ' ');
          text += curve;
        }
        if (!duration.empty()) {
          text.resize(70, ' ');
          text += duration;
        }
        text += "\r\n";
        std::fputs(text.c_str(), accounts);
      };
      line("   0002006000  SHORT DURATION", 60, 'S', "12");
      line("   0002007000  LETTER IN THE DURATION", 60, 'F', "0A5 ");
      line("   0002008000  NEITHER", 0, '\0', "");
      std::fclose(accounts);
    }
    fs::copy_file(FixturePath("ruk/project/sch0000.tmp"), folder_.Path("project/sch0000.tmp"));
    const std::string text = "[Project]\nName=Golden\nDirectory=" + folder_.Path("project") +
                             "\n[Host]\nDataDir=" + folder_.Path("data") + "\n";
    char error[256] = {};
    ASSERT_NE(zebhost_LoadProjectText(text.c_str(), folder_.path().c_str(), error, sizeof error), 0)
        << error;
  }
  void TearDown() override {
    platform::SetFixedDateForTesting(std::nullopt);
    zebhost_Reset();
  }

  // One conversion of `interface` in `mode`, the one-pass records on or off,
  // and with or without the helper threads.
  Outcome Convert(const char* mode, int costs, const std::string& interface, bool fast,
                  bool threads = true) {
    const bool ruk = std::string(mode) == kModeRuk;
    const std::string name = ruk ? "DIFF.NET" : "SPANNET";
    folder_.WriteFile("project/" + name, interface);
    platform::MessageRecorder recorder;
    zebhost_ClearEvents();
    P3Project settings(zebhost_Project(), mode, costs);
    settings.runMode = mode;
    settings.costsEnabled = costs;
    std::snprintf(settings.networkDir, sizeof settings.networkDir, "%s",
                  folder_.Path("project").c_str());
    std::snprintf(settings.interfaceFile, sizeof settings.interfaceFile, "%s",
                  folder_.Path("project/" + name).c_str());
    std::snprintf(settings.primaveraProjectName, sizeof settings.primaveraProjectName, "DIFF");
    Outcome outcome;
    ConversionOptions options;
    options.fastRecords = fast;
    options.backgroundWrites = threads;
    outcome.result = ConvertInterfaceFile(settings, options);
    for (const char* file : kNetworkFiles) {
      outcome.files.push_back(ReadBytes(folder_.Path(std::string("project/") + file)));
    }
    for (const platform::ShownMessage& m : recorder.messages()) outcome.messages.push_back(m.text);
    for (int i = 0; i < zebhost_EventCount(); ++i) outcome.events.push_back(zebhost_EventAt(i));
    return outcome;
  }

  // Both ways in every run mode and costs setting, the one-pass records with
  // their helper threads and the general handlers on this thread alone; true
  // when they agree.
  void ExpectSame(const std::string& interface, const std::string& label) {
    struct Run {
      const char* mode;
      int costs;
    } runs[] = {{kModeRuk, 1}, {kModeRuk, 0}, {kModeQuorl, 0}};
    for (const Run& run : runs) {
      const Outcome fast = Convert(run.mode, run.costs, interface, true);
      const Outcome general = Convert(run.mode, run.costs, interface, false, false);
      if (fast == general) continue;
      for (std::size_t i = 0; i < fast.files.size(); ++i) {
        EXPECT_EQ(fast.files[i], general.files[i])
            << label << ": " << run.mode << " costs " << run.costs << ": " << kNetworkFiles[i];
      }
      EXPECT_EQ(fast.result, general.result) << label;
      EXPECT_EQ(fast.messages, general.messages) << label;
      EXPECT_EQ(fast.events, general.events) << label;
      ADD_FAILURE() << label << ": the two ways differ on\n" << interface;
      return;
    }
  }

  TempDirectory folder_;
};

// Records at and around the usual shapes, each letter.
TEST_F(Differential, RecordsAroundTheUsualShapes) {
  const std::string header = "B      15JAN24 01JUN24 DIFFERENTIAL\n";
  const std::string g =
      "G     530000000336 PAINT FOUNDATIONS 983            PNT-00000000        0108  01MAR24 "
      "15JUN24 000100 000000 0042        CONTRACTOR 08 LTD   UNIT 81 PLOT AREA";
  const std::string h3 =
      "H     530000000336 469999953858  00015 479999962348 S00100 909999900096 F12345";
  const std::vector<std::string> records = {
      g,
      g.substr(0, 76),
      g.substr(0, 75),
      g.substr(0, 130),
      "G     000200500010" + g.substr(18),
      "G     000900010700" + g.substr(18),
      "G     910000300007" + g.substr(18),
      "G     9000100 X001" + g.substr(18),
      g.substr(0, 72) + "01A8" + g.substr(76),
      g.substr(0, 72) + " 108" + g.substr(76),
      g.substr(0, 40) + "*B" + g.substr(42),
      g.substr(0, 60) + "*E" + g.substr(62),
      g.substr(0, 63) + "*I" + g.substr(65),
      g.substr(0, 64) + "*" + g.substr(65),
      g.substr(0, 70) + "B" + g.substr(71),
      "G    *" + g.substr(6),
      "G     530000000336" + std::string(60, ' ') + "0108",
      "H     530000000336 469999953858  00000 479999962348  00015 909999900096  00000",
      "H     530000000336 469999953858 F99999 479999962348 S00001 909999900096 X00009",
      "H     530000000336              00100 479999962348 A00015 909999900096 B00000",
      "H     530000000336 469999953858  00000 479999962348  0001",
      "H     530000000336 469999953858  -0010 479999962348  00015 909999900096  00000",
      "H     530000000336 469999953858  00000 479999962348  00015 909999900096  0 000",
      "H    * 30000000336 469999953858  00000 479999962348  00015 909999900096  00000",
      // Records that end at, just after and just before a link's lag.
      h3.substr(0, 37),
      h3.substr(0, 38),
      h3.substr(0, 38) + "X",
      h3.substr(0, 38) + "XY",
      h3.substr(0, 38) + "XYZ",
      h3.substr(0, 50),
      h3.substr(0, 57),
      h3.substr(0, 58),
      h3.substr(0, 58) + "XY",
      h3.substr(0, 58) + "XYZ",
      h3.substr(0, 70),
      h3.substr(0, 77),
      h3.substr(0, 78),
      "K     530000000336  P010 1831 X012 0553 M003 1383",
      "K     530000000336  P010 1831 X012 0553 M003 138",
      "K     530000000336  P010 1831",
      "K     530000000336  P010 1831 X012 0553 M003 1383 C001 0001",
      "K     530000000336  P010 1831 X012 0553 M003 1383 C001 0001 W001 0002 E001 0003",
      "K    *530000000336  P010 1831",
      "N     530000000336  M   00000000  L   01156158",
      "N     000200500010  M   01850442  L   21000001",
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    ExpectSame(header + records[i] + "\n", "record " + std::to_string(i));
  }
  std::string all = header;
  for (const std::string& record : records) all += record + "\r\n";
  ExpectSame(all, "all records");
}

// A random project: records of every letter built from their fields, with
// the values the generator of the benchmarks uses and others near them.
class ProjectGenerator {
 public:
  // The projects share one engine, so adding or reordering a draw anywhere changes what comes
  // after it, even with the same seed.
  explicit ProjectGenerator(unsigned seed) : random_(seed) {}

  std::string Project() {
    std::string text = "B    *\nB      " + Date() + " " + Date() + " PROJECT " + Digits(3) + "\n";
    const int records = Number(1, 60);
    for (int i = 0; i < records; ++i) {
      switch (Number(0, 4)) {
        case 0:
          text += Activity();
          break;
        case 1:
          text += Relationship();
          break;
        case 2:
          text += Assignment();
          break;
        case 3:
          text += Cost();
          break;
        default:
          text += "D " + Word(4) + " " + Word(21) + Word(5) + " " + Word(21) + "\n";
          break;
      }
    }
    return Mutate(text);
  }

 private:
  int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Number(0, 9));
    return s;
  }
  std::string Word(int n) {
    static constexpr char kChars[] = "ABCDEFGHIJ KLMNOP*EBI0123456789-";
    std::string s;
    for (int i = 0; i < n; ++i) s += kChars[Number(0, sizeof kChars - 2)];
    return s;
  }
  std::string Date() {
    static constexpr const char* kMonths[] = {"JAN", "FEB", "JUN", "DEC", "XYZ"};
    return Digits(2) + kMonths[Number(0, 4)] + Digits(2);
  }
  std::string Identifier() {
    static constexpr const char* kAccounts[] = {"0002001000", "0002005000", "0002006000",
                                                "0002007000", "0002008000"};
    switch (Number(0, 11)) {
      case 0:
        return "0002" + Digits(8);
      case 8:
        return kAccounts[Number(0, 4)] + Digits(2);
      case 9:
        // Code fields of every kind: area 0, 91 and above, "99991", accounts
        // below 100 and below 1000.
        return std::string(Number(0, 1) == 0 ? "00" : "91") + Digits(5) + "00" + Digits(3);
      case 10:
        return Digits(2) + "99991" + Digits(5);
      case 11:
        return Digits(7) + "0" + Digits(4);
      case 1:
        return "0009000107" + Digits(2);
      case 2:
        return "00" + Digits(10);
      case 3:
        return "9000100 " + Word(4);
      case 4:
        return Word(12);
      case 5:
        return "0009" + Digits(8);
      default:
        return Digits(12);
    }
  }
  std::string Activity() {
    // Some user tags begin with a third code of the dictionary.
    std::string g = "G     " + Identifier() + " " + Word(33) +
                    (Number(0, 3) == 0 ? "STL" + Word(9) : Word(12)) + " ";
    g.resize(70, ' ');
    g += Number(0, 3) == 0 ? "B " : "  ";
    g += Number(0, 9) == 0 ? Word(4) : Digits(4);
    g += "  01MAR24 15JUN24 000100 000000 0042        ";
    g.resize(120, ' ');
    g += Number(0, 3) == 0 ? Word(20) : "CONTRACTOR " + Digits(2) + " LTD   ";
    g += Number(0, 3) == 0 ? Word(20) : "UNIT " + Digits(1) + " PLOT AREA";
    return g.substr(0, Number(0, 4) == 0 ? Number(0, g.size()) : g.size()) + "\n";
  }
  std::string Link() {
    static constexpr char kTypes[] = " ABFSX";
    return Identifier() + " " + kTypes[Number(0, 5)] + (Number(0, 9) == 0 ? Word(5) : Digits(5));
  }
  std::string Relationship() {
    std::string h = "H     " + Identifier() + " " + Link() + " " +
                    (Number(0, 5) == 0 ? std::string(18, ' ') : Link()) + " " + Link();
    return h.substr(0, Number(0, 3) == 0 ? Number(0, h.size()) : h.size()) + "\n";
  }
  std::string Assignment() {
    std::string k = "K     " + Identifier() + " ";
    const int items = Number(1, 5);
    for (int i = 0; i < items; ++i) k += " " + Word(1) + Digits(3) + " " + Digits(4);
    return k.substr(0, Number(0, 3) == 0 ? Number(0, k.size()) : k.size()) + "\n";
  }
  std::string Cost() {
    std::string n = "N     " + Identifier() + "  M   " + Digits(8) + "  L   " +
                    (Number(0, 9) == 0 ? "21000001" : Digits(8));
    return n.substr(0, Number(0, 3) == 0 ? Number(0, n.size()) : n.size()) + "\n";
  }
  // A few byte changes: line ends, NULs, long lines and random bytes.
  std::string Mutate(std::string text) {
    const int mutations = Number(0, 4);
    for (int i = 0; i < mutations && !text.empty(); ++i) {
      const std::size_t at = static_cast<std::size_t>(Number(0, text.size() - 1));
      switch (Number(0, 6)) {
        case 0:
          text[at] = '\r';
          break;
        case 1:
          text[at] = '\0';
          break;
        case 2:
          text.insert(at, std::string(Number(1, 200), 'X'));
          break;
        case 3:
          text.erase(at, 1);
          break;
        case 4:
          text[at] = static_cast<char>(Number(0, 255));
          break;
        case 5:
          text.insert(at, "\r\n");
          break;
        default:
          text[at] = ' ';
          break;
      }
    }
    return text;
  }

  std::mt19937 random_;
};

// One project whose records differ in every character the one-pass tables
// are keyed by (code field parts, procurement resources, lags), in two
// orders: a table entry learned from one record must not serve another
// that converts differently.
TEST_F(Differential, RecordsThatShareNoTableEntry) {
  const std::string description = "PAINT FOUNDATIONS 983            ";
  std::vector<std::string> identifiers;
  for (const char* area : {"00", "05", "90", "91", "92"}) {
    for (const char* middle : {"00000", "03005", "99991", "29999", "12302"}) {
      for (const char* tail : {"00007", "00055", "00250", "00999", "01000", "10250", "90055"}) {
        identifiers.push_back(std::string(area) + middle + tail);
      }
    }
  }
  std::string records;
  const auto add = [&](std::size_t i, const std::string& id) {
    const std::string tag = i % 3 == 0   ? "STL-00000001"
                            : i % 3 == 1 ? "PNT-00000002"
                                         : "ST  00000003";
    records += "G     " + id + " " + description + tag + "      " + (i % 2 == 0 ? "  " : "B ") +
               "0108  01MAR24 15JUN24 000100 000000 0042        CONTRACTOR " +
               std::to_string(i % 7) + " LTD    UNIT " + std::to_string(i % 5) + " PLOT AREA\n";
    records += "N     " + id + "  M   0185044" + std::to_string(i % 10) + "  L   0115615" +
               std::to_string(i % 3) + "\n";
    static constexpr const char* kLags[] = {"00000", "00001", "00015", "00099", "12345", "99999"};
    records += "H     " + id + " 469999953858  " + kLags[i % 6] + " 479999962348 S" +
               kLags[(i + 1) % 6] + " 909999900096 F" + kLags[(i + 2) % 6] + "\n";
  };
  for (std::size_t i = 0; i < identifiers.size(); ++i) add(i, identifiers[i]);
  for (std::size_t i = identifiers.size(); i > 0; --i) add(i, identifiers[i - 1]);
  ExpectSame("B      15JAN24 01JUN24 DIFFERENTIAL\n" + records, "one project");
}

// A Quorl project of many output blocks whose list values are collected
// behind the records: more distinct user tags than a list keeps, records
// for the general handler here and there, and a line longer than a record
// piece, after which the lists are complete and only looked up. The
// one-pass records with their helper threads give what the general
// handlers give on one thread.
TEST_F(Differential, QuorlListsCollectedBehindTheRecords) {
  std::string text = "B      15JAN24 01JUN24 BEHIND\n";
  char line[256];
  for (int i = 0; i < 110000; ++i) {
    const int id = 5300000 + i;
    // Durations with a letter go to the general handler.
    const char* duration = i % 9973 == 17 ? "01A8" : "0108";
    std::snprintf(line, sizeof line,
                  "G     %012d PAINT FOUNDATIONS %05d          PNT-%08d        %s  01MAR24 "
                  "15JUN24 000100 000000 0042        CONTRACTOR %02d LTD   UNIT %02d PLOT AREA",
                  id, i, i, duration, i % 31, i % 97);
    text += line;
    if (i == 104000) text += std::string(40, 'X');
    text += '\n';
    if (i % 5 == 0) {
      std::snprintf(line, sizeof line, "H     %012d %012d  00015\n", id, id + 1);
      text += line;
    }
  }
  const Outcome behind = Convert(kModeQuorl, 0, text, true, true);
  const Outcome general = Convert(kModeQuorl, 0, text, false, false);
  EXPECT_EQ(behind.result, 1);
  for (std::size_t i = 0; i < behind.files.size(); ++i) {
    EXPECT_TRUE(behind.files[i] == general.files[i]) << kNetworkFiles[i];
  }
  EXPECT_EQ(behind.messages, general.messages);
  EXPECT_EQ(behind.events, general.events);
}

// The loop ends at the first failure. To repeat project i, keep the seed and run at least i + 1
// projects, since it depends on the draws made for the earlier ones.
TEST_F(Differential, GeneratedAndMutatedProjects) {
  int projects = 200;
  if (const char* text = std::getenv("ZEB_DIFFERENTIAL_PROJECTS")) projects = std::atoi(text);
  unsigned seed = 20241223;
  if (const char* text = std::getenv("ZEB_DIFFERENTIAL_SEED")) seed = std::atoi(text);
  ProjectGenerator generator(seed);
  for (int i = 0; i < projects && !HasFailure(); ++i) {
    ExpectSame(generator.Project(), "project " + std::to_string(i));
  }
}

}  // namespace
}  // namespace zeb
