/*
 * Lays resource entries out as fixed-width lines divided by bars. The procurement table goes
 * through the same WriteResourceItem as any other entry, so the layout and the check for a closed
 * stream sit in one place.
 */
#include "convert/resource_dictionary.h"

#include <cstring>

#include "convert/fields.h"

namespace zeb {
namespace {

constexpr std::size_t kLineLength = 73;

struct ProcurementResource {
  const char* code;
  const char* description;
};

// The resources that Cost.Tmp assigns, in the order they are listed.
constexpr ProcurementResource kProcurementResources[] = {
    {"PRCEQUIP", "PROCURE EQUIPMENT"},      {"PRCPIPE", "PROCURE PIPING"},
    {"PRCCIVIL", "PROCURE CIVIL & SD"},     {"PRCSTEEL", "PROCURE STEEL"},
    {"PRCINST", "PROCURE INSTRUMENTATION"}, {"PRCELEC", "PROCURE ELECTRICAL"},
    {"PRCINSL", "PROCURE INSULATION"},      {"PRCPAINT", "PROCURE PAINT"},
};

}  // namespace

void WriteResourceItem(std::string_view code, std::string_view unit, std::string_view description,
                       TextWriter& retlFile) {
  if (!retlFile.is_open()) return;
  char line[kLineLength];
  // The description ends at column 54, so columns 55 to 72 keep these blanks.
  std::memset(line, ' ', sizeof line);
  line[0] = '|';
  line[9] = '|';
  line[14] = '|';
  // Each width stops short of the next bar: the code fills columns 1 to 8, the unit 10 to 13.
  CopyField(line + 1, code, 8);
  CopyField(line + 10, unit, 4);
  CopyField(line + 15, description, 40);
  retlFile.WriteLine(std::string_view(line, sizeof line));
}

void WriteProcurementResources(TextWriter& retlFile) {
  for (const ProcurementResource& resource : kProcurementResources) {
    WriteResourceItem(resource.code, " CST", resource.description, retlFile);
  }
}

}  // namespace zeb
