// The code fields of an Activity.Tmp line, built without writing them: the
// derived codes of a RUK activity and the field images of both run modes.
#pragma once

#include <cstddef>
#include <string_view>

namespace zeb {

class CActivityCodeType;

// Width of the code-field area of a line in each run mode.
inline constexpr std::size_t kDictionaryCodeFieldsWidth = 12;
inline constexpr std::size_t kListCodeFieldsWidth = 14;

// A derived code of at most five characters.
struct DerivedCode {
  char text[6] = {};
  std::size_t size = 0;
  std::string_view view() const { return std::string_view(text, size); }
};

// The four codes of a RUK activity: category, area, third and account (code
// types 1 to 4). False when the identifier does not allow them.
struct DictionaryCodes {
  DerivedCode codes[4];
};
[[nodiscard]] bool DeriveDictionaryCodes(std::string_view identifier, std::string_view userTag,
                                         DictionaryCodes* codes);

// Writes a non-negative number left-aligned into a field of `width`
// characters. A negative number, or one wider than the field, leaves the
// field as it is: cutting its digits would point at another value.
void PutNumber(char* field, std::size_t width, long long value);

// The first ten characters of the identifier read as a decimal integer.
long long ActivityNumber(std::string_view identifier);

// The blank code-field area of each run mode, bars in place.
void BlankDictionaryCodeFields(char* fields);
void BlankListCodeFields(char* fields);

// Fills `fields` (kDictionaryCodeFieldsWidth characters) with the RUK code
// fields. False, with the blank area, when the identifier does not allow them.
[[nodiscard]] bool BuildDictionaryCodeFields(const CActivityCodeType& dictionary,
                                             std::string_view identifier, std::string_view userTag,
                                             char* fields);
// Positions of an activity's contractor, area and user tag in the three
// module-wide lists (Project Contractor, Scheduling Area, User tag); -1
// where a value is not in its list, 100000 or more where it is there beyond
// the positions that fit a network file.
struct ListCodePositions {
  int contractor = -1;
  int area = -1;
  int userTag = -1;
};
// Looks the three values up in the module-wide lists.
ListCodePositions FindListCodePositions(std::string_view contractor, std::string_view area,
                                        std::string_view userTag);

// Fills `fields` (kListCodeFieldsWidth characters) with the Quorl code fields
// from the three module-wide lists. False, with the blank area, when the
// identifier does not allow them.
[[nodiscard]] bool BuildListCodeFields(std::string_view identifier, std::string_view contractor,
                                       std::string_view area, std::string_view userTag,
                                       char* fields);
// The same with the three positions already known.
[[nodiscard]] bool BuildListCodeFields(std::string_view identifier, std::string_view contractor,
                                       std::string_view area, const ListCodePositions& positions,
                                       char* fields);

}  // namespace zeb
