// Activity code dictionaries: the code types written to Code.Tmp and the
// tables from which the activity lines take their code fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/activity_code_fields.h"
#include "convert/conversion_report.h"
#include "convert/textio.h"

class CStrList;

namespace zeb {

// The first position of every code of a type: an open-addressing table of
// the codes' keys (each code of at most four characters is one number),
// so a lookup per activity costs one or two probes and no hashing of text.
class CodePositions {
 public:
  // Records `position` for `key` unless the key is already there.
  void AddFirst(std::uint64_t key, int position);
  // The position recorded for `key`, or -1.
  [[nodiscard]] int Find(std::uint64_t key) const;
  void Clear();

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  std::size_t Slot(std::uint64_t key) const;
  void Grow();
  std::vector<std::uint64_t> keys_;
  std::vector<int> positions_;
  std::size_t count_ = 0;
};

// One code value.
struct stCode {
  std::string code;         // at most 4 characters, blanks kept
  std::string description;  // at most 32 characters
};

// The four code types read from the host's code dictionary file.
class CActivityCodeType {
 public:
  static constexpr int kTypeCount = 4;

  CActivityCodeType() = default;
  virtual ~CActivityCodeType();

  // Empties the four types, reads the dictionary file at `path` and writes
  // types 1 to 4 to `codeFile`. 1 on success; 0 when `codeFile` is closed
  // or `path` unreadable (its message added to `report`).
  [[nodiscard]] int LoadCodeDictionary(const std::string& path, TextWriter& codeFile,
                                       ConversionReport& report);
  // Writes the title line and the value lines of type `type` (1 to 4);
  // nothing when the type has no title or no values.
  void WriteCodeType(int type, TextWriter& codeFile) const;
  // 0-based position of the first value of type `type` whose code equals
  // `code` exactly; -1 when none does.
  int FindCode(int type, std::string_view code) const;
  // Forgets every title, value and position, as before the first load.
  void Clear();

 private:
  // One code type: its title line, its values in file order and, for
  // FindCode, the first position of every code.
  struct CodeType {
    std::string title;
    std::vector<stCode> values;
    CodePositions firstPosition;
  };
  const CodeType* TypeAt(int type) const;
  std::array<CodeType, kTypeCount> types_;
};

// The module's activity code dictionary (RUK runs).
CActivityCodeType& ActivityCodeDictionary();
// The module's Project Contractor, Scheduling Area and User tag lists
// (Quorl runs), as the host holds them. They are filled only through the
// functions below, which keep the module's index of each list beside it.
CStrList& ProjectContractorList();
CStrList& SchedulingAreaList();
CStrList& UserTagList();

// The three Quorl lists.
enum class DerivedCodeList { kProjectContractor, kSchedulingArea, kUserTag };
// A list keeps at most this many values: no position from here on can show
// in Code.Tmp (five digits) or in an activity's code fields.
inline constexpr int kDerivedCodeListCap = 100000;
// The position of a value that is in its list beyond the values kept.
inline constexpr int kPastListCapPosition = kDerivedCodeListCap;

// Quorl runs: fills the three lists from the activity records of the
// schedule interface file and writes the five derived code types. The same
// in steps: ClearDerivedCodeLists, CollectDerivedCodeValuesFromFile (or
// CollectDerivedCodeValues for each activity record), WriteDerivedCodeTypes.
void WriteDerivedCodeDictionaries(const std::string& interfaceFile, TextWriter& codeFile);
// Empties the three lists.
void ClearDerivedCodeLists();
// Adds `value` (up to its first NUL) to `list` unless it is empty or already
// there. Its position; kPastListCapPosition when the list is full and does
// not keep it; -1 when it is empty.
int CollectDerivedCodeValue(DerivedCodeList list, std::string_view value);
// Position of `value` (up to its first NUL, bytes compared exactly) in
// `list`, found without a search of the host's list; -1 when it is not
// there. Once the list has more values than it keeps, a non-empty value
// that is not kept gets kPastListCapPosition: it is there, unless it comes
// from a piece of a line of the interface file longer than one record piece
// and the file does not give it otherwise.
[[nodiscard]] int FindDerivedCodeValue(DerivedCodeList list, std::string_view value);
// Adds the contractor, area and user tag of one activity record (trimmed,
// not a record header, cut at its first NUL) to their lists, as CollectDerivedCodeValue does. The
// three values' positions in the lists.
ListCodePositions CollectDerivedCodeValues(std::string_view record);
// Texts new to the lists that the host's lists have not been given yet: the
// indexes can be filled on a helper thread while the host's lists are only
// ever touched on the host's thread.
class PendingListTexts {
 public:
  // Keeps `text` for `list`.
  void Add(DerivedCodeList list, std::string_view text);
  // Gives every text kept to its host list, in the order kept, and forgets
  // them.
  void GiveToHostLists();

 private:
  std::string texts_;
  struct Entry {
    std::size_t end;  // of the text in texts_
    DerivedCodeList list;
  };
  std::vector<Entry> entries_;
};
// CollectDerivedCodeValues for the three values of one such record, except
// that a text new to its list is kept in `pending` instead of given to the
// host's list. Nothing else may use the lists until `pending` has given its
// texts to them.
ListCodePositions CollectDerivedCodeValues(std::string_view contractor, std::string_view area,
                                           std::string_view userTag, PendingListTexts& pending);
// Collects the values of every activity record of the schedule interface
// file, read in pieces of 190 characters.
void CollectDerivedCodeValuesFromFile(const std::string& interfaceFile);
// Writes the five derived code types from the three lists.
void WriteDerivedCodeTypes(TextWriter& codeFile);
// Writes one Quorl value line.
void WriteCodeValueLine(std::string_view number, std::string_view description,
                        TextWriter& codeFile);

}  // namespace zeb
