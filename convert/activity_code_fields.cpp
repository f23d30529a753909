#include "convert/activity_code_fields.h"

#include <charconv>
#include <cstring>
#include <iterator>

#include "convert/activity_codes.h"
#include "convert/fields.h"
#include "convert/layouts.h"

namespace zeb {
namespace {

// Cuts the text to the five characters that fit before the NUL. The copy is skipped for an empty
// view, whose data pointer may be null.
void SetCode(DerivedCode* code, std::string_view text) {
  if (text.size() > sizeof code->text - 1) text = text.substr(0, sizeof code->text - 1);
  if (!text.empty()) std::memcpy(code->text, text.data(), text.size());
  code->text[text.size()] = '\0';
  code->size = text.size();
}

// A code of `prefix` and then `value` as "%0*d" writes it in `width`
// characters: the sign first, then zeros up to the width, then the digits.
void SetCodeNumber(DerivedCode* code, std::string_view prefix, int value, std::size_t width) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  std::string_view number(digits, static_cast<std::size_t>(result.ptr - digits));
  // The sign counts towards the width, as in printf: prefix "AR", value 7 and width 2 give "AR07",
  // while -5 in width 3 would give "-05".
  std::size_t zeros = number.size() < width ? width - number.size() : 0;
  char text[32];
  std::size_t n = 0;
  for (char c : prefix) text[n++] = c;
  if (number.starts_with('-')) {
    text[n++] = '-';
    number.remove_prefix(1);
  }
  for (; zeros > 0; --zeros) text[n++] = '0';
  for (char c : number) text[n++] = c;
  SetCode(code, std::string_view(text, n));
}

// Left-aligned decimal texts of the numbers a code field of up to four
// characters has room for, so laying one is a single copy.
struct NumberTexts {
  static constexpr int kCount = 10000;
  char text[kCount][4] = {};
  unsigned char length[kCount] = {};
  constexpr NumberTexts() {
    for (int value = 0; value < kCount; ++value) {
      char digits[4] = {};
      int n = 0;
      int rest = value;
      do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
      } while (rest > 0);
      for (int i = 0; i < n; ++i) text[value][i] = digits[n - 1 - i];
      length[value] = static_cast<unsigned char>(n);
    }
  }
};
constexpr NumberTexts kNumberTexts;

// Category code (code type 1), by identifier character 7.
bool DeriveCategory(std::string_view id, DerivedCode* code) {
  static constexpr const char* kByDigit[] = {nullptr, "CSDV", "ISET", "KPIP", "ECIV",
                                             "GSTL",  "MINS", "OELC", "QINL", "SPNT"};
  char c7 = CharAt(id, 7);
  if (!IsDigit(c7)) return false;
  // Zero is handled apart because the table has no entry for it. Any other digit indexes the table
  // directly, so '8' gives "QINL".
  if (c7 == '0') {
    SetCode(code, CharAt(id, 0) == '0' && CharAt(id, 1) == '0' ? "APRC" : "UPRJ");
  } else {
    SetCode(code, kByDigit[c7 - '0']);
  }
  return true;
}

// Area code (code type 2), by the area number.
bool DeriveArea(std::string_view id, long long areaNumber, DerivedCode* code) {
  // The area number comes from two digits: 7 gives "AR07", 91 gives "PROJ", and 92 to 99 make the
  // whole derivation fail.
  if (areaNumber == 0) {
    SetCode(code, CharAt(id, 3) == '9' ? "SDEV" : "ORDR");
  } else if (areaNumber >= 1 && areaNumber <= 90) {
    SetCodeNumber(code, "AR", static_cast<int>(areaNumber), 2);
  } else if (areaNumber == 91) {
    SetCode(code, "PROJ");
  } else {
    return false;
  }
  return true;
}

// Third code (code type 3), by the area number (0 to 91 here).
void DeriveThird(std::string_view id, std::string_view userTag, long long areaNumber,
                 DerivedCode* code) {
  // The blank in "SDV " matters, because the dictionary lookup compares the length of a code as
  // well as its characters.
  if (areaNumber == 0) {
    // Characters sort by their byte value.
    SetCode(code, static_cast<unsigned char>(CharAt(id, 3)) < '3' ? "PROC" : "SDV ");
  } else if (areaNumber == 91) {
    // Tested before the "99991" pattern, so a project-wide identifier gets "PROJ" even when it
    // contains that pattern.
    SetCode(code, "PROJ");
  } else if (Cut(id, 2, 5) == "99991") {
    SetCode(code, "AREA");
  } else {
    SetCode(code, Cut(UpToNul(userTag), 0, 3));
  }
}

// Account code (code type 4), by the account number.
bool DeriveAccount(std::string_view id, long long areaNumber, DerivedCode* code) {
  std::string_view tail = Cut(id, 7, 5);
  long long account = ReadDigits(tail).value;
  // Small numbers say too little by themselves: outside area 91 the code then follows character 6,
  // where '0' to '2' share " 052" and '7' gives " 057". In area 91 the number itself is padded, so
  // 7 becomes " 007".
  if (account < 100) {
    if (areaNumber == 91) {
      SetCodeNumber(code, " ", static_cast<int>(account), 3);
      return true;
    }
    char c6 = CharAt(id, 6);
    if (!IsDigit(c6)) return false;
    static constexpr const char* kByDigit[] = {" 052", " 052", " 052", " 053", " 054",
                                               " 055", " 056", " 057", " 058", " 059"};
    SetCode(code, kByDigit[c6 - '0']);
  } else if (account <= 999) {
    SetCodeNumber(code, " ", static_cast<int>(account), 1);
  } else {
    // The digits are kept as text here. FindCode returns -1 for a five-character code, which
    // leaves that field blank.
    SetCode(code, tail);
  }
  return true;
}

}  // namespace

void PutNumber(char* field, std::size_t width, long long value) {
  if (value < 0) return;
  // A number of more digits than the field has room for (the common case
  // of list positions beyond a field's reach) is told without writing it.
  static constexpr long long kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (width < std::size(kPowersOfTen) && value >= kPowersOfTen[width]) return;
  if (value < NumberTexts::kCount) {
    const std::size_t size = kNumberTexts.length[value];
    // At most four characters: copied one by one rather than by a call.
    if (size <= width) {
      for (std::size_t i = 0; i < size; ++i) field[i] = kNumberTexts.text[value][i];
    }
    return;
  }
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  std::size_t size = static_cast<std::size_t>(result.ptr - digits);
  if (size > width) return;
  std::memcpy(field, digits, size);
}

long long ActivityNumber(std::string_view identifier) {
  // The usual identifier: ten digits, read without the general reader.
  if (identifier.size() >= 10) {
    long long number = 0;
    bool digits = true;
    for (std::size_t i = 0; i < 10; ++i) {
      digits &= IsDigit(identifier[i]);
      number = number * 10 + (identifier[i] - '0');
    }
    if (digits) return number;
  }
  return ReadDigits(Cut(UpToNul(identifier), 0, 10)).value;
}

bool DeriveDictionaryCodes(std::string_view identifier, std::string_view userTag,
                           DictionaryCodes* codes) {
  std::string_view id = UpToNul(identifier);
  long long areaNumber = ReadDigits(Cut(id, 0, 2)).value;
  if (!DeriveCategory(id, &codes->codes[0])) return false;
  // Must run before DeriveThird, which cannot fail and relies on area numbers above 91 having been
  // rejected. After a false result the codes may be partly set and must not be used.
  if (!DeriveArea(id, areaNumber, &codes->codes[1])) return false;
  DeriveThird(id, userTag, areaNumber, &codes->codes[2]);
  return DeriveAccount(id, areaNumber, &codes->codes[3]);
}

void BlankDictionaryCodeFields(char* fields) {
  std::memset(fields, ' ', kDictionaryCodeFieldsWidth);
  // The bars separate fields of 2, 2, 2 and 3 characters.
  fields[2] = fields[5] = fields[8] = '|';
}

void BlankListCodeFields(char* fields) {
  std::memset(fields, ' ', kListCodeFieldsWidth);
  // The bars separate fields of 1, 2, 1, 2 and 4 characters.
  fields[1] = fields[4] = fields[6] = fields[9] = '|';
}

bool BuildDictionaryCodeFields(const CActivityCodeType& dictionary, std::string_view identifier,
                               std::string_view userTag, char* fields) {
  // Offset and width of the four position fields.
  static constexpr std::size_t kOffset[] = {0, 3, 6, 9};
  static constexpr std::size_t kWidth[] = {2, 2, 2, 3};
  BlankDictionaryCodeFields(fields);
  DictionaryCodes codes;
  if (!DeriveDictionaryCodes(identifier, userTag, &codes)) return false;
  for (int i = 0; i < 4; ++i) {
    // Positions count from 0 and dictionary types from 1. A code missing from the dictionary
    // yields -1 and blanks only its own field; the function still returns true.
    PutNumber(fields + kOffset[i], kWidth[i], dictionary.FindCode(i + 1, codes.codes[i].view()));
  }
  return true;
}

ListCodePositions FindListCodePositions(std::string_view contractor, std::string_view area,
                                        std::string_view userTag) {
  ListCodePositions positions;
  positions.contractor = FindDerivedCodeValue(DerivedCodeList::kProjectContractor, contractor);
  positions.area = FindDerivedCodeValue(DerivedCodeList::kSchedulingArea, area);
  positions.userTag = FindDerivedCodeValue(DerivedCodeList::kUserTag, userTag);
  return positions;
}

bool BuildListCodeFields(std::string_view identifier, std::string_view contractor,
                         std::string_view area, std::string_view userTag, char* fields) {
  return BuildListCodeFields(identifier, contractor, area,
                             FindListCodePositions(contractor, area, userTag), fields);
}

bool BuildListCodeFields(std::string_view identifier, std::string_view contractor,
                         std::string_view area, const ListCodePositions& positions, char* fields) {
  // Offsets of the five fields: phase (1), contractor (2), account (1),
  // scheduling area (2), user tag (4).
  char* phase = fields;
  char* contractorField = fields + 2;
  char* account = fields + 5;
  char* areaField = fields + 7;
  char* userTagField = fields + 10;
  BlankListCodeFields(fields);
  std::string_view id = UpToNul(identifier);
  const int contractorPos = positions.contractor;
  const int areaPos = positions.area;
  const int userTagPos = positions.userTag;

  // Below this limit the build cannot fail: a value that is not in its list falls back to the
  // number of the list's first item.
  if (ActivityNumber(id) < identifier_rules::kFirstHighNumberedActivity) {
    char c3 = CharAt(id, 3);
    // '0' gives phase 1 and '4' gives phase 5; a character that is no digit counts as '0'.
    int phaseNumber = (IsDigit(c3) ? c3 - '0' : 0) + 1;
    // Only the first character of the number has room.
    *phase = phaseNumber == 10 ? '1' : static_cast<char>('0' + phaseNumber);
    // Contractors are numbered from 1 in the code file, areas and user tags from 0, so only the
    // contractor position is raised by one.
    PutNumber(contractorField, 2, contractorPos >= 0 ? contractorPos + 1 : 1);
    CopyField(account, Cut(id, 6, 1), 1);
    PutNumber(areaField, 2, areaPos >= 0 ? areaPos : 0);
    PutNumber(userTagField, 4, userTagPos >= 0 ? userTagPos : 0);
    return true;
  }

  char c7 = CharAt(id, 7);
  // Nothing has been laid over the blank area yet, so returning here keeps it blank.
  if (!IsDigit(c7)) return false;
  if (c7 == '0') {
    *phase = CharAt(id, 0) == '0' && CharAt(id, 1) == '0' ? '3' : '5';
  } else {
    *phase = c7 == '1' ? '4' : '5';
  }
  // Unlike the branch above, an unlisted contractor or area shows the first two characters of its
  // own text.
  if (contractorPos >= 0) {
    PutNumber(contractorField, 2, contractorPos + 1);
  } else {
    CopyField(contractorField, contractor, 2);
  }
  *account = c7;
  if (areaPos >= 0) {
    PutNumber(areaField, 2, areaPos);
  } else {
    CopyField(areaField, area, 2);
  }
  // An unlisted user tag has position -1, which PutNumber leaves blank.
  PutNumber(userTagField, 4, userTagPos);
  return true;
}

}  // namespace zeb
