#include "convert/activity_codes.h"

#include <charconv>
#include <cstring>

#include "convert/code_list_index.h"
#include "convert/fields.h"
#include "convert/layouts.h"
#include "convert/terminated_text.h"
#include "host/host.h"
#include "platform/platform.h"
#include "text/text.h"

namespace zeb {
namespace {

constexpr std::size_t kDictionaryPieceChars = 99;
constexpr std::size_t kTitleLineWidth = 31;
constexpr std::size_t kDictionaryValueWidth = 40;
constexpr std::size_t kListValueWidth = 28;
constexpr std::size_t kMaxCodeChars = 4;

// A code of at most four characters as one number: its length and its bytes.
std::uint64_t CodeKey(std::string_view code) {
  std::uint64_t key = static_cast<std::uint64_t>(code.size()) << 32;
  for (std::size_t i = 0; i < code.size(); ++i) {
    key |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[i])) << (8 * i);
  }
  return key;
}

// The text a fixed-width copy of at most `n` characters from `source` lays
// down: it stops at the source's end, at a NUL byte or at a line feed.
std::string_view CopiedText(std::string_view source, std::size_t n) {
  std::size_t i = 0;
  while (i < n && i < source.size() && source[i] != '\0' && source[i] != '\n') ++i;
  return source.substr(0, i);
}

// Index 0 to 3 for the type digits "1" to "4"; -1 for any other character.
int TypeIndexOfDigit(char digit) { return digit >= '1' && digit <= '4' ? digit - '1' : -1; }

// A title line: "T", a bar, the type digit, a bar, the title from column 4.
std::string TitleLine(char digit, std::string_view title, std::size_t titleWidth) {
  std::string line(kTitleLineWidth, ' ');
  line[0] = 'T';
  line[1] = '|';
  line[2] = digit;
  line[3] = '|';
  CopyField(line.data() + 4, title, titleWidth);
  return line;
}

// Writes a code type of fixed values.
struct FixedValue {
  const char* number;
  const char* description;
};

void WriteFixedType(const char* title, const FixedValue* values, std::size_t count,
                    TextWriter& codeFile) {
  codeFile.WriteLine(TitleLine('2', title, kTitleLineWidth - 4));
  for (std::size_t i = 0; i < count; ++i) {
    WriteCodeValueLine(values[i].number, values[i].description, codeFile);
  }
}

// Writes a code type whose values are the items of `list`, numbered from
// `firstNumber`; `blankDescription` (when given) describes an item of blanks.
void WriteListType(char digit, const char* title, const CStrList& list, int firstNumber,
                   const char* blankDescription, TextWriter& codeFile) {
  codeFile.WriteLine(TitleLine(digit, title, kTitleLineWidth - 4));
  const int length = list.GetLength();
  for (int i = 0; i < length; ++i) {
    const char* item = list.GetTextAt(i, nullptr);
    std::string_view description = item != nullptr ? item : "";
    if (blankDescription != nullptr && AllSpaces(description)) description = blankDescription;
    char number[16];
    auto result = std::to_chars(number, number + sizeof number, firstNumber + i);
    WriteCodeValueLine(std::string_view(number, result.ptr - number), description, codeFile);
  }
}

constexpr FixedValue kActivityPhases[] = {
    {"1", "Basic Engineering"}, {"2", "Detail Engineering"}, {"3", "Procurement"},
    {"4", "Site Development"},  {"5", "Construction"},
};

constexpr FixedValue kProjectAccounts[] = {
    {"0", "General/Project"},
    {"1", "Site Development"},
    {"2", "Process Equipment"},
    {"3", "Piping"},
    {"4", "Civil"},
    {"5", "Steelwork"},
    {"6", "Instrumentation"},
    {"7", "Electrical"},
    {"8", "Insulation"},
    {"9", "Painting"},
};

}  // namespace

// ---------------------------------------------------------------------------
// CodePositions

std::size_t CodePositions::Slot(std::uint64_t key) const {
  // Fibonacci hashing spreads the keys' bytes over the table.
  const std::size_t mask = keys_.size() - 1;
  std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (keys_[slot] != kEmpty && keys_[slot] != key) slot = (slot + 1) & mask;
  return slot;
}

void CodePositions::Grow() {
  std::vector<std::uint64_t> keys = std::move(keys_);
  std::vector<int> positions = std::move(positions_);
  const std::size_t size = keys.empty() ? 16 : keys.size() * 2;
  keys_.assign(size, kEmpty);
  positions_.assign(size, -1);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == kEmpty) continue;
    const std::size_t slot = Slot(keys[i]);
    keys_[slot] = keys[i];
    positions_[slot] = positions[i];
  }
}

void CodePositions::AddFirst(std::uint64_t key, int position) {
  // At most half full, so every probe sequence ends at an empty slot.
  if ((count_ + 1) * 2 > keys_.size()) Grow();
  const std::size_t slot = Slot(key);
  if (keys_[slot] == key) return;
  keys_[slot] = key;
  positions_[slot] = position;
  ++count_;
}

int CodePositions::Find(std::uint64_t key) const {
  if (keys_.empty()) return -1;
  const std::size_t slot = Slot(key);
  return keys_[slot] == key ? positions_[slot] : -1;
}

void CodePositions::Clear() {
  keys_.clear();
  positions_.clear();
  count_ = 0;
}

// ---------------------------------------------------------------------------
// CActivityCodeType

CActivityCodeType::~CActivityCodeType() = default;

const CActivityCodeType::CodeType* CActivityCodeType::TypeAt(int type) const {
  if (type < 1 || type > kTypeCount) return nullptr;
  return &types_[type - 1];
}

void CActivityCodeType::Clear() {
  for (CodeType& codeType : types_) {
    codeType.title.clear();
    codeType.values.clear();
    codeType.firstPosition.Clear();
  }
}

int CActivityCodeType::LoadCodeDictionary(const std::string& path, TextWriter& codeFile,
                                          ConversionReport& report) {
  if (!codeFile.is_open()) return 0;
  Clear();
  LineReader reader;
  if (!reader.Open(path)) {
    report.Add("Could not open file " + path + " for reading", nullptr);
    return 0;
  }
  std::string_view piece;
  while (reader.ReadPiece(kDictionaryPieceChars, &piece)) {
    std::string_view line = UpToNul(piece);
    if (line.starts_with("CDEF CODE")) {
      int index = TypeIndexOfDigit(CharAt(line, 11));
      if (index < 0) continue;
      // Title in columns 4 to 19 of the 31-character title line.
      types_[index].title = TitleLine(line[11], Cut(line, 21, 16), 16);
    } else if (line.starts_with("COTL")) {
      int index = TypeIndexOfDigit(CharAt(line, 7));
      if (index < 0) continue;
      CodeType& codeType = types_[index];
      stCode value;
      value.code.assign(CopiedText(Cut(line, 27, kMaxCodeChars), kMaxCodeChars));
      value.description.assign(CopiedText(Cut(line, 32, 32), 32));
      const int position = static_cast<int>(codeType.values.size());
      codeType.firstPosition.AddFirst(CodeKey(value.code), position);
      codeType.values.push_back(std::move(value));
    }
  }
  reader.Close();
  for (int type = 1; type <= kTypeCount; ++type) WriteCodeType(type, codeFile);
  return 1;
}

void CActivityCodeType::WriteCodeType(int type, TextWriter& codeFile) const {
  const CodeType* codeType = TypeAt(type);
  if (codeType == nullptr || codeType->values.empty() || codeType->title.empty()) return;
  codeFile.WriteLine(codeType->title);
  char line[kDictionaryValueWidth];
  for (const stCode& value : codeType->values) {
    std::memset(line, ' ', sizeof line);
    line[0] = 'C';
    line[1] = '|';
    line[7] = '|';
    CopyField(line + 2, value.code, kMaxCodeChars);
    CopyField(line + 8, value.description, 32);
    codeFile.WriteFixedLine(std::string_view(line, sizeof line));
  }
}

int CActivityCodeType::FindCode(int type, std::string_view code) const {
  const CodeType* codeType = TypeAt(type);
  if (codeType == nullptr) return -1;
  code = UpToNul(code);
  // No stored code is longer than four characters.
  if (code.size() > kMaxCodeChars) return -1;
  return codeType->firstPosition.Find(CodeKey(code));
}

// ---------------------------------------------------------------------------
// Module-wide dictionaries

CActivityCodeType& ActivityCodeDictionary() {
  static CActivityCodeType dictionary;
  return dictionary;
}

CStrList& ProjectContractorList() {
  static CStrList list;
  return list;
}

CStrList& SchedulingAreaList() {
  static CStrList list;
  return list;
}

CStrList& UserTagList() {
  static CStrList list;
  return list;
}

// ---------------------------------------------------------------------------
// Quorl code lists

namespace {

// One of the three lists: the host's list, which Code.Tmp is written from,
// and the module's index of it, which finds a value's position without the
// host's search.
//
// A list keeps at most kDerivedCodeListCap values. No position from there on
// can show in a network file (Code.Tmp leaves out numbers of more than five
// digits, and the code fields are two and four characters wide), so a value
// found beyond them gets kPastListCapPosition, which leaves its field blank
// exactly as its true position would, and memory stays bounded however many
// distinct values the file holds.
struct DerivedList {
  DerivedList(CStrList& hostList, Column valueColumn) : host(hostList), column(valueColumn) {}

  CStrList& host;
  Column column;
  CodeListIndex index;
  // A value beyond the cap was collected: a value not in the index may then
  // be in the list after all.
  bool overflowed = false;
  // The empty text (a value that begins with NUL) came beyond the cap.
  bool emptyPastCap = false;
  // Once the list has overflowed: the values cut from the record pieces of
  // lines longer than a record piece (the only pieces whose values may be
  // missing from the list) that are not in the index, each with whether it
  // is in the list beyond the cap.
  CodeListIndex longLineValues;
  std::vector<bool> longLineValueListed;

  void Clear() {
    host.RemoveAll();
    index.Clear();
    overflowed = false;
    emptyPastCap = false;
    longLineValues.Clear();
    std::vector<bool>().swap(longLineValueListed);
  }

  int Collect(std::string_view value) {
    if (value.empty()) return -1;
    // The host list holds the text up to its first NUL byte.
    return CollectText(UpToNul(value));
  }

  // Collect for a value that holds no NUL.
  int CollectText(std::string_view text) {
    bool added = false;
    const int position = CollectIndexed(text, &added);
    if (added) AddToHost(text);
    return position;
  }

  // The index's part of CollectText: `added` tells whether the host's list
  // must be given the text.
  int CollectIndexed(std::string_view text, bool* added) {
    const int position = index.FindOrInsert(text, kDerivedCodeListCap, added);
    if (position < 0) {
      overflowed = true;
      if (text.empty()) emptyPastCap = true;
      return kPastListCapPosition;
    }
    return position;
  }

  void AddToHost(std::string_view text) {
    // A value cut from a trimmed piece holds no line feed (a piece ends at
    // its first one), so the host's split at separator 10 keeps it as one
    // item, at the index's position.
    TerminatedText terminated(text);
    host.AddTextList(terminated.c_str(), '\n');
  }

  int Find(std::string_view value) const {
    const std::string_view text = UpToNul(value);
    const int position = index.Find(text);
    if (position >= 0 || !overflowed) return position;
    if (text.empty()) return emptyPastCap ? kPastListCapPosition : -1;
    const int longLine = longLineValues.Find(text);
    if (longLine >= 0) {
      return longLineValueListed[static_cast<std::size_t>(longLine)] ? kPastListCapPosition : -1;
    }
    // Every other record is a whole line, read alike in pieces of 190
    // characters, so its non-empty value was collected.
    return kPastListCapPosition;
  }
};

std::array<DerivedList, 3>& DerivedLists() {
  static std::array<DerivedList, 3> lists{
      DerivedList{ProjectContractorList(), activity_record::kContractor},
      DerivedList{SchedulingAreaList(), activity_record::kArea},
      DerivedList{UserTagList(), activity_record::kUserTag},
  };
  return lists;
}

DerivedList& ListOf(DerivedCodeList list) { return DerivedLists()[static_cast<std::size_t>(list)]; }

// Calls `visit` with every activity record (trimmed, not a header) of the
// interface file read in pieces of `pieceLimit` characters, and whether the
// piece belongs to a line longer than one piece.
template <typename Visit>
void ForEachActivityPiece(const std::string& interfaceFile, std::size_t pieceLimit, Visit visit) {
  LineReader reader;
  if (!reader.Open(interfaceFile)) return;
  std::string_view piece;
  bool previousCut = false;
  while (reader.ReadPiece(pieceLimit, &piece)) {
    const bool cut = piece.size() == pieceLimit && piece.back() != '\n';
    const bool longLine = cut || previousCut;
    previousCut = cut;
    std::string_view line = UpToNul(piece);
    if (!line.starts_with('G')) continue;
    line = TrimTrailing(line);
    if (IsRecordHeader(line)) continue;
    visit(line, longLine);
  }
}

// After the lists are complete: which values of the record pieces of long
// lines are in an overflowed list beyond its cap. The conversion reads the
// file in record pieces; only the pieces of a line longer than one of them
// differ from the pieces of 190 characters that the lists were filled from.
void ResolveLongLineValues(const std::string& interfaceFile) {
  bool anyOverflowed = false;
  for (DerivedList& list : DerivedLists()) {
    list.longLineValues.Clear();
    std::vector<bool>().swap(list.longLineValueListed);
    anyOverflowed = anyOverflowed || list.overflowed;
  }
  if (!anyOverflowed) return;
  bool anyValue = false;
  ForEachActivityPiece(interfaceFile, interface_file::kRecordPieceLimit,
                       [&](std::string_view line, bool longLine) {
                         if (!longLine) return;
                         for (DerivedList& list : DerivedLists()) {
                           if (!list.overflowed) continue;
                           const std::string_view text = UpToNul(Cut(line, list.column));
                           if (text.empty() || list.index.Find(text) >= 0) continue;
                           bool added = false;
                           list.longLineValues.Insert(text, &added);
                           if (added) list.longLineValueListed.push_back(false);
                           anyValue = true;
                         }
                       });
  if (!anyValue) return;
  ForEachActivityPiece(interfaceFile, interface_file::kCodeListPieceLimit,
                       [&](std::string_view line, bool) {
                         for (DerivedList& list : DerivedLists()) {
                           const std::string_view value = Cut(line, list.column);
                           if (value.empty()) continue;
                           const int position = list.longLineValues.Find(UpToNul(value));
                           if (position >= 0) {
                             list.longLineValueListed[static_cast<std::size_t>(position)] = true;
                           }
                         }
                       });
}

}  // namespace

void ClearDerivedCodeLists() {
  for (DerivedList& list : DerivedLists()) list.Clear();
}

int CollectDerivedCodeValue(DerivedCodeList list, std::string_view value) {
  return ListOf(list).Collect(value);
}

int FindDerivedCodeValue(DerivedCodeList list, std::string_view value) {
  return ListOf(list).Find(value);
}

ListCodePositions CollectDerivedCodeValues(std::string_view record) {
  std::array<DerivedList, 3>& lists = DerivedLists();
  ListCodePositions positions;
  // The record ends at its first NUL: its values hold none.
  const auto collect = [&](DerivedList& list) {
    const std::string_view value = Cut(record, list.column);
    return value.empty() ? -1 : list.CollectText(value);
  };
  positions.contractor = collect(lists[0]);
  positions.area = collect(lists[1]);
  positions.userTag = collect(lists[2]);
  return positions;
}

void PendingListTexts::Add(DerivedCodeList list, std::string_view text) {
  texts_.append(text);
  entries_.push_back(Entry{texts_.size(), list});
}

void PendingListTexts::GiveToHostLists() {
  std::size_t begin = 0;
  for (const Entry& entry : entries_) {
    ListOf(entry.list).AddToHost(std::string_view(texts_).substr(begin, entry.end - begin));
    begin = entry.end;
  }
  texts_.clear();
  entries_.clear();
}

ListCodePositions CollectDerivedCodeValues(std::string_view contractor, std::string_view area,
                                           std::string_view userTag, PendingListTexts& pending) {
  std::array<DerivedList, 3>& lists = DerivedLists();
  const auto collect = [&](DerivedCodeList which, std::string_view value) {
    if (value.empty()) return -1;
    bool added = false;
    const int position = lists[static_cast<std::size_t>(which)].CollectIndexed(value, &added);
    if (added) pending.Add(which, value);
    return position;
  };
  ListCodePositions positions;
  positions.contractor = collect(DerivedCodeList::kProjectContractor, contractor);
  positions.area = collect(DerivedCodeList::kSchedulingArea, area);
  positions.userTag = collect(DerivedCodeList::kUserTag, userTag);
  return positions;
}

void CollectDerivedCodeValuesFromFile(const std::string& interfaceFile) {
  ForEachActivityPiece(interfaceFile, interface_file::kCodeListPieceLimit,
                       [](std::string_view line, bool) { CollectDerivedCodeValues(line); });
  ResolveLongLineValues(interfaceFile);
}

void WriteDerivedCodeTypes(TextWriter& codeFile) {
  WriteFixedType("Activity phase", kActivityPhases, std::size(kActivityPhases), codeFile);
  WriteListType('2', "Project Contractor", ProjectContractorList(), 1, nullptr, codeFile);
  WriteFixedType("Project Account", kProjectAccounts, std::size(kProjectAccounts), codeFile);
  WriteListType('2', "Scheduling Area", SchedulingAreaList(), 0, nullptr, codeFile);
  WriteListType('4', "User tag", UserTagList(), 0, "BLANK USER TAG", codeFile);
}

void WriteDerivedCodeDictionaries(const std::string& interfaceFile, TextWriter& codeFile) {
  ClearDerivedCodeLists();
  CollectDerivedCodeValuesFromFile(interfaceFile);
  WriteDerivedCodeTypes(codeFile);
}

void WriteCodeValueLine(std::string_view number, std::string_view description,
                        TextWriter& codeFile) {
  // A number wider than its five columns cannot be written without turning
  // it into another value's number; such a value is left out.
  if (UpToNul(number).size() > 5) return;
  char line[kListValueWidth];
  std::memset(line, ' ', sizeof line);
  line[0] = 'C';
  line[1] = '|';
  line[7] = '|';
  CopyField(line + 2, number, 5);
  CopyField(line + 8, description, kListValueWidth - 8);
  codeFile.WriteFixedLine(std::string_view(line, sizeof line));
}

}  // namespace zeb
