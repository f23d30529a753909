// Relationship.Tmp: the links of the relationship records (H).
#pragma once

#include <string_view>

#include "convert/textio.h"

namespace zeb {

// One link of a relationship record as it is written.
struct RelationshipLink {
  std::string_view linkedIdentifier;  // empty or blanks: no link
  std::string_view type;              // "FS", "FF", "SS" or two blanks
  std::string_view lag;               // "%5d" hours or five blanks
};

// The values of one relationship record. Texts live in the object.
struct RelationshipValues {
  char identifier[13];
  char linked[3][13];
  char type[3][3];
  char lag[3][16];
  RelationshipLink Link(int k) const { return {linked[k], type[k], lag[k]}; }
};

// Takes a trimmed relationship record apart: identifier, linked
// identifiers, types and lags (converted to hours, in whole eight-hour days
// when `wholeDays`, else rounded). Lags are taken in link order up to the
// first one without a non-blank character.
void ReadRelationshipRecord(std::string_view record, bool wholeDays, RelationshipValues* values);

// Writes one line for each of the three links that names a linked activity.
void WriteRelationships(std::string_view identifier, const RelationshipLink& link1,
                        const RelationshipLink& link2, const RelationshipLink& link3,
                        TextWriter& relationshipFile);

}  // namespace zeb
