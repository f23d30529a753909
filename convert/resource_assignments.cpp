#include "convert/resource_assignments.h"

#include "convert/layouts.h"

namespace zeb {

void WriteResourceAssignment(std::string_view identifier, std::string_view code,
                             std::string_view quantity, TextWriter& resourceFile) {
  char line[resource_line::kTemplate.size()];
  resource_line::kTemplate.copy(line, sizeof line);
  // The code and the quantity keep to their seven columns, so the bars at
  // columns 20 and 29 stay whatever the values are.
  Lay(line, resource_line::kIdentifier, identifier);
  Lay(line, resource_line::kCode, code);
  Lay(line, resource_line::kQuantity, quantity);
  resourceFile.WriteFixedLine(std::string_view(line, sizeof line));
}

}  // namespace zeb
