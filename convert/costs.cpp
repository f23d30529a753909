#include "convert/costs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "convert/engineering_accounts.h"
#include "convert/fields.h"
#include "convert/layouts.h"
#include "platform/platform.h"

namespace zeb {
namespace {

constexpr std::size_t kCostLineLength = cost_line::kTemplate.size();

// Labour amounts above this are reported (the line is still written).
constexpr long long kLabourWarningLimit = 21000000;

// Pieces of the curve file are read as at most this many characters.
constexpr std::size_t kCurvePieceLimit = 111;

// The curve code of activities that do not take theirs from the engineering
// account file, and of those whose account cannot be found there.
constexpr char kDefaultCurveCode = 'C';

struct ProcurementRow {
  const char* code;
  const char* resource;
};

// The procurement resource of an account digit, first row first.
constexpr ProcurementRow kProcurementTable[] = {
    {"200", "PRCEQUIP"}, {"300", "PRCPIPE"},  {"400", "PRCCIVIL"},
    {"100", "PRCCIVIL"}, {"500", "PRCSTEEL"}, {"600", "PRCINST"},
    {"700", "PRCELEC"},  {"800", "PRCINSL"},  {"900", "PRCPAINT"},
};

// Copies a resource name (at most 8 characters kept) into its area of 9.
void SetResource(char* resource, std::string_view value) { StoreCut(resource, 9, value); }

// The spending curve code of an activity: its account's in the engineering
// account file for identifiers beginning "0002", else the default.
char CurveCode(EngineeringAccounts& accounts, std::string_view identifier) {
  if (!TakesAccountValues(identifier)) return kDefaultCurveCode;
  char code[2] = {kDefaultCurveCode, '\0'};
  if (accounts.LookupEngineeringAccount(identifier, "CURV", code) != 0) return kDefaultCurveCode;
  // An account line that ends before the curve column gives no character.
  if (code[0] == '\0' || code[0] == '\n') return kDefaultCurveCode;
  return code[0];
}

}  // namespace

CActivityCost::~CActivityCost() = default;

int CActivityCost::MapProcurementResource(std::string_view identifier, char* resource) {
  std::string_view tail = identifier.size() > 7 ? identifier.substr(7) : std::string_view();
  if (ReadDigits(tail).value > 100) {
    for (const ProcurementRow& row : kProcurementTable) {
      if (row.code[0] == tail[0]) {
        SetResource(resource, row.resource);
        return 0;
      }
    }
    return 1;
  }
  if (identifier.size() <= 6) return 1;
  char digit = identifier[6];
  if (digit == '0' || digit == '1' || digit == '2') {
    SetResource(resource, "PRCEQUIP");
    return 0;
  }
  const char code[4] = {digit, '0', '0', '\0'};
  for (const ProcurementRow& row : kProcurementTable) {
    if (std::strcmp(row.code, code) == 0) {
      SetResource(resource, row.resource);
      return 0;
    }
  }
  return 1;
}

int CActivityCost::WriteCostLines(EngineeringAccounts& accounts, std::string_view record,
                                  TextWriter& costFile) {
  if (!costFile.is_open()) return -1;
  char resource[9] = "JUNK";
  char line[kCostLineLength];
  cost_line::kTemplate.copy(line, kCostLineLength);

  const std::string_view identifier = Cut(record, cost_record::kIdentifier);
  // Both lines have the resource of the same identifier: it is mapped once.
  bool resourceMapped = false;
  auto mapResource = [&] {
    // An identifier without a procurement resource keeps the default one.
    if (!resourceMapped) (void)MapProcurementResource(identifier, resource);
    resourceMapped = true;
  };
  const std::string_view firstType = Cut(record, cost_record::kFirstType);
  const std::string_view firstAmount = Cut(record, cost_record::kFirstAmount);
  if (ReadInteger(firstAmount).value > 0) {
    Lay(line, cost_line::kIdentifier, identifier);
    Lay(line, cost_line::kType, firstType);
    Lay(line, cost_line::kAmount, firstAmount);
    mapResource();
    Lay(line, cost_line::kResource, resource);
    line[cost_line::kCurveColumn] = CurveCode(accounts, identifier);
    costFile.WriteFixedLine(std::string_view(line, kCostLineLength));
  }

  const std::string_view labourType = Cut(record, cost_record::kLabourType);
  const std::string_view labourAmount = Cut(record, cost_record::kLabourAmount);
  const long long labour = ReadInteger(labourAmount).value;
  if (labour > kLabourWarningLimit) {
    char message[80];
    std::snprintf(message, sizeof message, "Amount (labor) %lld > 21000000 in RESR Card", labour);
    ReportRepeatable(report_, repeats_, RepeatedMessage::kLabourAmountTooLarge, message, "Error");
  }
  if (labour > 0) {
    // The labour line reuses the first line's image: its curve code stays.
    for (const Column field :
         {cost_line::kIdentifier, cost_line::kResource, cost_line::kType, cost_line::kAmount}) {
      std::memset(line + field.at, ' ', field.width);
    }
    Lay(line, cost_line::kIdentifier, identifier);
    Lay(line, cost_line::kType, labourType);
    Lay(line, cost_line::kAmount, labourAmount);
    mapResource();
    Lay(line, cost_line::kResource, resource);
    costFile.WriteFixedLine(std::string_view(line, kCostLineLength));
  }
  return 0;
}

CCurveType::~CCurveType() = default;

int CCurveType::CopyCurveDefinitions(const std::string& path, TextWriter* curveFile,
                                     ConversionReport& report) {
  LineReader reader;
  if (!reader.Open(path)) {
    report.Add("Could not open file " + path + " for reading", nullptr);
    return 0;
  }
  std::string_view piece;
  while (reader.ReadPiece(kCurvePieceLimit, &piece)) {
    // A piece ends at its first NUL, as a C text does.
    piece = piece.substr(0, piece.find('\0'));
    if (piece.substr(0, 4) != "CURV") continue;
    if (curveFile != nullptr && curveFile->is_open()) curveFile->WriteLine(piece);
  }
  return 1;
}

}  // namespace zeb
