#include "convert/relationships.h"

#include <cstring>

#include "convert/fields.h"

namespace zeb {
namespace {

constexpr char kTemplate[] = "            |            |  |    ";
constexpr std::size_t kLineLength = sizeof kTemplate - 1;

bool HasNonBlank(std::string_view text) {
  return text.find_first_not_of(' ') != std::string_view::npos;
}

void WriteLink(std::string_view identifier, const RelationshipLink& link, TextWriter& file) {
  // A link whose linked identifier is missing or blank names no activity.
  if (!HasNonBlank(link.linkedIdentifier)) return;
  char line[kLineLength];
  std::memcpy(line, kTemplate, kLineLength);
  CopyField(line + 0, identifier, 12);
  CopyField(line + 13, link.linkedIdentifier, 12);
  CopyField(line + 26, link.type, 2);
  // The lag column holds four characters: the last four of a "%5d" text.
  if (link.lag.size() > 1) CopyField(line + 29, link.lag.substr(1), 4);
  file.WriteFixedLine(std::string_view(line, kLineLength));
}

}  // namespace

void ReadRelationshipRecord(std::string_view record, bool wholeDays, RelationshipValues* values) {
  StoreCut(values->identifier, sizeof values->identifier, Cut(record, 6, 12));
  for (int k = 0; k < 3; ++k) {
    std::memset(values->linked[k], ' ', 12);
    values->linked[k][12] = '\0';
    std::memcpy(values->type[k], "  ", 3);
    std::memcpy(values->lag[k], "     ", 6);
  }
  const LinkSlots slots = CountLinkSlots(record);
  for (int k = 0; k < slots.identifiers && k < 3; ++k) {
    StoreCut(values->linked[k], sizeof values->linked[k], Cut(record, 19 + 20 * k, 12));
  }
  for (int k = 0; k < slots.types && k < 3; ++k) {
    std::size_t column = 32 + 20 * k;
    LinkTypeCode(column < record.size() ? record[column] : '\0', values->type[k]);
  }
  for (int k = 0; k < slots.lags && k < 3; ++k) {
    std::string_view lag = Cut(record, 33 + 20 * k, 5);
    // A lag of blanks only, or none at all (the record ends before it),
    // ends the lags: it and every later one stay blank.
    if (!HasNonBlank(lag)) break;
    int hours = wholeDays ? DaysToWholeDayHours(lag) : DaysToRoundedHours(lag);
    FormatRightAligned(values->lag[k], sizeof values->lag[k], hours, 5);
  }
}

void WriteRelationships(std::string_view identifier, const RelationshipLink& link1,
                        const RelationshipLink& link2, const RelationshipLink& link3,
                        TextWriter& relationshipFile) {
  if (!relationshipFile.is_open()) return;
  WriteLink(identifier, link1, relationshipFile);
  WriteLink(identifier, link2, relationshipFile);
  WriteLink(identifier, link3, relationshipFile);
}

}  // namespace zeb
