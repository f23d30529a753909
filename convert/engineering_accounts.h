// The host's engineering account file (ENGACCTS.STD): the durations and
// spending curves of the accounts of RUK activities.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "convert/repeated_messages.h"

namespace zeb {

// The host's engineering account file (ENGACCTS.STD) of one run. Reads the
// file at most once, on the first lookup, and answers every lookup as a
// fresh scan of the file would: the first matching line wins, and every
// failed lookup (the file missing included) reports its message to
// `report`, through `repeats` when given (the first of a kind reported, the
// later ones counted).
class EngineeringAccounts {
 public:
  EngineeringAccounts(std::string dataDirectory, ConversionReport& report,
                      RepeatedMessages* repeats = nullptr);
  ~EngineeringAccounts();
  EngineeringAccounts(const EngineeringAccounts&) = delete;
  EngineeringAccounts& operator=(const EngineeringAccounts&) = delete;

  // The file's path: the data directory and ENGACCTS.STD.
  const std::string& path() const { return path_; }

  // Looks the account of `identifier` up. For the item "DURATION" copies up
  // to four duration characters into `destination`; for any other item
  // stores the spending curve character in destination[0]. 0 when found,
  // 1 (its message reported) when not; `destination` is untouched then.
  [[nodiscard]] int LookupEngineeringAccount(std::string_view identifier, std::string_view item,
                                             char* destination);

  // What the file gives an account: the duration characters a "DURATION"
  // lookup copies and the spending curve character, when the line has one.
  struct Account {
    char duration[4];
    unsigned char durationSize = 0;
    char curve = '\0';
    bool hasCurve = false;
  };
  // The account of `identifier`, or null when the file cannot be opened or
  // holds no such account. Reports nothing: a caller that gets null looks
  // the account up, which reports why.
  [[nodiscard]] const Account* Find(std::string_view identifier);

 private:
  struct Index;
  std::string path_;
  ConversionReport& report_;
  RepeatedMessages* repeats_;
  std::unique_ptr<Index> index_;
};

}  // namespace zeb
