// Activity durations, the engineering account file, resource assignments
// and the start date of the start-constrained activity.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "convert/repeated_messages.h"
#include "convert/textio.h"

namespace zeb {

// The host's engineering account file (ENGACCTS.STD) of one run. Reads the
// file at most once, on the first lookup, and answers every lookup as a
// fresh scan of the file would: the first matching line wins, and every
// failed lookup (the file missing included) shows its message, through
// `messages` when given (the first of a kind shown, the later ones counted).
class EngineeringAccounts {
 public:
  explicit EngineeringAccounts(std::string dataDirectory, RepeatedMessages* messages = nullptr);
  ~EngineeringAccounts();
  EngineeringAccounts(const EngineeringAccounts&) = delete;
  EngineeringAccounts& operator=(const EngineeringAccounts&) = delete;

  // The file's path: the data directory and ENGACCTS.STD.
  const std::string& path() const { return path_; }

  // Looks the account of `identifier` up. For the item "DURATION" copies up
  // to four duration characters into `destination`; for any other item
  // stores the spending curve character in destination[0]. 0 when found,
  // 1 (after the message box) when not; `destination` is untouched then.
  int LookupEngineeringAccount(std::string_view identifier, std::string_view item,
                               char* destination);

 private:
  struct Index;
  std::string path_;
  RepeatedMessages* messages_;
  std::unique_ptr<Index> index_;
};

// Rewrites the duration text (area of 8) in hours of an eight-hour day, by
// the run mode; RUK identifiers beginning "0002" take their duration from
// the engineering account file.
void ConvertActivityDuration(EngineeringAccounts& accounts, std::string_view runMode,
                             std::string_view identifier, char* duration);

// Writes one Resource.Tmp line.
void WriteResourceAssignment(std::string_view identifier, std::string_view code,
                             std::string_view quantity, TextWriter& resourceFile);

// Sets the start date text: the constraint date text for the
// start-constrained activity (true), else empty (false).
bool SelectStartDate(std::string_view identifier, std::string* startDate,
                     std::string_view constraintDateText);

}  // namespace zeb
