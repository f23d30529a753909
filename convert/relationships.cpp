#include "convert/relationships.h"

#include <cstring>

#include "convert/fields.h"
#include "convert/layouts.h"
#include "text/text.h"

namespace zeb {
namespace {

constexpr std::size_t kLineLength = relationship_line::kTemplate.size();

void WriteLink(std::string_view identifier, const RelationshipLink& link, TextWriter& file) {
  // A link whose linked identifier is missing or blank names no activity.
  if (AllSpaces(link.linkedIdentifier)) return;
  char line[kLineLength];
  relationship_line::kTemplate.copy(line, kLineLength);
  Lay(line, relationship_line::kIdentifier, identifier);
  Lay(line, relationship_line::kLinked, link.linkedIdentifier);
  Lay(line, relationship_line::kType, link.type);
  // The lag column holds four characters: the last four of a "%5d" text.
  if (link.lag.size() > 1) Lay(line, relationship_line::kLag, link.lag.substr(1));
  file.WriteFixedLine(std::string_view(line, kLineLength));
}

}  // namespace

void ReadRelationshipRecord(std::string_view record, bool wholeDays, RelationshipValues* values) {
  StoreCut(values->identifier, Cut(record, relationship_record::kIdentifier));
  for (int k = 0; k < 3; ++k) {
    std::memset(values->linked[k], ' ', 12);
    values->linked[k][12] = '\0';
    std::memcpy(values->type[k], "  ", 3);
    std::memcpy(values->lag[k], "     ", 6);
  }
  const LinkSlots slots = CountLinkSlots(record);
  for (int k = 0; k < slots.identifiers && k < 3; ++k) {
    StoreCut(values->linked[k],
             Cut(record, relationship_record::kLinked.Nth(k, relationship_record::kLinkStride)));
  }
  for (int k = 0; k < slots.types && k < 3; ++k) {
    const Column type = relationship_record::kType.Nth(k, relationship_record::kLinkStride);
    LinkTypeCode(CharAt(record, type.at), values->type[k]);
  }
  for (int k = 0; k < slots.lags && k < 3; ++k) {
    std::string_view lag =
        Cut(record, relationship_record::kLag.Nth(k, relationship_record::kLinkStride));
    // A lag of blanks only, or none at all (the record ends before it),
    // ends the lags: it and every later one stay blank.
    if (AllSpaces(lag)) break;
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
