/*
 * Writes a complete synthetic project to disk: the interface file, the dictionary, curve, account
 * and schedule detail files, and the project file that points to them. GenerateProject builds one
 * Generator and hands its Write methods to WriteFile, which runs each over an OutFile that counts
 * lines and bytes. Records are laid out by column in a Line and written trimmed. Except in a
 * realistic network, which is built once up front, no activity is stored: its fields are
 * recomputed from seed and index whenever a record needs them, so the same shape gives the same
 * files.
 */
#include "bench/generate_project.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>

#include "bench/realistic_network.h"

namespace zeb::bench {
namespace {

// ---------------------------------------------------------------------------
// Deterministic values: every activity's fields are a pure function of the
// seed and its index, so relationship records can name earlier activities
// without keeping them.

std::uint64_t Mix(std::uint64_t seed, std::uint64_t index, std::uint64_t salt) {
  // The multiply and shift steps are the SplitMix64 finalizer; unsigned overflow wraps by
  // definition, so results match on every platform. The salt separates the streams: 1 identifiers,
  // 2 activity fields, 3 link counts, 4 assignment counts, 5 costs, 6 accounts, 10 and up single
  // links, 20 and up single assignments. A new use needs a salt of its own, or its values will
  // follow those of another field.
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + index * 0xBF58476D1CE4E5B9ull + salt;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr const char* kTagPrefixes[] = {"PIP", "CIV", "STL", "ELE", "INS", "PNT", "EQP", "INL",
                                        "FND", "BLD", "RDS", "SWR", "TNK", "STR", "HVC", "FIR",
                                        "TEL", "CTL", "MCH", "ROT", "VES", "EXC", "HEA", "COL",
                                        "PMP", "CMP", "TRB", "GEN", "XFM", "SUB"};
constexpr std::size_t kTagPrefixCount = sizeof kTagPrefixes / sizeof kTagPrefixes[0];

// ActivityRecord picks from these two lists with the literal counts 14 and 12, so a change of
// length must be made there too.
constexpr const char* kVerbs[] = {"INSTALL",  "ERECT",   "FABRICATE",  "TEST",   "PAINT",
                                  "INSULATE", "WELD",    "PROCURE",    "DESIGN", "EXCAVATE",
                                  "POUR",     "CONNECT", "COMMISSION", "INSPECT"};
constexpr const char* kObjects[] = {"PIPING", "STEELWORK", "FOUNDATIONS", "CABLE TRAYS",
                                    "PUMPS",  "VESSELS",   "INSTRUMENTS", "HEAT EXCHANGERS",
                                    "ROADS",  "SLEEPERS",  "TANKS",       "COMPRESSORS"};

// Indexed by a remainder of 6. C stands twice and is drawn twice as often; all the letters are
// among the curves that WriteCurveDefinitions defines.
constexpr const char* kCurves = "ABCDEC";

constexpr std::uint64_t kContractors = 24;
constexpr std::uint64_t kAreas = 90;

// A fixed line of `width` blanks into which fields are laid.
class Line {
 public:
  // The width may not exceed the 256 characters of text_; the widest record here takes 160.
  explicit Line(std::size_t width) : width_(width) { std::memset(text_, ' ', width); }
  // Lays `value` over the line from `column`, cut at `n` characters.
  void Put(std::size_t column, std::string_view value, std::size_t n) {
    // Columns count from 0. Whatever passes the field's limit or the line's end is dropped
    // silently, so an oversized value cannot run into the next field when its limit is given.
    for (std::size_t i = 0; i < value.size() && i < n && column + i < width_; ++i) {
      text_[column + i] = value[i];
    }
  }
  void Put(std::size_t column, std::string_view value) { Put(column, value, value.size()); }
  void Put(std::size_t column, char c) { Put(column, std::string_view(&c, 1)); }
  // The line cut after its last non-blank character.
  std::string_view Trimmed() const {
    // The result points into this Line, so it has to be written or copied before the Line ends. A
    // line of blanks gives an empty view.
    std::size_t n = width_;
    while (n > 0 && text_[n - 1] == ' ') --n;
    return std::string_view(text_, n);
  }

 private:
  char text_[256];
  std::size_t width_;
};

// A file written through a large stdio buffer; lines end in CR LF as the
// host writes them.
class OutFile {
 public:
  bool Open(const std::string& path, std::string* error) {
    // Binary mode keeps the C library from translating line ends, so that bytes_ agrees with the
    // size of the file.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
      *error = "cannot create " + path + ": " + std::strerror(errno);
      return false;
    }
    // setvbuf has to come before the first write, and the buffer has to outlive the stream. It
    // does: the destructor's body closes the file before the members are destroyed.
    buffer_ = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
    path_ = path;
    return true;
  }
  ~OutFile() {
    // Reached with an open file when Close was not called; Close clears file_, so the file is not
    // closed twice.
    if (file_ != nullptr) std::fclose(file_);
  }
  // Write errors are not looked at here: stdio keeps them in the stream's error flag, which Close
  // reads.
  void WriteLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
    ++lines_;
    bytes_ += text.size() + 2;
  }
  bool Close(std::string* error) {
    // The flag has to be read first, since the stream is gone after fclose.
    bool ok = std::ferror(file_) == 0;
    // fclose stands on the left of && so that it runs even after an earlier error. It also flushes
    // the last buffered block, which can itself fail.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) *error = "cannot write " + path_;
    return ok;
  }
  std::uint64_t lines() const { return lines_; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::string path_;
  std::uint64_t lines_ = 0;
  std::uint64_t bytes_ = 0;
};

// The format must hold one conversion for unsigned long long. Its width is a minimum, so callers
// reduce values by a remainder to keep a field's length; text beyond 31 characters is cut.
std::string Format(const char* format, unsigned long long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The project's generator; one object writes one project.
class Generator {
 public:
  explicit Generator(const ProjectShape& shape) : shape_(shape) {
    if (shape_.network == ProjectNetwork::kRealistic) {
      // The network may hold another number of activities than was asked for. The count is taken
      // from it because the loops below index realistic_.activities up to shape_.activities.
      realistic_ = MakeRealisticNetwork(shape_.activities, shape_.seed);
      shape_.activities = realistic_.activities.size();
    }
  }

  bool Realistic() const { return shape_.network == ProjectNetwork::kRealistic; }

  // Identifier (12 characters) of activity `i`.
  std::string Identifier(std::uint64_t i) const {
    // The realistic network brings its own identifiers whatever the mode; going through here keeps
    // the assignment and cost records in step with the activity records.
    if (Realistic()) return realistic_.activities[i].identifier;
    return shape_.mode == ProjectMode::kRuk ? RukIdentifier(i) : QuorlIdentifier(i);
  }

  // Key (10 characters) of engineering account `k`.
  static std::string AccountKey(std::uint64_t k) { return Format("0002%06llu", k % 1000000); }

  // The letter changes fastest: 0 gives L000, 7 gives X000, 8 gives L001 and 10 gives M001. Codes
  // repeat from 8000 on.
  std::string ResourceCode(std::uint64_t r) const {
    static constexpr char kLetters[] = "LEMCPSWX";
    std::string code(1, kLetters[r % 8]);
    code += Format("%03llu", r / 8 % 1000);
    return code;
  }

  void WriteInterfaceFile(OutFile& out) const;
  void WriteCodeDictionary(OutFile& out) const;
  void WriteCurveDefinitions(OutFile& out) const;
  void WriteAccounts(OutFile& out) const;
  void WriteScheduleDetail(OutFile& out) const;

 private:
  bool Ruk() const { return shape_.mode == ProjectMode::kRuk; }
  // The middle activity, which both identifier schemes give the same fixed identifier.
  std::uint64_t ConstrainedIndex() const { return shape_.activities / 2; }

  // RUK: one activity in ten begins "0002" (an engineering activity whose
  // duration and curve come from the account file), area numbers 01 to 90
  // (a few 91 and 00), account numbers of every derivation kind.
  std::string RukIdentifier(std::uint64_t i) const {
    // Tested first, so that the fixed identifier wins even where the index would make an
    // engineering activity.
    if (i == ConstrainedIndex()) return "000900010701";
    if (i % 10 == 3) {
      // j numbers the engineering activities. They go through the accounts in turn, and the last
      // two digits count the rounds: with 200 accounts, activity 2013 has j = 201 and becomes
      // 0002000001 followed by 01.
      std::uint64_t j = i / 10;
      return AccountKey(j % shape_.accounts) + Format("%02llu", j / shape_.accounts % 100);
    }
    std::uint64_t h = Mix(shape_.seed, i, 1);
    std::string id;
    // Out of 200 values, one gives area 91, one gives 00 and the other 198 spread over 01 to 90.
    switch (h % 200) {
      case 0:
        id = Format("%02llu", 91);
        break;
      case 1:
        id = "00";
        break;
      default:
        id = Format("%02llu", 1 + (h >> 8) % 90);
    }
    // Characters 2 to 6; one activity in a hundred has the area marker 99991.
    if ((h >> 16) % 100 == 0) {
      id += "99991";
    } else {
      // Ten neighbouring activities share this number; area and account digits tell them apart.
      id += Format("%05llu", (i / 10) % 100000);
    }
    // Only engineering activities begin "0002".
    if (id.compare(0, 4, "0002") == 0) id[2] = '1';
    // Characters 7 to 11: accounts 100 to 899, below 100, and 10000 or more.
    std::uint64_t kind = (h >> 24) % 10;
    // Four in ten get an account from 100 to 899, three in ten one below 100, and the remaining
    // three a five-digit one. Each branch adds five characters, completing the twelve.
    if (kind < 4) {
      id += Format("%05llu", 100 + (h >> 32) % 800);
    } else if (kind < 7) {
      id += Format("%05llu", (h >> 32) % 100);
    } else {
      // A first digit of 1 to 9 is what keeps the number at 10000 or more.
      id += static_cast<char>('1' + (h >> 32) % 9);
      id += Format("%04llu", (h >> 40) % 10000);
    }
    return id;
  }

  // Quorl: four activities in five are low-numbered ("000" and seven
  // digits below 9000100), the others high-numbered.
  std::string QuorlIdentifier(std::uint64_t i) const {
    if (i == ConstrainedIndex()) return "000900010701";
    std::uint64_t h = Mix(shape_.seed, i, 1);
    // The factor 7 shares no divisor with 9000000, so the seven digits stay distinct for up to
    // nine million activities. They also stay below the 9000107 of the constrained activity. The
    // last two digits are 00 to 63, as the shift binds before the mask.
    if (h % 5 != 0)
      return "000" + Format("%07llu", i * 7 % 9000000) + Format("%02llu", h >> 8 & 63);
    return "9" + Format("%09llu", (i * 13 + 100000) % 1000000000) + Format("%02llu", h >> 8 & 63);
  }

  // Twelve characters in either mode, the width of the field at column 52. The RUK prefixes are
  // the ones that WriteCodeDictionary lists under type 3.
  std::string UserTag(std::uint64_t i, std::uint64_t h) const {
    if (Ruk()) {
      return std::string(kTagPrefixes[h % kTagPrefixCount]) + "-" + Format("%08llu", i % 100000000);
    }
    // Nearly all distinct: a few repeat the tag of an earlier activity, a
    // few are blank.
    switch (h % 100) {
      case 0:
        return std::string(12, ' ');
      case 1:
        // The first ten activities have no activity ten places back and fall through to a tag of
        // their own.
        if (i >= 10) return Format("U%011llu", i - 10);
        [[fallthrough]];
      default:
        return Format("U%011llu", i);
    }
  }

  std::string Contractor(std::uint64_t h) const {
    std::string name = "CONTRACTOR " + Format("%02llu", h % kContractors) + " LTD";
    // The text has 17 characters; padding fills the field up to column 140, where the area name
    // starts.
    name.resize(20, ' ');
    return name;
  }

  std::string AreaName(std::uint64_t h) const {
    std::string name = "UNIT " + Format("%02llu", h % kAreas) + " PLOT AREA";
    name.resize(20, ' ');
    return name;
  }

  // An activity of the realistic network: its own description, user tag and duration.
  std::string RealisticActivityRecord(std::uint64_t i) const {
    // Uses the same columns as ActivityRecord, so a change of layout has to be made in both.
    const RealisticActivity& a = realistic_.activities[i];
    std::uint64_t h = Mix(shape_.seed, i, 2);
    Line line(160);
    line.Put(0, 'G');
    line.Put(6, a.identifier);
    line.Put(19, a.description, 33);
    line.Put(52, a.userTag, 12);
    line.Put(72, Format("%04llu", a.tenthDays));
    line.Put(78, "01MAR24 15JUN24 000100 000000 0042");
    line.Put(120, Contractor(h >> 48));
    line.Put(140, AreaName(h >> 52));
    return std::string(line.Trimmed());
  }

  // The H records of activity `i` of the realistic network: its successors, three a record.
  void RealisticRelationshipRecords(std::uint64_t i, OutFile& out) const {
    const RealisticActivity& a = realistic_.activities[i];
    // An activity without links writes no record; one with seven writes records of three, three
    // and one.
    for (std::uint32_t first = 0; first < a.linkCount; first += 3) {
      Line line(80);
      line.Put(0, 'H');
      line.Put(6, a.identifier);
      for (std::uint32_t k = 0; k < 3 && first + k < a.linkCount; ++k) {
        // The links of one activity lie side by side in the shared list, starting at firstLink.
        const RealisticLink& l = realistic_.links[a.firstLink + first + k];
        // Slots are 20 columns wide, starting at 19, 39 and 59. Within a slot the identifier takes
        // twelve columns, the type stands at offset 13 and the lag at 14 to 18, so the third slot
        // ends at column 77 of 80.
        std::size_t column = 19 + 20 * k;
        line.Put(column, realistic_.activities[l.successor].identifier);
        line.Put(column + 13, l.type);
        // Lags have one implied decimal place, hence the factor of ten: 2 days become 00020.
        line.Put(column + 14, Format("%05llu", l.lagDays * 10ull), 5);
      }
      out.WriteLine(line.Trimmed());
    }
  }

  std::string ActivityRecord(std::uint64_t i) const {
    if (Realistic()) return RealisticActivityRecord(i);
    // One hash serves the whole record; each field shifts it by a different amount so that the
    // fields do not move together.
    std::uint64_t h = Mix(shape_.seed, i, 2);
    Line line(160);
    line.Put(0, 'G');
    line.Put(6, Identifier(i));
    // The longest text, COMMISSION HEAT EXCHANGERS with a three-digit number, has 30 characters.
    // With the marker of three it fills the 33 columns exactly, so the marker is not cut; longer
    // words in the lists would cut it.
    std::string text = std::string(kVerbs[h % 14]) + " " + kObjects[(h >> 8) % 12] + " " +
                       Format("%llu", (h >> 16) % 1000);
    // A few descriptions carry a marker at their end (asterisk and letter).
    if ((h >> 26) % 50 == 0) text += " *B";
    line.Put(19, text, 33);
    line.Put(52, UserTag(i, h >> 28), 12);
    if (!Ruk() && (h >> 40) % 200 == 0) line.Put(70, 'B');
    // Tenths of a day from 0001 to 0600, so 0015 is 1.5 days.
    line.Put(72, Format("%04llu", 1 + (h >> 44) % 600));
    // Early and late dates and float, as the host writes them.
    line.Put(78, "01MAR24 15JUN24 000100 000000 0042");
    line.Put(120, Contractor(h >> 48));
    line.Put(140, AreaName(h >> 52));
    return std::string(line.Trimmed());
  }

  // The links of activity `i`: mostly three, some two, some four (a second
  // H record). Predecessors are earlier activities.
  std::uint64_t LinkCount(std::uint64_t i) const {
    std::uint64_t h = Mix(shape_.seed, i, 3) % 10;
    // One activity in ten has two links, one has four and the rest have three, which averages
    // three.
    return h == 0 ? 2 : h == 1 ? 4 : 3;
  }

  // The parameter first is the number of the activity's links in earlier records. It enters the
  // hash and the offset, so a second record continues the series and does not repeat the first.
  std::string RelationshipRecord(std::uint64_t i, std::uint64_t first, std::uint64_t count) const {
    // Half of the eight entries are blank, so about half the links carry no type letter.
    static constexpr char kTypes[] = {' ', 'A', 'F', 'S', 'B', ' ', ' ', ' '};
    Line line(80);
    line.Put(0, 'H');
    line.Put(6, Identifier(i));
    std::uint64_t n = shape_.activities;
    for (std::uint64_t k = 0; k < count; ++k) {
      std::uint64_t h = Mix(shape_.seed, i, 10 + first + k);
      // Link 0 reaches back 1 to 7 activities and link 3 reaches back 10 to 16. The ranges of
      // neighbouring links overlap.
      std::uint64_t offset = 1 + (first + k) * 3 + h % 7;
      std::size_t column = 19 + 20 * k;
      // Adding n before subtracting keeps the unsigned value from wrapping below zero. Near the
      // start the reference goes round to the end of the list: activity 2 of 10 with offset 5
      // names activity 7.
      line.Put(column, Identifier((i + n - offset % n) % n));
      line.Put(column + 13, kTypes[(h >> 8) % 8]);
      std::uint64_t lag = (h >> 16) % 10;
      // Eight links in ten have no lag, one has 1.5 days and one has 10 days.
      line.Put(column + 14, lag < 8 ? "00000" : lag == 8 ? "00015" : "00100");
    }
    return std::string(line.Trimmed());
  }

  std::string AssignmentRecord(std::uint64_t i) const {
    std::uint64_t h = Mix(shape_.seed, i, 4);
    Line line(80);
    line.Put(0, 'K');
    line.Put(6, Identifier(i));
    std::uint64_t count = 1 + h % 4;
    for (std::uint64_t k = 0; k < count; ++k) {
      std::uint64_t r = Mix(shape_.seed, i, 20 + k);
      // Slots are 10 columns wide from column 20, with the code in four and the amount from the
      // fifth on. The number of resources must not be zero. Two slots may draw the same resource.
      line.Put(20 + 10 * k, ResourceCode(r % shape_.resources));
      line.Put(25 + 10 * k, Format("%04llu", 1 + (r >> 16) % 2000));
    }
    return std::string(line.Trimmed());
  }

  std::string CostRecord(std::uint64_t i) const {
    std::uint64_t h = Mix(shape_.seed, i, 5);
    Line line(80);
    line.Put(0, 'N');
    line.Put(6, Identifier(i));
    line.Put(20, 'M');
    // Three activities in ten get an M amount of zero; the others get 100 to 5000099. The L amount
    // below is never zero.
    line.Put(24, Format("%08llu", h % 10 < 7 ? 100 + (h >> 8) % 5000000 : 0));
    line.Put(34, 'L');
    line.Put(38, Format("%08llu", 50 + (h >> 32) % 2000000));
    return std::string(line.Trimmed());
  }

  ProjectShape shape_;
  RealisticNetwork realistic_;
};

void Generator::WriteInterfaceFile(OutFile& out) const {
  // Every section opens with a title line that has an asterisk at column 5, where the data records
  // leave a blank.
  out.WriteLine("B    * SCHEDULE HEADER");
  {
    Line line(80);
    line.Put(0, 'B');
    line.Put(7, "15JAN24");
    line.Put(15, "01JUN24");
    line.Put(23, "BENCHMARK SCHEDULE " + Format("%llu", shape_.activities) + " ACTIVITIES");
    out.WriteLine(line.Trimmed());
  }
  out.WriteLine("D    * RESOURCE DICTIONARY");
  // Three resources share a record, and the last record may hold fewer: seven resources give
  // three, three and one.
  for (std::uint64_t r = 0; r < shape_.resources; r += 3) {
    Line line(80);
    line.Put(0, 'D');
    for (std::uint64_t k = 0; k < 3 && r + k < shape_.resources; ++k) {
      line.Put(2 + 26 * k, ResourceCode(r + k));
      std::string description = "CRAFT CLASS " + Format("%03llu", r + k) + " HOURS";
      // The description has exactly 21 characters for resource numbers up to 999, so the third
      // one, from column 59, ends at the line's last column.
      line.Put(7 + 26 * k, description, 21);
    }
    out.WriteLine(line.Trimmed());
  }
  out.WriteLine("G    * ACTIVITIES");
  // Each record type has its own pass over the activities because the file groups records by type.
  // The passes agree on identifiers since these depend on seed and index alone.
  for (std::uint64_t i = 0; i < shape_.activities; ++i) out.WriteLine(ActivityRecord(i));
  out.WriteLine("H    * RELATIONSHIPS");
  for (std::uint64_t i = 0; i < shape_.activities; ++i) {
    if (Realistic()) {
      RealisticRelationshipRecords(i, out);
      continue;
    }
    std::uint64_t links = LinkCount(i);
    out.WriteLine(RelationshipRecord(i, 0, links < 3 ? links : 3));
    // Four links give a record of three and a second with the one left over.
    if (links > 3) out.WriteLine(RelationshipRecord(i, 3, links - 3));
  }
  out.WriteLine("K    * RESOURCE ASSIGNMENTS");
  for (std::uint64_t i = 0; i < shape_.activities; ++i) out.WriteLine(AssignmentRecord(i));
  if (Ruk()) {
    out.WriteLine("N    * COSTS");
    for (std::uint64_t i = 0; i < shape_.activities; ++i) out.WriteLine(CostRecord(i));
  }
}

void Generator::WriteCodeDictionary(OutFile& out) const {
  auto title = [&](char type, std::string_view text) {
    Line line(40);
    line.Put(0, "CDEF CODE");
    line.Put(11, type);
    line.Put(21, text, 16);
    out.WriteLine(line.Trimmed());
  };
  // The code takes four columns from 27 and the description starts at 32. Shorter codes are filled
  // up by the blanks of the line.
  auto value = [&](char type, std::string_view code, std::string_view description) {
    Line line(70);
    line.Put(0, "COTL");
    line.Put(7, type);
    line.Put(27, code, 4);
    line.Put(32, description, 32);
    out.WriteLine(line.Trimmed());
  };
  out.WriteLine("* Activity code dictionary");
  title('1', "CATEGORY");
  for (const char* code :
       {"APRC", "UPRJ", "CSDV", "ISET", "KPIP", "ECIV", "GSTL", "MINS", "OELC", "QINL", "SPNT"}) {
    value('1', code, std::string("CATEGORY ") + code);
  }
  title('2', "AREA");
  value('2', "SDEV", "SITE DEVELOPMENT");
  value('2', "ORDR", "ORDERS");
  // Covers the area numbers 01 to 90 that RukIdentifier draws; its rare 00 and 91 get no AR entry.
  for (unsigned long long n = 1; n <= 90; ++n) {
    value('2', Format("AR%02llu", n), "PLANT AREA " + Format("%02llu", n));
  }
  value('2', "PROJ", "PROJECT");
  title('3', "DISCIPLINE");
  value('3', "PROC", "PROCUREMENT");
  value('3', "SDV ", "SITE DEVELOPMENT");
  value('3', "AREA", "AREA WORK");
  value('3', "PROJ", "PROJECT");
  for (const char* prefix : kTagPrefixes) value('3', prefix, std::string("DISCIPLINE ") + prefix);
  title('4', "ACCOUNT");
  for (unsigned long long a = 0; a < 900; ++a) {
    value('4', Format(" %03llu", a), "ACCOUNT " + Format("%03llu", a));
  }
  // Lines of other kinds and other types, which the reader skips.
  title('5', "UNUSED");
  value('5', "XXXX", "NOT A CODE TYPE OF THE EXPORT");
  out.WriteLine("END");
}

void Generator::WriteCurveDefinitions(OutFile& out) const {
  out.WriteLine("* Spending curves");
  for (const char* curve : {"A", "B", "C", "D", "E"}) {
    out.WriteLine(std::string("CURV ") + curve + "  00 05 10 20 30 40 50 60 70 80 90 95 100");
    out.WriteLine(std::string("CDSC ") + curve + "  SPENDING CURVE " + curve);
  }
  out.WriteLine("END");
}

void Generator::WriteAccounts(OutFile& out) const {
  out.WriteLine("ENGINEERING ACCOUNTS");
  out.WriteLine("   KEY        DESCRIPTION");
  // Accounts in a scattered order, so lookups meet them at every depth.
  std::uint64_t n = shape_.accounts;
  // Multiples of a step that shares no divisor with n meet every account exactly once. With n = 10
  // the order is 0, 9, 8 and so on. As 7919 is prime, the loop raises it only when n is a multiple
  // of it.
  std::uint64_t step = 7919;
  while (n > 1 && std::gcd(step, n) != 1) ++step;
  for (std::uint64_t k = 0; k < n; ++k) {
    std::uint64_t account = k * step % n;
    // Hashed by account and not by position, so an account's curve and hours do not depend on the
    // order of writing.
    std::uint64_t h = Mix(shape_.seed, account, 6);
    Line line(80);
    line.Put(0, "ENG");
    line.Put(3, AccountKey(account));
    line.Put(14, "ENGINEERING DELIVERABLE " + Format("%06llu", account), 46);
    line.Put(60, kCurves[h % 6]);
    line.Put(70, Format("%04llu", 10 + (h >> 8) % 900));
    line.Put(76, "HRS");
    out.WriteLine(line.Trimmed());
  }
}

void Generator::WriteScheduleDetail(OutFile& out) const {
  // The same line for every shape. Its first two fields repeat the Name and Scenario that
  // GenerateProject writes into the project file.
  out.WriteLine("BENCH\tBASE\t1\tMONDAY\t5\t15\tJUN\t24\t01\tMAR\t24");
}

bool WriteFile(const std::string& path, const Generator& generator,
               void (Generator::*write)(OutFile&) const, std::uint64_t* lines, std::uint64_t* bytes,
               std::string* error) {
  OutFile out;
  if (!out.Open(path, error)) return false;
  (generator.*write)(out);
  // The line count is replaced and may be left out with a null pointer, while the byte count is
  // added to, so that several files can share one total.
  if (lines != nullptr) *lines = out.lines();
  *bytes += out.bytes();
  return out.Close(error);
}

// Lines keep the plain line feeds of the text, unlike those of OutFile.
bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

}  // namespace

// These words also name the benchmark's case directories and are compared again when its child
// process reads its mode, so they must stay in step with bench_convert.cpp.
const char* ModeKeyword(ProjectMode mode) { return mode == ProjectMode::kRuk ? "RUK" : "Quorl"; }

bool GenerateProject(const ProjectShape& shape, const std::string& directory,
                     GeneratedProject* project, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Made absolute because the paths go into the project file and must hold from any working
  // directory; if that fails, the directory is used as given.
  fs::path root = fs::absolute(directory, ec);
  if (ec) root = directory;
  fs::create_directories(root / "net", ec);
  if (!ec) fs::create_directories(root / "data", ec);
  if (ec) {
    *error = "cannot create " + (root / "net").string() + ": " + ec.message();
    return false;
  }
  // Filled locally and moved out at the end, so a failure leaves the caller's project untouched.
  GeneratedProject result;
  result.networkDir = (root / "net").string();
  result.dataDir = (root / "data").string();
  result.projectFile = (root / "project.ini").string();
  bool ruk = shape.mode == ProjectMode::kRuk;
  // bench_convert.cpp rebuilds these names when it reuses a project kept on disk, so they have to
  // change in both places.
  result.interfaceFile = (root / "net" / (ruk ? "BENCH.NET" : "SPANNET")).string();

  Generator generator(shape);
  // The chain stops at the first file that fails and keeps that file's error text. The schedule
  // detail file lies in net beside the interface file, but its bytes count as data.
  if (!WriteFile(result.interfaceFile, generator, &Generator::WriteInterfaceFile, &result.records,
                 &result.interfaceBytes, error) ||
      !WriteFile((root / "data" / "ZOCODES.STD").string(), generator,
                 &Generator::WriteCodeDictionary, nullptr, &result.dataBytes, error) ||
      !WriteFile((root / "data" / "ZOCODES2.STD").string(), generator,
                 &Generator::WriteCurveDefinitions, nullptr, &result.dataBytes, error) ||
      !WriteFile((root / "data" / "ENGACCTS.STD").string(), generator, &Generator::WriteAccounts,
                 nullptr, &result.dataBytes, error) ||
      !WriteFile((root / "net" / "sch0000.tmp").string(), generator,
                 &Generator::WriteScheduleDetail, nullptr, &result.dataBytes, error)) {
    return false;
  }

  std::string ini;
  ini += "; Benchmark project (" + std::string(ModeKeyword(shape.mode)) + ", " +
         std::to_string(shape.activities) + " activities)\n";
  ini += "[Project]\nName=BENCH\nDirectory=" + result.networkDir + "\n";
  // A RUK project gets no scenario line.
  if (!ruk) ini += "Scenario=BASE\n";
  ini += "[Host]\nDataDir=" + result.dataDir + "\nInstallDir=" + result.dataDir + "\n";
  ini += "[Settings\\Schedule]\nUserName=bench\n";
  ini += "[Config 2227]\nPrimavera Project Name=BENCH\n";
  ini += "[Config 10001]\nProject Title=BENCH SCHEDULE\n";
  ini += "[Config 10015]\nSpPrimaveraUserName=bench\nSpPrimaveraEPSId=BENCH-EPS\n";
  ini += "SpPrimaveraEPSName=Benchmarks\nSpPrimaveraOBSName=Planning\n";
  // Written last, once all the files it refers to are complete.
  if (!WriteText(result.projectFile, ini, error)) return false;
  *project = std::move(result);
  return true;
}

}  // namespace zeb::bench
