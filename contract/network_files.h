// The network files: what the module writes and the importer reads. Their names, and the fields
// of Misc.Tmp's project line with the one that carries the login's password, are spelled here
// alone; the module, the harness, the fuzz targets and the benchmarks take them from here, and
// the importer's reader is checked against this file (the build reads the one-line constants
// below into a table: keep each on a line of its own).
#pragma once

#include <string_view>

namespace zeb::network_files {

// The eight files, in the order the conversion creates them (Cost.Tmp and Curve.Tmp only when
// costs are written).
enum File : int { kActivity, kRelationship, kResource, kRetl, kCode, kMisc, kCost, kCurve };
inline constexpr int kCount = 8;
// The files that a run without costs writes: the first six.
inline constexpr int kCountWithoutCosts = 6;

inline constexpr char kActivityFile[] = "Activity.Tmp";
inline constexpr char kRelationshipFile[] = "Relationship.Tmp";
inline constexpr char kResourceFile[] = "Resource.Tmp";
inline constexpr char kRetlFile[] = "Retl.Tmp";
inline constexpr char kCodeFile[] = "Code.Tmp";
inline constexpr char kMiscFile[] = "Misc.Tmp";
inline constexpr char kCostFile[] = "Cost.Tmp";
inline constexpr char kCurveFile[] = "Curve.Tmp";

// The names by File.
inline constexpr std::string_view kNames[kCount] = {kActivityFile, kRelationshipFile, kResourceFile,
                                                    kRetlFile,     kCodeFile,         kMiscFile,
                                                    kCostFile,     kCurveFile};

// Misc.Tmp: one project line per header record, of kMiscFieldCount fields, each (the last
// included) followed by kMiscSeparator. The fields, counted from 1:
inline constexpr std::string_view kMiscSeparator = "| ";
inline constexpr int kMiscFieldCount = 14;
inline constexpr int kProjectNameField = 1;  // the project's name, cut, with "1" after it
inline constexpr int kScheduleTitleField = 2;
inline constexpr int kEpsIdField = 3;
inline constexpr int kEpsNameField = 4;
inline constexpr int kObsNameField = 5;
inline constexpr int kUserNameField = 6;
inline constexpr int kPasswordField = 7;  // the login's password, blanked after the load
inline constexpr int kFormatField = 8;    // always "1"
inline constexpr int kYearField = 9;      // the project date: years since 1900
inline constexpr int kMonthField = 10;    // month from 0
inline constexpr int kDayField = 11;
inline constexpr int kWeekStartDayField = 12;
inline constexpr int kDaysPerWeekField = 13;
inline constexpr int kRunModeField = 14;

}  // namespace zeb::network_files
