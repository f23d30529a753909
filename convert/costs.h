// Cost.Tmp and Curve.Tmp: the cost amounts of the activities and the
// spending curve definitions.
#pragma once

#include <string>
#include <string_view>

#include "convert/repeated_messages.h"
#include "convert/textio.h"

namespace zeb {

class EngineeringAccounts;

// Turns one cost record (N) into Cost.Tmp lines.
class CActivityCost {
 public:
  // Messages go to `report`; those that would repeat for every record go
  // through `repeats` when given.
  explicit CActivityCost(ConversionReport& report, RepeatedMessages* repeats = nullptr)
      : report_(report), repeats_(repeats) {}
  virtual ~CActivityCost();

  // Writes a line for the record's first amount and one for its labour
  // amount, each when above 0 (warning about a labour amount above
  // 21000000). -1 when `costFile` is closed, else 0.
  [[nodiscard]] int WriteCostLines(EngineeringAccounts& accounts, std::string_view record,
                                   TextWriter& costFile);
  // Chooses the procurement resource of `identifier` into `resource` (area
  // of at least 9). 0 when one applies; 1 when none does (unchanged).
  [[nodiscard]] static int MapProcurementResource(std::string_view identifier, char* resource);

 private:
  ConversionReport& report_;
  RepeatedMessages* repeats_;
};

// Copies the curve definitions of the host's curve file.
class CCurveType {
 public:
  CCurveType() = default;
  virtual ~CCurveType();

  // Copies every piece beginning "CURV" of the file at `path`, followed by a
  // newline, to `curveFile` (may be null: the file is still read). 0 (its
  // message added to `report`) when the file cannot be opened, else 1.
  [[nodiscard]] int CopyCurveDefinitions(const std::string& path, TextWriter* curveFile,
                                         ConversionReport& report);
};

}  // namespace zeb
