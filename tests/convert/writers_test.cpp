// The writers of Relationship.Tmp, Retl.Tmp, Cost.Tmp and Curve.Tmp, the
// relationship record and procurement resource rules behind them, and the
// text writer under them all.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/background_writes.h"
#include "convert/costs.h"
#include "convert/durations.h"
#include "convert/engineering_accounts.h"
#include "convert/relationships.h"
#include "convert/resource_assignments.h"
#include "convert/resource_dictionary.h"
#include "convert/textio.h"
#include "platform/platform.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

using testing::ReadBytes;
using testing::TempDirectory;

// A network file in a temporary folder; Bytes() closes it and returns what
// it holds.
class OutputFile {
 public:
  // `path_` is built from `folder_`, so `folder_` has to stay declared above it: members are
  // initialised in declaration order, whatever the initialiser list says. The file is opened in
  // the body, once the path is complete.
  OutputFile() : path_(folder_.Path("out.tmp")) { EXPECT_TRUE(writer_.Create(path_)); }
  TextWriter& writer() { return writer_; }
  // Closing comes first because text still in the writer's buffer would be absent from the file
  // when it is read back. A failed close is reported as a test failure, and the bytes on disk are
  // returned all the same.
  std::string Bytes() {
    EXPECT_TRUE(writer_.Close());
    return ReadBytes(path_);
  }

 private:
  // Destroyed last of the three members, so the folder is removed only after the writer in it has
  // gone.
  TempDirectory folder_;
  std::string path_;
  TextWriter writer_;
};

// ---------------------------------------------------------------------------
// Text writer

TEST(TextWriterTest, FixedLinesAndOtherWritesKeepTheirOrderAcrossTheBuffer) {
  // Lines of 1 to 200 characters, well past one 64 KiB buffer, between
  // writes that convert line feeds; one line longer than the buffer.
  OutputFile out;
  // Built in step with the writes below, so it holds the exact bytes, in order, that the file must
  // end up with.
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string line(1 + i % 200, static_cast<char>('A' + i % 26));
    if (i % 3 == 0) {
      // `Write` turns the line feed into a carriage return and line feed and adds no line end of
      // its own, so the next fixed line follows directly after the "y".
      out.writer().Write("x\ny");
      expected += "x\r\ny";
    }
    out.writer().WriteFixedLine(line);
    expected += line + "\r\n";
  }
  // 70,000 characters exceed 65,536, so this line cannot fit in one buffer even when that buffer
  // is empty.
  const std::string longLine(70000, 'L');
  out.writer().WriteFixedLine(longLine);
  expected += longLine + "\r\n";
  // An empty line is still a line: its two line end characters must appear.
  out.writer().WriteFixedLine("");
  expected += "\r\n";
  EXPECT_EQ(out.Bytes(), expected);
}

// Lines reserved in place and finished a while later, as the Quorl code
// fields are: a writer that holds a full buffer back keeps every late
// change, with its writes on this thread or on a helper thread.
TEST(TextWriterTest, HeldBuffersKeepChangesMadeAfterTheyFilled) {
  // The same bytes are expected both ways; only the second round hands the writer a
  // `BackgroundWrites`.
  for (const bool behind : {false, true}) {
    TempDirectory folder;
    const std::string path = folder.Path("held.tmp");
    // Declared ahead of the writer that is given its address, so it is destroyed after the writer.
    BackgroundWrites background;
    TextWriter writer;
    ASSERT_TRUE(writer.Create(path, behind ? &background : nullptr));
    // Called before the first `Reserve`, because the pointers kept in `lines` are written through
    // long after the buffer they point into has filled.
    writer.HoldFullBuffers();
    // Lines of 100 bytes, each finished 500 lines later: less than a
    // buffer later (64 KiB or 1 MiB) but past its end many times.
    constexpr int kLines = 40000;
    // 500 lines of 100 bytes put the change 50,000 bytes behind the newest line, less than the
    // 65,536 of the smaller buffer. The 4,000,000 bytes in total pass the end of a 64 KiB buffer
    // 61 times and that of a 1 MiB buffer 3 times.
    constexpr int kLate = 500;
    std::vector<char*> lines;
    std::string expected;
    // The extra 500 rounds reserve nothing; they finish the last 500 lines, 39500 to 39999, so
    // that no line is left unfinished at the close.
    for (int i = 0; i < kLines + kLate; ++i) {
      if (i < kLines) {
        char* line = writer.Reserve(100);
        ASSERT_NE(line, nullptr);
        // Question marks never occur in the expected text, so a line that went to the file before
        // its late change shows up in the comparison.
        std::memset(line, '?', 98);
        std::memcpy(line + 98, "\r\n", 2);
        writer.Commit(100);
        lines.push_back(line);
      }
      if (i >= kLate) {
        const int late = i - kLate;
        const std::string text = std::to_string(late);
        std::memset(lines[late], '.', 98);
        std::memcpy(lines[late], text.data(), text.size());
        expected += text + std::string(98 - text.size(), '.') + "\r\n";
      }
    }
    // The close has to follow the last late change, and it must succeed before the file is worth
    // comparing.
    ASSERT_TRUE(writer.Close());
    // Compared with `==` inside `EXPECT_TRUE`, so that a mismatch prints the short label and not
    // two texts of four million bytes.
    EXPECT_TRUE(ReadBytes(path) == expected) << (behind ? "helper thread" : "this thread");
  }
}

// Removals wait for the first write, but none is left behind: a drain, or
// the end of the object, removes what no write came after, and a write lets
// them go at once.
TEST(BackgroundWritesTest, QueuedRemovalsAreDoneByTheFirstWriteADrainOrTheEnd) {
  // The three ways a queued removal can come to be done: a write followed by a drain, a drain
  // alone, or nothing but the destruction of the object.
  enum class Then { kWriteAndDrain, kDrain, kEnd };
  for (const Then then : {Then::kWriteAndDrain, Then::kDrain, Then::kEnd}) {
    TempDirectory folder;
    const std::string old = folder.WriteFile("Activity.Tmp.old", std::string(200000, 'x'));
    {
      // The inner block sets the life of this object. In the `kEnd` round its destructor at the
      // closing brace is the only thing left that can remove the file.
      BackgroundWrites background;
      background.Remove(old);
      if (then == Then::kWriteAndDrain) {
        // Local to this branch, so the writer is closed and gone before the drain below and before
        // the object it writes through.
        TextWriter writer;
        ASSERT_TRUE(writer.Create(folder.Path("Activity.Tmp"), &background));
        writer.WriteFixedLine("LINE");
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(ReadBytes(folder.Path("Activity.Tmp")), "LINE\r\n");
      }
      if (then != Then::kEnd) {
        // The file is checked only after the drain has returned; before that the removal may still
        // be waiting. The `kEnd` round skips both, since nothing is promised until the object has
        // gone.
        background.Drain();
        EXPECT_FALSE(std::filesystem::exists(old)) << static_cast<int>(then);
      }
    }
    EXPECT_FALSE(std::filesystem::exists(old)) << static_cast<int>(then);
  }
}

// A writer that was never created takes a line without effect: it does not count as a failure, and
// closing it reports success. Callers can therefore pass a closed writer through without testing
// for it first.
TEST(TextWriterTest, ClosedWriterWritesNothing) {
  TextWriter closed;
  closed.WriteFixedLine("LINE");
  EXPECT_FALSE(closed.failed());
  EXPECT_TRUE(closed.Close());
}

// ---------------------------------------------------------------------------
// Text reader

// The pieces a file's bytes are read as, with a piece limit of 5.
TEST(LineReaderTest, PiecesAsATextStreamGivesThem) {
  // The limit counts characters after conversion, so a carriage return and line feed together take
  // one place: "ABCD\r\nE" gives "ABCD\n", exactly five. In "ABCDE\r\n" the five letters use up
  // the piece and the line end becomes a piece of its own. A carriage return not directly before a
  // line feed turns into a blank, which is why "AB\r\r\n" gives "AB \n".
  struct Case {
    const char* label;
    // A `std::string` rather than a C string, because the case with a NUL byte passes its length,
    // 4, explicitly; a plain literal would end at the NUL.
    std::string bytes;
    std::vector<std::string> pieces;
  } cases[] = {
      {"line feeds", "AB\nCD\n", {"AB\n", "CD\n"}},
      {"carriage return and line feed", "AB\r\nCD", {"AB\n", "CD"}},
      {"lone carriage return reads as a blank", "A\rB\rC\n", {"A B C", "\n"}},
      {"carriage returns before a line end", "AB\r\r\n", {"AB \n"}},
      {"carriage return at the end", "AB\r", {"AB "}},
      {"long line cut at the limit", "ABCDEFGH\n", {"ABCDE", "FGH\n"}},
      {"line end just past the limit", "ABCDE\r\n", {"ABCDE", "\n"}},
      {"line end at the limit", "ABCD\r\nE", {"ABCD\n", "E"}},
      {"NUL bytes kept", std::string("A\0B\n", 4), {std::string("A\0B\n", 4)}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    TempDirectory folder;
    LineReader reader;
    ASSERT_TRUE(reader.Open(folder.WriteFile("in.txt", c.bytes))) << c.label;
    std::vector<std::string> pieces;
    // A view owns no characters, so the loop copies each piece into a string before asking for the
    // next one.
    std::string_view piece;
    while (reader.ReadPiece(5, &piece)) pieces.emplace_back(piece);
    EXPECT_EQ(pieces, c.pieces) << c.label;
  }
}

// ---------------------------------------------------------------------------
// Relationships

// One link of an H record: linked identifier (12 columns), type letter and
// lag (5 columns).
struct Link {
  // An empty identifier makes the link blank. A blank link gives no line, yet its lag columns
  // still take part in reading the lags of the links after it.
  std::string linked;
  // As the cases below show, 'S' gives SS, 'F' gives FF, and 'A', 'B' or a blank give FS. Other
  // letters, a small 's' among them, leave the type column blank.
  char type;
  // Tenths of a day: "00015" is 1.5 days. The output is in hours at 8 to the day, in four columns.
  std::string lag;
};

// An H record for `identifier` with up to three links, cut after `length`
// characters when given.
std::string HRecord(const std::string& identifier, const Link& l1, const Link& l2 = {"", ' ', ""},
                    const Link& l3 = {"", ' ', ""}) {
  // Six columns of record type and filler, then the identifier from column 6; the resize puts the
  // first link at column 19 whatever the identifier's length.
  std::string record = "H     " + identifier;
  record.resize(19, ' ');
  for (const Link* link : {&l1, &l2, &l3}) {
    std::string part = link->linked;
    // The thirteenth column is a filler between the identifier and the type letter. The type of
    // the first link therefore stands in column 32 of the record (19 + 13) and its lag in columns
    // 33 to 37.
    part.resize(13, ' ');
    part += link->type;
    part += link->lag;
    // Brings the part to the fixed 20 columns, so the links start at columns 19, 39 and 59 even
    // when a lag is short or empty.
    part.resize(20, ' ');
    record += part;
  }
  while (!record.empty() && record.back() == ' ') record.pop_back();
  // With its trailing blanks gone the record ends at its last filled column, so links left at
  // their defaults are not blank columns but lie beyond the end of the text.
  return record;
}

// Takes the record through both halves, reading into `values` and writing its three links, so a
// case checks the column reading and the line layout together. An empty result means that no link
// gave a line.
std::string RelationshipBytes(const std::string& record, bool wholeDays) {
  RelationshipValues values;
  ReadRelationshipRecord(record, wholeDays, &values);
  OutputFile out;
  WriteRelationships(values.identifier, values.Link(0), values.Link(1), values.Link(2),
                     out.writer());
  return out.Bytes();
}

// Lags are read in link order and the first blank one ends them: later links keep their line and
// type but get an empty lag. That is why A400 has no lag after an entirely blank link 2, but has
// 16 once the blank link carries "00010".
TEST(RelationshipsTest, RecordsToLines) {
  struct Case {
    const char* what;
    std::string record;
    // True rounds a part of a day up to a full day before converting: "00015" gives 2 days, 16
    // hours, against 12 when false. It shows at the width limit too: "99999" becomes 10,000 days
    // or 80,000 hours, of which the last four digits, 0000, are kept; when false it is 79,999
    // hours and gives 9999.
    bool wholeDays;
    std::string lines;
  } cases[] = {
      {"two days as whole days", HRecord("A100", {"A200", 'S', "00020"}), true,
       "A100        |A200        |SS|  16\r\n"},
      {"1.5 days as whole days", HRecord("A100", {"A200", ' ', "00015"}), true,
       "A100        |A200        |FS|  16\r\n"},
      {"1.5 days rounded", HRecord("A100", {"A200", ' ', "00015"}), false,
       "A100        |A200        |FS|  12\r\n"},
      {"types and lags of three links",
       HRecord("000100001010", {"000100001020", 'A', "00010"}, {"000100001030", 'F', "00005"},
               {"000100001040", 'B', "-0020"}),
       true,
       "000100001010|000100001020|FS|   8\r\n"
       "000100001010|000100001030|FF|   8\r\n"
       "000100001010|000100001040|FS|  -8\r\n"},
      {"link 2 blank, so is its lag",
       HRecord("A100", {"A200", 'S', "00010"}, {"", ' ', ""}, {"A400", 'F', "00020"}), false,
       "A100        |A200        |SS|   8\r\n"
       "A100        |A400        |FF|    \r\n"},
      {"link 2 blank with a lag",
       HRecord("A100", {"A200", 'S', "00010"}, {"", ' ', "00010"}, {"A400", 'F', "00020"}), false,
       "A100        |A200        |SS|   8\r\n"
       "A100        |A400        |FF|  16\r\n"},
      {"link 1 blank", HRecord("A100", {"", 'S', "00010"}, {"A300", 'S', "00010"}), true,
       "A100        |A300        |SS|   8\r\n"},
      {"first lag blank ends the lags",
       HRecord("A100", {"A200", 'S', "     "}, {"A300", 'F', "00020"}), true,
       "A100        |A200        |SS|    \r\n"
       "A100        |A300        |FF|    \r\n"},
      {"second lag blank ends the lags",
       HRecord("A100", {"A200", 'S', "00010"}, {"A300", 'F', ""}, {"A400", 'F', "00020"}), true,
       "A100        |A200        |SS|   8\r\n"
       "A100        |A300        |FF|    \r\n"
       "A100        |A400        |FF|    \r\n"},
      {"unknown type letters", HRecord("A100", {"A200", 'X', "00010"}, {"A300", 's', "00010"}),
       true,
       "A100        |A200        |  |   8\r\n"
       "A100        |A300        |  |   8\r\n"},
      {"lag of five digits loses its first", HRecord("A100", {"A200", 'S', "99999"}), true,
       "A100        |A200        |SS|0000\r\n"},
      {"lag of five digits rounded", HRecord("A100", {"A200", 'S', "99999"}), false,
       "A100        |A200        |SS|9999\r\n"},
      {"junk lag reads as zero days", HRecord("A100", {"A200", 'S', "ABCDE"}), true,
       "A100        |A200        |SS|   0\r\n"},
      {"tab is not a blank", HRecord("A100", {"A200", 'S', "\t0015"}), true,
       "A100        |A200        |SS|  16\r\n"},
      {"short linked identifier", HRecord("A1", {"B2", 'S', "00010"}), true,
       "A1          |B2          |SS|   8\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelationshipBytes(c.record, c.wholeDays), c.lines) << c.what;
  }
}

// Cuts the record at successive columns of the first link. What lies beyond the end must read as
// blank, and a field that is cut must give the characters it has.
TEST(RelationshipsTest, RecordEndsInsideTheFirstLink) {
  // 30 characters: a linked identifier, no type and no lag.
  std::string record = "H     A100";
  // Pads to column 19, where the first linked identifier begins.
  record.resize(19, ' ');
  record += "A200";
  record.resize(29, ' ');
  record += 'X';
  // Guards the column arithmetic: the 'X' must be the eleventh character of the linked identifier,
  // at column 29. One column further on, the case would test something else.
  ASSERT_EQ(record.size(), 30u);
  EXPECT_EQ(RelationshipBytes(record, true), "A100        |A200      X |  |    \r\n");
  // 33 characters: the type, but the lag lies beyond the end.
  record.resize(29);
  // Drops back to a plain "A200" and pads up to column 32, so the 'S' added next lands in the type
  // column and is the record's last character.
  record.resize(32, ' ');
  record += 'S';
  ASSERT_EQ(record.size(), 33u);
  EXPECT_EQ(RelationshipBytes(record, true), "A100        |A200        |SS|    \r\n");
  // 35 characters: two characters of the lag (".2" days rounds up).
  EXPECT_EQ(RelationshipBytes(record + "02", false), "A100        |A200        |SS|   2\r\n");
  // Only the identifier part of a link: cut where the record ends.
  EXPECT_EQ(RelationshipBytes("H     A100         A2", true),
            "A100        |A2          |  |    \r\n");
  // Without any linked identifier there is no line, even though the record has an identifier of
  // its own. The next check goes further and ends the record before the identifier's column.
  EXPECT_EQ(RelationshipBytes("H     A100", true), "");
  EXPECT_EQ(RelationshipBytes("H", true), "");
}

TEST(RelationshipsTest, LongRecordsGiveThreeLinks) {
  std::string record =
      HRecord("A100", {"A200", 'S', "00010"}, {"A300", 'S', "00010"}, {"A400", 'S', "00010"});
  // The three links fill the record up to column 77. The added Z's reach across the column where a
  // fourth link would start, 79, and would look like an identifier there; still only three lines
  // may come out.
  record.resize(179, 'Z');
  EXPECT_EQ(RelationshipBytes(record, true),
            "A100        |A200        |SS|   8\r\n"
            "A100        |A300        |SS|   8\r\n"
            "A100        |A400        |SS|   8\r\n");
}

// Three filled links are passed, so a blank link cannot be the reason that nothing is written. The
// writer must also still be closed afterwards: the call does not open it.
TEST(RelationshipsTest, ClosedFileWritesNothing) {
  TextWriter closed;
  RelationshipLink link{"A200", "SS", "   16"};
  WriteRelationships("A100", link, link, link, closed);
  EXPECT_FALSE(closed.is_open());
}

// ---------------------------------------------------------------------------
// Resource dictionary

std::string Padded(const std::string& text, std::size_t width) {
  std::string line = text;
  line.resize(width, ' ');
  return line;
}

TEST(ResourceDictionaryTest, ProcurementResourcesInOrder) {
  OutputFile out;
  WriteProcurementResources(out.writer());
  // A line has 73 columns: three bars, 8 for the code, 4 for the unit, 40 for the description and
  // 18 blanks at the end. The order of the eight lines is part of what is checked.
  const std::string expected = Padded("|PRCEQUIP| CST|PROCURE EQUIPMENT", 73) + "\r\n" +
                               Padded("|PRCPIPE | CST|PROCURE PIPING", 73) + "\r\n" +
                               Padded("|PRCCIVIL| CST|PROCURE CIVIL & SD", 73) + "\r\n" +
                               Padded("|PRCSTEEL| CST|PROCURE STEEL", 73) + "\r\n" +
                               Padded("|PRCINST | CST|PROCURE INSTRUMENTATION", 73) + "\r\n" +
                               Padded("|PRCELEC | CST|PROCURE ELECTRICAL", 73) + "\r\n" +
                               Padded("|PRCINSL | CST|PROCURE INSULATION", 73) + "\r\n" +
                               Padded("|PRCPAINT| CST|PROCURE PAINT", 73) + "\r\n";
  EXPECT_EQ(out.Bytes(), expected);
}

// Code, unit and description are cut at 8, 4 and 40 characters and padded when shorter, so the
// bars stay in their columns. A line feed inside a value ends it, as in "A\nB", which gives "A";
// otherwise one item would break into two lines.
TEST(ResourceDictionaryTest, ItemsAreCutToTheirColumns) {
  struct Case {
    std::string code, unit, description;
    // Written without its line end, which the comparison adds.
    std::string line;
  } cases[] = {
      {"AB", "MD", "TWENTY-ONE CHARACTERS",
       "|AB      |MD  |TWENTY-ONE CHARACTERS" + std::string(37, ' ')},
      {"LONGCODE99", "UNITS", std::string(50, 'D'),
       "|LONGCODE|UNIT|" + std::string(40, 'D') + std::string(18, ' ')},
      {"A\nB", "MD", "FIRST\nSECOND", Padded("|A       |MD  |FIRST", 73)},
      {"", "", "", Padded("|        |    |", 73)},
  };
  for (const Case& c : cases) {
    OutputFile out;
    WriteResourceItem(c.code, c.unit, c.description, out.writer());
    EXPECT_EQ(out.Bytes(), c.line + "\r\n") << c.code;
  }
}

// ---------------------------------------------------------------------------
// Costs

// A 12-character identifier from its first six characters, character 6 and
// its five-character tail.
std::string Identifier(const std::string& head, char six, const std::string& tail) {
  // The pieces land at columns 0 to 5, 6, and 7 to 11, so ("000100", '5', "15000") gives
  // "000100515000".
  return head + six + tail;
}

// The tail's number chooses the rule. "15000" is above 100, so its first character, '1', gives
// PRCCIVIL and the '5' in column 6 plays no part. "00100" is not above 100, so column 6 decides.
// "00101" is above it, but its first character '0' has no row, so nothing is mapped.
TEST(MapProcurementResourceTest, ByTailAndAccountDigit) {
  struct Case {
    std::string identifier;
    const char* resource;
    // 0 when a resource was found, 1 when none applies.
    int result;
  } cases[] = {
      // Tails above 100: their first digit picks the row.
      {Identifier("000100", '5', "15000"), "PRCCIVIL", 0},
      {Identifier("000100", '5', "25000"), "PRCEQUIP", 0},
      {Identifier("000100", '5', "30001"), "PRCPIPE", 0},
      {Identifier("000100", '5', "40001"), "PRCCIVIL", 0},
      {Identifier("000100", '1', "50001"), "PRCSTEEL", 0},
      {Identifier("000100", '1', "60001"), "PRCINST", 0},
      {Identifier("000100", '1', "70001"), "PRCELEC", 0},
      {Identifier("000100", '1', "80001"), "PRCINSL", 0},
      {Identifier("000100", '1', "90001"), "PRCPAINT", 0},
      {Identifier("000100", '5', "  150"), "JUNK", 1},
      {Identifier("000100", '5', "01500"), "JUNK", 1},
      {Identifier("000100", '5', "00101"), "JUNK", 1},
      // Tails of 100 or less: character 6 decides.
      {Identifier("000100", '5', "050  "), "PRCSTEEL", 0},
      {Identifier("000100", '1', "050  "), "PRCEQUIP", 0},
      {Identifier("000100", 'A', "050  "), "JUNK", 1},
      {Identifier("000100", '0', "00100"), "PRCEQUIP", 0},
      {Identifier("000100", '2', "00000"), "PRCEQUIP", 0},
      {Identifier("000100", '3', "     "), "PRCPIPE", 0},
      {Identifier("000100", '4', "ABCDE"), "PRCCIVIL", 0},
      {Identifier("000100", '6', "-0500"), "PRCINST", 0},
      // A sign is not a digit: the tail reads as 0.
      {Identifier("000100", '5', "+0500"), "PRCSTEEL", 0},
      {Identifier("000100", '9', "00007"), "PRCPAINT", 0},
      {Identifier("000100", ' ', "00007"), "JUNK", 1},
      // Identifiers shorter than twelve characters.
      {"0001005", "PRCSTEEL", 0},
      {"000100", "JUNK", 1},
      {"", "JUNK", 1},
  };
  for (const Case& c : cases) {
    CActivityCost cost;
    // Eight characters and the terminating NUL, the longest code there is. The preset text shows
    // that a failed lookup leaves the buffer as it was; a caller has to put its own default there
    // first.
    char resource[9] = "JUNK";
    EXPECT_EQ(cost.MapProcurementResource(c.identifier, resource), c.result) << c.identifier;
    EXPECT_STREQ(resource, c.resource) << '"' << c.identifier << '"';
  }
}

// An N record: identifier, first cost type and amount, labour type and
// amount, in their columns.
std::string NRecord(const std::string& identifier, char firstType, const std::string& first,
                    char labourType, const std::string& labour) {
  // Puts the first type at column 20 and its amount at 24, the labour type at 34 and its amount at
  // 38. The resizes keep the later fields in place when the identifier or the first amount is
  // short.
  std::string record = "N     " + identifier;
  record.resize(20, ' ');
  record += firstType;
  record += "   ";
  record += first;
  record.resize(34, ' ');
  record += labourType;
  record += "   ";
  record += labour;
  while (!record.empty() && record.back() == ' ') record.pop_back();
  // As with the H records, trailing blanks go, so an empty labour amount means a record that ends
  // early and not one with blank columns.
  return record;
}

// Each test gets a new fixture object, and with it an empty data folder and no recorded messages.
// Within one test both carry over from one `CostBytes` call to the next.
class CostLinesTest : public ::testing::Test {
 protected:
  // Cost.Tmp lines of one record, with the engineering account file of
  // `accounts` (none when empty).
  std::string CostBytes(const std::string& record, const std::string& accountsFile = "") {
    // The file must be in place before the accounts are used. An empty argument writes nothing but
    // does not remove a file that an earlier call of the same test left there.
    if (!accountsFile.empty()) data_.WriteFile("ENGACCTS.STD", accountsFile);
    EngineeringAccounts accounts(data_.path());
    OutputFile out;
    CActivityCost cost;
    // A result of 0 means the record was handled, not that lines were written: the cases with
    // empty output return it as well.
    EXPECT_EQ(cost.WriteCostLines(accounts, record, out.writer()), 0);
    return out.Bytes();
  }
  TempDirectory data_;
  platform::MessageRecorder messages_;
};

// An amount gives a line only when its leading number is above zero: "+150" and "12AB" do, "-150"
// and "0" do not. The text itself is copied unchanged into eight columns. The last column is the
// curve code, which the labour line takes over from the first line; it is blank when there is no
// first line.
TEST_F(CostLinesTest, AmountsToLines) {
  struct Case {
    const char* what;
    std::string record;
    std::string lines;
  } cases[] = {
      {"both amounts", NRecord("000100500050", 'M', "  150000", 'L', "   20000"),
       "000100500050|PRCSTEEL|M|  150000|C\r\n"
       "000100500050|PRCSTEEL|L|   20000|C\r\n"},
      {"only labour", NRecord("000100500050", 'M', "       0", 'L', "   20000"),
       "000100500050|PRCSTEEL|L|   20000| \r\n"},
      {"only the first", NRecord("000100115000", 'M', "1", ' ', ""),
       "000100115000|PRCCIVIL|M|1       |C\r\n"},
      {"both zero or blank", NRecord("000100500050", 'M', "       0", 'L', "        "), ""},
      {"signs and junk", NRecord("000100500050", 'M', "+150", 'L', "12AB"),
       "000100500050|PRCSTEEL|M|+150    |C\r\n"
       "000100500050|PRCSTEEL|L|12AB    |C\r\n"},
      {"negative amounts", NRecord("000100500050", 'M', "-150", 'L', "-1"), ""},
      {"no resource applies", NRecord("000100A00050", 'M', "10", 'L', "10"),
       "000100A00050|JUNK    |M|10      |C\r\n"
       "000100A00050|JUNK    |L|10      |C\r\n"},
      {"short identifier", "N     00010", ""},
      {"short identifier with amount", NRecord("0001", 'M', "100", ' ', ""),
       "0001        |JUNK    |M|100     |C\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CostBytes(c.record), c.lines) << c.what;
  }
  // No account file exists in this test, yet no message appears: the identifiers used here begin
  // with "0001", and their lines do not need it.
  EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(CostLinesTest, RecordEndingBeforeTheLabourAmountWritesOnlyTheFirstLine) {
  // The labour columns start at 38; this record ends at column 37.
  std::string record = NRecord("000100500050", 'M', "     500", 'L', "");
  // The record is 35 characters long before this, ending with the labour type. Three nines fill
  // columns 35 to 37, so a reader that started the amount too early would find a number and write
  // a second line.
  record.resize(38, '9');
  EXPECT_EQ(CostBytes(record), "000100500050|PRCSTEEL|M|     500|C\r\n");
}

TEST_F(CostLinesTest, LabourAboveTheLimitIsReportedAndWritten) {
  // 21000000 itself is still within the limit, so the first message comes with 21000001. Either
  // way the amount is written in full.
  EXPECT_EQ(CostBytes(NRecord("000100500050", 'M', "0", 'L', "21000000")),
            "000100500050|PRCSTEEL|L|21000000| \r\n");
  EXPECT_TRUE(messages_.messages().empty());
  EXPECT_EQ(CostBytes(NRecord("000100500050", 'M', "0", 'L', "21000001")),
            "000100500050|PRCSTEEL|L|21000001| \r\n");
  // An assertion that ends the test, since the next line would otherwise index an empty list.
  ASSERT_EQ(messages_.messages().size(), 1u);
  const platform::ShownMessage& shown = messages_.messages()[0];
  EXPECT_EQ(shown.text, "Amount (labor) 21000001 > 21000000 in RESR Card");
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.icon, platform::MessageIcon::kError);
  EXPECT_EQ(shown.owner, platform::MessageOwner::kNone);
}

// The key is the first ten characters of the identifier: "000200150010" finds "0002001500". Of the
// three account lines only the first reaches column 60 and has a code there, 'S'.
TEST_F(CostLinesTest, EngineeringAccountsGiveTheCurveOfFirstLines) {
  // Account lines: key in columns 3-12, curve code in column 60.
  const std::string accounts = Padded("   0002001500", 60) + "S" + Padded("", 9) + "0040\n" +
                               Padded("   0002001600", 60) + "\n" + "   0002001700\n";
  // The labour line repeats the 'S' found for the first line.
  EXPECT_EQ(CostBytes(NRecord("000200150010", 'M', "100", 'L', "200"), accounts),
            "000200150010|PRCSTEEL|M|100     |S\r\n"
            "000200150010|PRCSTEEL|L|200     |S\r\n");
  EXPECT_TRUE(messages_.messages().empty());
  // A line that ends before column 60, or one cut before it, gives the
  // default code.
  EXPECT_EQ(CostBytes(NRecord("000200160010", 'M', "100", ' ', ""), accounts),
            "000200160010|PRCINST |M|100     |C\r\n");
  EXPECT_EQ(CostBytes(NRecord("000200170010", 'M', "100", ' ', ""), accounts),
            "000200170010|PRCELEC |M|100     |C\r\n");
  EXPECT_TRUE(messages_.messages().empty());
  // An activity missing from the file: the message, and the default code.
  EXPECT_EQ(CostBytes(NRecord("000200180010", 'M', "100", ' ', ""), accounts),
            "000200180010|PRCINSL |M|100     |C\r\n");
  // Exactly one message: the two lookups before this one found their account lines, and a missing
  // code alone is not reported.
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text,
            "Activity ID 000200180010 not found in file " + data_.Path("ENGACCTS.STD") + ".");
  // Only the first line looks the account up.
  messages_.Clear();
  // The same unknown activity, now without a first amount: no lookup, therefore no message, and a
  // blank curve code in place of the default.
  EXPECT_EQ(CostBytes(NRecord("000200180010", 'M', "0", 'L', "100"), accounts),
            "000200180010|PRCINSL |L|100     | \r\n");
  EXPECT_TRUE(messages_.messages().empty());
}

// Differs from a missing activity only in the message, which names the file that could not be
// opened. The line is written with the default code in both cases.
TEST_F(CostLinesTest, MissingAccountFileGivesTheDefaultCurve) {
  EXPECT_EQ(CostBytes(NRecord("000200150010", 'M', "100", ' ', "")),
            "000200150010|PRCSTEEL|M|100     |C\r\n");
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text,
            "Could not open file " + data_.Path("ENGACCTS.STD") + " for reading.");
}

TEST(CostFileTest, ClosedFileWritesNothing) {
  TempDirectory data;
  EngineeringAccounts accounts(data.path());
  TextWriter closed;
  CActivityCost cost;
  // -1 sets a writer that is not open apart from a record without amounts, which returns 0. The
  // record has two valid amounts, so lines would have been due.
  EXPECT_EQ(cost.WriteCostLines(accounts, NRecord("000100500050", 'M', "1", 'L', "1"), closed), -1);
}

// ---------------------------------------------------------------------------
// Curve definitions

TEST(CurveDefinitionsTest, CopiesCurvLinesEachFollowedByANewline) {
  // Only lines with "CURV" in capitals at their very start are copied, so the small, the indented
  // and the COTL lines drop out. A copied line keeps its own line feed and gets another, hence the
  // empty lines; the last one has no line feed in the file and so gets just the added one.
  TempDirectory data;
  const std::string path = data.WriteFile("ZOCODES2.STD",
                                          "HEAD LINE\r\n"
                                          "CURV A  FRONT LOADED\r\n"
                                          "COTL 1 other\n"
                                          "CURV B  BELL\n"
                                          "curv c  lower case\n"
                                          " CURV D indented\n"
                                          "CURV C  BACK LOADED");
  OutputFile out;
  CCurveType curves;
  EXPECT_EQ(curves.CopyCurveDefinitions(path, &out.writer()), 1);
  EXPECT_EQ(out.Bytes(),
            "CURV A  FRONT LOADED\r\n\r\n"
            "CURV B  BELL\r\n\r\n"
            "CURV C  BACK LOADED\r\n");
}

// The prefix test applies to each piece, not to each line. The first line is cut after 111
// characters and its rest is copied only because it happens to start with "CURV" too; "rest of it"
// is dropped.
TEST(CurveDefinitionsTest, LongLinesAreReadIn111CharacterPieces) {
  TempDirectory data;
  const std::string head = "CURV L" + std::string(105, 'x');
  // The head has to fill a piece exactly, 6 + 105 characters, so that the text after it begins the
  // next piece.
  ASSERT_EQ(head.size(), 111u);
  const std::string path =
      data.WriteFile("ZOCODES2.STD", head + "CURV tail\n" + head + "rest of it\nCUR\n" +
                                         std::string("CURV\0after nul\n", 15));
  OutputFile out;
  CCurveType curves;
  EXPECT_EQ(curves.CopyCurveDefinitions(path, &out.writer()), 1);
  // In the last line the text ends at the NUL. Its own line feed stands behind the NUL and is lost
  // with it, so a single line end follows "CURV".
  EXPECT_EQ(out.Bytes(), head + "\r\n" + "CURV tail\r\n\r\n" + head + "\r\n" + "CURV\r\n");
}

// Neither a null writer nor a closed one makes the call fail: the result tells whether the
// definitions file could be opened, not whether anything was copied.
TEST(CurveDefinitionsTest, WithoutACurveFileTheFileIsStillRead) {
  TempDirectory data;
  const std::string path = data.WriteFile("ZOCODES2.STD", "CURV A\n");
  CCurveType curves;
  EXPECT_EQ(curves.CopyCurveDefinitions(path, nullptr), 1);
  TextWriter closed;
  EXPECT_EQ(curves.CopyCurveDefinitions(path, &closed), 1);
}

TEST(CurveDefinitionsTest, MissingFileShowsItsPath) {
  TempDirectory data;
  const std::string path = data.Path("ZOCODES2.STD");
  // Set up before the call, so that the message it shows is recorded.
  platform::MessageRecorder messages;
  CCurveType curves;
  OutputFile out;
  EXPECT_EQ(curves.CopyCurveDefinitions(path, &out.writer()), 0);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Could not open file " + path + " for reading");
  // This message is shown without a caption, unlike the labour limit message, which has "Error".
  EXPECT_FALSE(messages.messages()[0].caption.has_value());
  EXPECT_EQ(messages.messages()[0].icon, platform::MessageIcon::kError);
  EXPECT_EQ(messages.messages()[0].owner, platform::MessageOwner::kNone);
  EXPECT_EQ(out.Bytes(), "");
}

}  // namespace
}  // namespace zeb
