#include "convert/engineering_accounts.h"

#include <cstring>
#include <unordered_map>

#include "convert/fields.h"
#include "convert/textio.h"
#include "platform/platform.h"

namespace zeb {
namespace {

constexpr std::size_t kAccountPieceChars = 250;
constexpr std::size_t kAccountKeyColumn = 3;
constexpr std::size_t kAccountKeyChars = 10;
constexpr std::size_t kCurveColumn = 60;
constexpr std::size_t kDurationColumn = 70;
constexpr std::size_t kDurationChars = 4;

}  // namespace

// What a scan of the file yields for one account key: the first matching
// line's duration characters and spending curve character.
struct EngineeringAccounts::Index {
  struct Account {
    char duration[kDurationChars];
    unsigned char durationSize = 0;
    char curve = '\0';
    bool hasCurve = false;
  };
  bool loaded = false;
  bool opened = false;
  std::unordered_map<std::string, Account> accounts;

  void Load(const std::string& path);
};

void EngineeringAccounts::Index::Load(const std::string& path) {
  loaded = true;
  LineReader reader;
  opened = reader.Open(path);
  if (!opened) return;
  std::string_view piece;
  while (reader.ReadPiece(kAccountPieceChars, &piece)) {
    std::string_view line = UpToNul(piece);
    // A piece too short to reach the key's first column holds no key.
    if (line.size() < kAccountKeyColumn) continue;
    std::string key(Cut(line, kAccountKeyColumn, kAccountKeyChars));
    auto [entry, inserted] = accounts.try_emplace(std::move(key));
    if (!inserted) continue;  // the first matching line wins
    Account& account = entry->second;
    // The duration stops early at a line feed or at the end of the piece; a
    // line that ends before column 70 has none to give.
    std::string_view duration = Cut(line, kDurationColumn, kDurationChars);
    std::size_t n = 0;
    while (n < duration.size() && duration[n] != '\n') ++n;
    if (n > 0) std::memcpy(account.duration, duration.data(), n);
    account.durationSize = static_cast<unsigned char>(n);
    // Column 60 counts only when the line reaches it with a character of its
    // own (not its line feed).
    if (line.size() > kCurveColumn && line[kCurveColumn] != '\n') {
      account.curve = line[kCurveColumn];
      account.hasCurve = true;
    }
  }
}

EngineeringAccounts::EngineeringAccounts(std::string dataDirectory, RepeatedMessages* messages)
    : path_(platform::JoinPath(dataDirectory, "ENGACCTS.STD")),
      messages_(messages),
      index_(std::make_unique<Index>()) {}

EngineeringAccounts::~EngineeringAccounts() = default;

int EngineeringAccounts::LookupEngineeringAccount(std::string_view identifier,
                                                  std::string_view item, char* destination) {
  if (!index_->loaded) index_->Load(path_);
  if (!index_->opened) {
    ShowRepeatable(messages_, RepeatedMessage::kAccountFileUnreadable,
                   "Could not open file " + path_ + " for reading.", nullptr, path_);
    return 1;
  }
  std::string_view id = UpToNul(identifier);
  // At most ten characters: no heap allocation for the key.
  std::string key(Cut(id, 0, kAccountKeyChars));
  auto found = index_->accounts.find(key);
  if (found == index_->accounts.end()) {
    std::string text = "Activity ID ";
    text.append(id);
    text.append(" not found in file ").append(path_).append(".");
    ShowRepeatable(messages_, RepeatedMessage::kAccountNotFound, text, nullptr, path_);
    return 1;
  }
  const Index::Account& account = found->second;
  if (item == "DURATION") {
    std::memcpy(destination, account.duration, account.durationSize);
  } else if (account.hasCurve) {
    destination[0] = account.curve;
  }
  return 0;
}

}  // namespace zeb
