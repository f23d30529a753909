#include "convert/converter.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "contract/network_files.h"
#include "convert/activities.h"
#include "convert/activity_codes.h"
#include "convert/background_list_fields.h"
#include "convert/background_writes.h"
#include "convert/costs.h"
#include "convert/durations.h"
#include "convert/engineering_accounts.h"
#include "convert/fast_records.h"
#include "convert/fields.h"
#include "convert/layouts.h"
#include "convert/network_files.h"
#include "convert/relationships.h"
#include "convert/resource_assignments.h"
#include "convert/resource_dictionary.h"
#include "convert/schedule_detail.h"
#include "convert/textio.h"
#include "host/host.h"
#include "platform/platform.h"
#include "settings/p3project.h"

namespace zeb {
namespace {

using interface_file::kRecordPieceLimit;

// The network files in the order they are created.
using network_files::kActivity;
using network_files::kCode;
using network_files::kCost;
using network_files::kCurve;
using network_files::kMisc;
using network_files::kRelationship;
using network_files::kResource;
using network_files::kRetl;
constexpr int kNetworkFileCount = network_files::kCount;

TextWriter& Stream(NetworkFiles& files, int file) {
  switch (file) {
    case kActivity:
      return files.activity;
    case kRelationship:
      return files.relationship;
    case kResource:
      return files.resource;
    case kRetl:
      return files.retl;
    case kCode:
      return files.code;
    case kMisc:
      return files.misc;
    case kCost:
      return files.cost;
    default:
      return files.curve;
  }
}

void ReportWriteError(ConversionReport& report, const std::string& path) {
  report.Add("\nError in writing to the file \"" + path + "\"\n", "Error",
             platform::MessageOwner::kFocusWindow);
}

// Closes every network file stream, in the order Activity, Resource, Retl,
// Code, Misc, Relationship, Cost, Curve. The index of the first stream
// whose writes or close failed, or -1.
int CloseNetworkFiles(NetworkFiles& files) {
  constexpr int kCloseOrder[kNetworkFileCount] = {kActivity, kResource,     kRetl, kCode,
                                                  kMisc,     kRelationship, kCost, kCurve};
  int failed = -1;
  for (int file : kCloseOrder) {
    TextWriter& stream = Stream(files, file);
    if (stream.is_open() && !stream.Close() && failed < 0) failed = file;
  }
  return failed;
}

// Closes the network file streams when the conversion ends, whichever way.
class NetworkFilesGuard {
 public:
  explicit NetworkFilesGuard(NetworkFiles& files) : files_(files) {}
  ~NetworkFilesGuard() { CloseNetworkFiles(files_); }
  NetworkFilesGuard(const NetworkFilesGuard&) = delete;
  NetworkFilesGuard& operator=(const NetworkFilesGuard&) = delete;
  // Closes now; the first stream that failed, or -1.
  int Close() { return CloseNetworkFiles(files_); }

 private:
  NetworkFiles& files_;
};

std::string DateText(const std::string& day, const std::string& month, const std::string& year) {
  return day + "-" + month + "-" + year;
}

// True when a piece was cut at the limit: its line goes on in the next one.
bool IsCutPiece(std::string_view piece) {
  return piece.size() == kRecordPieceLimit && piece.back() != '\n';
}

// One conversion: the run's values and the record handlers.
class Conversion {
 public:
  Conversion(P3Project& settings, NetworkFiles& files, const CActivityCodeType& dictionary,
             std::string dataDirectory, ConversionReport& report)
      : settings_(settings),
        mode_(ParseRunMode(settings.runMode)),
        files_(files),
        dictionary_(dictionary),
        repeatedMessages_(report),
        accounts_(std::move(dataDirectory), report, &repeatedMessages_),
        cost_(report, &repeatedMessages_) {
    std::memset(firstDate_, ' ', 7);
    firstDate_[7] = '\0';
    std::memset(secondDate_, ' ', 7);
    secondDate_[7] = '\0';
    std::memset(title_, '\0', sizeof title_);
  }

  ScheduleDetail& detail() { return detail_; }

  // Reports, once, how many of the messages that repeat per record were not
  // reported.
  void ReportRepeatCounts() { repeatedMessages_.ReportRepeatCounts(); }

  // Quorl runs collect the Code.Tmp lists while the activity records are
  // converted, so the file is read once.
  //
  // The lists are defined on the file read in pieces of 190 characters,
  // while records are pieces of 179. Both readings agree until the first
  // line longer than 179 characters. When that line comes, the whole file is
  // read once more in pieces of 190 to complete the lists; the values
  // collected so far come again in the same order, so their positions stay.
  // From then on positions are looked up rather than collected.
  //
  // With `behind`, the usual records' values are collected on a helper
  // thread (when one can be had); every use of the lists here waits for it.
  void StartCollectingListValues(bool behind) {
    ClearDerivedCodeLists();
    collectingListValues_ = true;
    if (behind) {
      try {
        listsBehind_.emplace();
        // A line's code fields may come after the buffer holding it is
        // full: the buffer waits for the next one to fill before it goes.
        files_.activity.HoldFullBuffers();
      } catch (const std::system_error&) {
        // No thread to be had: every value collected on this one.
      }
    }
  }
  void BeforePiece(std::string_view piece) {
    if (collectingListValues_ && IsCutPiece(piece)) {
      DrainListsBehind();
      CollectDerivedCodeValuesFromFile(settings_.interfaceFile);
      collectingListValues_ = false;
    }
  }
  // Every value collected and every code field laid; the helper thread is
  // joined. What the thread failed with (memory running out) is rethrown
  // here and fails the conversion, rather than being lost with the thread.
  void FinishCollectingListValues() {
    if (!listsBehind_) return;
    if (fast_) fast_->CollectListValuesBehind(nullptr);
    listsBehind_->Drain();
    listsBehind_.reset();
  }

  // Puts the constraint date into numeric form and builds its text, the
  // start date of the start-constrained activity.
  void ConvertConstraintDate() {
    DatePartsToNumeric(&detail_.constraintDay, &detail_.constraintMonth, &detail_.constraintYear);
    constraintDateText_ =
        DateText(detail_.constraintDay, detail_.constraintMonth, detail_.constraintYear);
  }

  // Converts the usual activity, relationship and assignment records in one
  // pass each from now on.
  void UseFastRecords() {
    fast_.emplace(mode_, accounts_, dictionary_, constraintDateText_, projectDateText_);
    if (listsBehind_) fast_->CollectListValuesBehind(&*listsBehind_);
  }

  // Hands one record (a piece of the interface file) to its handler.
  void Dispatch(std::string_view record) {
    if (record.empty()) return;
    if (fast_) {
      switch (record[0]) {
        case 'G':
          if (fast_->Activity(record, collectingListValues_, files_.activity)) return;
          break;
        case 'H':
          if (fast_->Relationship(record, files_.relationship)) return;
          break;
        case 'K':
          if (fast_->Assignment(record, files_.resource)) return;
          break;
        case 'N':
          if (settings_.costsEnabled && fast_->Cost(record, files_.cost)) return;
          break;
        default:
          break;
      }
    }
    switch (record[0]) {
      case 'B':
        HandleHeader(record);
        break;
      case 'D':
        HandleResourceDictionary(record);
        break;
      case 'G':
        // The general handler uses the lists and writes activity lines.
        DrainListsBehind();
        HandleActivity(record);
        break;
      case 'H':
        HandleRelationship(record);
        break;
      case 'K':
        HandleAssignment(record);
        break;
      case 'N':
        if (settings_.costsEnabled) HandleCost(record);
        break;
      default:
        break;
    }
  }

 private:
  void DrainListsBehind() {
    if (listsBehind_) listsBehind_->Drain();
  }

  void HandleHeader(std::string_view record) {
    record = TrimTrailing(record);
    if (IsRecordHeader(record)) return;
    ParseHeaderRecord(record, firstDate_, secondDate_, title_);
    std::string day;
    std::string month;
    std::string year;
    if (mode_ == RunMode::kQuorl) {
      std::string_view first(firstDate_);
      std::string_view second(secondDate_);
      day = Cut(first, header_record::kDay);
      month = Cut(first, header_record::kMonth);
      year = Cut(first, header_record::kYear);
      detail_.constraintDay = Cut(second, header_record::kDay);
      detail_.constraintMonth = Cut(second, header_record::kMonth);
      detail_.constraintYear = Cut(second, header_record::kYear);
      ConvertConstraintDate();
    } else {
      StoreCut(settings_.scheduleTitle, sizeof settings_.scheduleTitle,
               AreaText(title_, sizeof title_));
      // The schedule detail file's project date is converted afresh for
      // every header record, so a second one gets the same numeric date.
      day = detail_.projectDay;
      month = detail_.projectMonth;
      year = detail_.projectYear;
    }
    DatePartsToNumeric(&day, &month, &year);
    StoreCut(settings_.projectDateDay, sizeof settings_.projectDateDay, day);
    StoreCut(settings_.projectDateMonth, sizeof settings_.projectDateMonth, month);
    StoreCut(settings_.projectDateYear, sizeof settings_.projectDateYear, year);
    projectDateText_ =
        DateText(settings_.projectDateDay, settings_.projectDateMonth, settings_.projectDateYear);
    WriteProjectLine();
  }

  void WriteProjectLine() {
    std::string_view name = settings_.primaveraProjectName;
    std::string first(name.substr(0, 19));
    if (!first.empty()) first += '1';
    namespace n = network_files;
    std::string_view fields[n::kMiscFieldCount];
    fields[n::kProjectNameField - 1] = first;
    fields[n::kScheduleTitleField - 1] = settings_.scheduleTitle;
    fields[n::kEpsIdField - 1] = std::string_view(settings_.epsId).substr(0, 40);
    fields[n::kEpsNameField - 1] = settings_.epsName;
    fields[n::kObsNameField - 1] = settings_.obsName;
    fields[n::kUserNameField - 1] = settings_.userName;
    fields[n::kPasswordField - 1] = settings_.password;
    fields[n::kFormatField - 1] = "1";
    fields[n::kYearField - 1] = settings_.projectDateYear;
    fields[n::kMonthField - 1] = settings_.projectDateMonth;
    fields[n::kDayField - 1] = settings_.projectDateDay;
    fields[n::kWeekStartDayField - 1] = detail_.weekStartDay;
    fields[n::kDaysPerWeekField - 1] = detail_.daysPerWeek;
    fields[n::kRunModeField - 1] = settings_.runMode;
    std::string line;
    for (std::string_view field : fields) {
      line += field;
      line += n::kMiscSeparator;
    }
    files_.misc.WriteLine(line);
  }

  void HandleResourceDictionary(std::string_view record) {
    record = TrimTrailing(record);
    if (IsRecordHeader(record)) return;
    const int items = CountDictionaryItems(record);
    for (int i = 0; i < items; ++i) {
      namespace d = dictionary_record;
      WriteResourceItem(Cut(record, d::kCode.Nth(i, d::kItemStride)), "MD",
                        Cut(record, d::kDescription.Nth(i, d::kItemStride)), files_.retl);
    }
  }

  void HandleActivity(std::string_view record) {
    record = TrimTrailing(record);
    if (IsRecordHeader(record)) return;
    ActivityFields fields;
    fields.Reset();
    ParseActivityRecord(record, &fields);
    const std::string_view identifier = AreaText(fields.identifier, sizeof fields.identifier);
    ConvertActivityDuration(accounts_, mode_, identifier, fields.duration);
    std::string startDate;
    const bool constrained = SelectStartDate(identifier, &startDate, constraintDateText_);
    // Quorl marks activities that start on the project date with a "B".
    if (mode_ == RunMode::kQuorl && !constrained &&
        CharAt(record, activity_record::kStartMarkColumn) == 'B') {
      startDate = projectDateText_;
    }
    ListCodePositions positions;
    if (collectingListValues_) positions = CollectDerivedCodeValues(record);
    const ActivityLine line{identifier,
                            AreaText(fields.duration, sizeof fields.duration),
                            AreaText(fields.description, sizeof fields.description),
                            startDate,
                            AreaText(fields.contractor, sizeof fields.contractor),
                            AreaText(fields.area, sizeof fields.area),
                            AreaText(fields.userTag, sizeof fields.userTag)};
    const ActivityCodeSource codes{&dictionary_, collectingListValues_ ? &positions : nullptr};
    WriteActivityRecord(line, mode_, codes, files_.activity);
  }

  void HandleRelationship(std::string_view record) {
    record = TrimTrailing(record);
    if (IsRecordHeader(record)) return;
    RelationshipValues values;
    ReadRelationshipRecord(record, mode_ == RunMode::kRuk, &values);
    WriteRelationships(values.identifier, values.Link(0), values.Link(1), values.Link(2),
                       files_.relationship);
  }

  void HandleAssignment(std::string_view record) {
    record = TrimTrailing(record);
    if (IsRecordHeader(record)) return;
    namespace k = assignment_record;
    const std::string_view identifier = Cut(record, k::kIdentifier);
    const int items = CountAssignmentItems(record);
    for (int i = 0; i < items; ++i) {
      const std::string_view quantity = Cut(record, k::kQuantity.Nth(i, k::kItemStride));
      // One implied decimal place: the point goes before the fourth digit.
      char text[6];
      std::size_t n = 0;
      for (std::size_t c = 0; c < quantity.size(); ++c) {
        if (c == 3) text[n++] = '.';
        text[n++] = quantity[c];
      }
      if (quantity.size() == 3) text[n++] = '.';
      WriteResourceAssignment(identifier, Cut(record, k::kCode.Nth(i, k::kItemStride)),
                              std::string_view(text, n), files_.resource);
    }
  }

  void HandleCost(std::string_view record) {
    record = TrimTrailing(record);
    if (IsRecordHeader(record)) return;
    // The cost stream is open in a run with costs.
    (void)cost_.WriteCostLines(accounts_, record, files_.cost);
  }

  P3Project& settings_;
  const RunMode mode_;
  NetworkFiles& files_;
  const CActivityCodeType& dictionary_;
  RepeatedMessages repeatedMessages_;
  EngineeringAccounts accounts_;
  CActivityCost cost_;
  ScheduleDetail detail_;
  std::string constraintDateText_;
  std::string projectDateText_;
  char firstDate_[8];
  char secondDate_[8];
  char title_[44];
  bool collectingListValues_ = false;
  std::optional<FastRecords> fast_;
  // Declared after fast_, which points at it: destroyed (drained and
  // joined) first.
  std::optional<BackgroundListFields> listsBehind_;
};

// Takes the previous run's file out of the way. With a helper thread it is
// renamed beside itself and removed there (a large file takes a while), so
// the new file can be created at once; the thread is joined, and the file
// gone, before the conversion returns.
void RemovePrevious(const std::string& path, BackgroundWrites* background) {
  if (background != nullptr) {
    const std::string aside = path + ".old";
    if (platform::RenameFile(path, aside)) {
      background->Remove(aside);
      return;
    }
  }
  (void)platform::RemoveFile(path);
}
}  // namespace

int ConvertInterfaceFile(P3Project& settings, ConversionReport& report) {
  return ConvertInterfaceFile(settings, ConversionOptions{}, report);
}

int ConvertInterfaceFile(P3Project& settings, const ConversionOptions& options,
                         ConversionReport& report) {
  if (!settings.settingsError.empty()) {
    report.Add(settings.settingsError, "Error", platform::MessageOwner::kFocusWindow);
    return 0;
  }
  NetworkFiles& files = NetworkStreams();
  // The helper thread ends with the call; the guard closes every stream,
  // and so waits for their writes, before it.
  std::optional<BackgroundWrites> background;
  if (options.backgroundWrites) {
    try {
      background.emplace();
    } catch (const std::system_error&) {
      // No thread to be had: every write on this one, as it was.
    }
  }
  NetworkFilesGuard guard(files);

  std::string paths[kNetworkFileCount];
  for (int file = 0; file < kNetworkFileCount; ++file) {
    paths[file] = platform::JoinPath(settings.networkDir, network_files::kNames[file]);
    if (ffile_exists(paths[file].c_str())) {
      RemovePrevious(paths[file], background ? &*background : nullptr);
    }
  }
  const int created = settings.costsEnabled ? kNetworkFileCount : kCost;
  for (int file = 0; file < created; ++file) {
    // Misc.Tmp carries the login's password: for its owner's eyes only.
    const bool ownerOnly = file != kMisc || platform::CreateOwnerOnlyFile(paths[file]);
    if (!ownerOnly ||
        !Stream(files, file).Create(paths[file], background ? &*background : nullptr)) {
      ReportWriteError(report, paths[file]);
      return 0;
    }
  }

  char dataDirectory[kHostBufferSize] = {};
  if (!CzoAppFiles::GetGAVDir(dataDirectory)) return 0;
  dataDirectory[kHostBufferSize - 1] = '\0';
  Conversion conversion(settings, files, ActivityCodeDictionary(), dataDirectory, report);

  const RunMode mode = ParseRunMode(settings.runMode);
  if (mode == RunMode::kQuorl) {
    conversion.StartCollectingListValues(background.has_value());
  } else if (mode == RunMode::kRuk) {
    if (!ActivityCodeDictionary().LoadCodeDictionary(
            platform::JoinPath(dataDirectory, "ZOCODES.STD"), files.code, report)) {
      return 0;
    }
    CCurveType curves;
    if (!curves.CopyCurveDefinitions(platform::JoinPath(dataDirectory, "ZOCODES2.STD"),
                                     settings.costsEnabled ? &files.curve : nullptr, report)) {
      report.SetStatusLine("Error in opening ZOCODES2.STD");
      return 0;
    }
    WriteProcurementResources(files.retl);
    if (!ReadScheduleDetail(platform::JoinPath(settings.networkDir, "sch0000.tmp"),
                            &conversion.detail(), settings.costsEnabled, report)) {
      return 0;
    }
    conversion.ConvertConstraintDate();
  }

  if (options.fastRecords) conversion.UseFastRecords();
  LineReader reader;
  reader.SetBlocks(LineReader::kDefaultBlockSize, options.readAhead);
  const bool opened = reader.Open(settings.interfaceFile);
  std::string_view piece;
  while (opened && reader.ReadPiece(kRecordPieceLimit, &piece)) {
    conversion.BeforePiece(piece);
    // A record ends at its first NUL, as a C text does.
    conversion.Dispatch(reader.piece_plain() ? piece : UpToNul(piece));
    if (reader.at_end()) break;
  }
  reader.Close();
  conversion.FinishCollectingListValues();
  conversion.ReportRepeatCounts();
  if (mode == RunMode::kQuorl) WriteDerivedCodeTypes(files.code);
  if (!opened) return 0;

  // A write that failed (a full disk) shows up when the stream is closed.
  const int failed = guard.Close();
  if (failed >= 0) {
    ReportWriteError(report, paths[failed]);
    return 0;
  }
  return 1;
}

}  // namespace zeb
