// The usual records of the interface file converted in one pass each: the
// record is read where it lies in the read buffer and its lines are laid
// out from their templates straight in the output buffer. What repeats from
// record to record (durations, lags, the code fields' parts, procurement
// resources) comes from tables filled as the run goes, each entry computed
// once by the general conversion. Every other record (short ones, cost
// records whose account is missing or that warn, unusual digits) is left to
// the general record handlers, which the fast path must match byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "convert/costs.h"
#include "convert/layouts.h"
#include "convert/textio.h"

namespace zeb {

class BackgroundListFields;
class CActivityCodeType;
class EngineeringAccounts;

class FastRecords {
 public:
  // `accounts` converts the durations: those the table learns (never
  // looking an account up) and those of identifiers that take account
  // values, as the general handler does. The two start
  // date texts (the start-constrained activity's and, in Quorl runs, that
  // of activities marked to start on the project date) are read where they
  // are as they change.
  FastRecords(RunMode mode, EngineeringAccounts& accounts, const CActivityCodeType& dictionary,
              const std::string& constraintDateText, const std::string& projectDateText);
  ~FastRecords();
  FastRecords(const FastRecords&) = delete;
  FastRecords& operator=(const FastRecords&) = delete;

  // Converts an activity record (G; `record` as read, up to its first NUL)
  // and true, or false without any effect when it is not a usual one.
  // `collectListValues`: Quorl lists are being collected from the records.
  [[nodiscard]] bool Activity(std::string_view record, bool collectListValues,
                              TextWriter& activityFile);
  // From now on the Quorl list values of the usual activity records are
  // collected, and their code fields laid out, by `lists` (null: on this
  // thread). The activity file holds its full buffers back meanwhile, and
  // `lists` is told before each of them goes out.
  void CollectListValuesBehind(BackgroundListFields* lists) { listsBehind_ = lists; }
  // The same for a relationship record (H).
  [[nodiscard]] bool Relationship(std::string_view record, TextWriter& relationshipFile);
  // The same for a resource assignment record (K).
  [[nodiscard]] bool Assignment(std::string_view record, TextWriter& resourceFile);
  // The same for a cost record (N) of a run with costs.
  [[nodiscard]] bool Cost(std::string_view record, TextWriter& costFile);

 private:
  struct Tables;
  // The duration field (eight characters: the converted text, blanks after
  // it) of four duration digits.
  const char* DurationField(const char* digits);
  // The same for an activity whose identifier takes account values, laid in
  // `field` where no table holds it; null when its account cannot be found
  // (the general handler shows why).
  const char* AccountDurationField(std::string_view identifier, const char* digits, char* field);
  // Lays a converted duration area (eight characters up to a NUL) as a field.
  static void LayDurationField(const char* area, char* field);
  // The RUK code fields of an identifier of twelve digits.
  void LayDictionaryCodeFields(const char* id, const char* userTag, char* fields);
  // The last four characters of a lag's "%5d" hours.
  std::uint32_t Lag(const char* digits);
  // The procurement resource field (eight characters, blanks after the
  // name) of an identifier of twelve digits.
  const char* ProcurementResourceField(std::string_view identifier);

  RunMode mode_;
  EngineeringAccounts& accounts_;
  const CActivityCodeType& dictionary_;
  const std::string& constraintDateText_;
  const std::string& projectDateText_;
  std::unique_ptr<Tables> tables_;
  BackgroundListFields* listsBehind_ = nullptr;
};

}  // namespace zeb
