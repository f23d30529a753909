#include "convert/engineering_accounts.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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

// What a scan of the file yields for each account key: the first matching
// line's duration characters and spending curve character. Keys (at most
// ten characters) are packed into two words, in a table of open addressing
// at most half full, so a lookup hashes no text and allocates nothing.
struct EngineeringAccounts::Index {
  struct Key {
    std::uint64_t head = 0;  // characters 0 to 7
    std::uint32_t tail = 0;  // characters 8 and 9, and the key's length
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    Key key;
    bool used = false;
    Account account;
  };
  bool loaded = false;
  bool opened = false;
  std::vector<Slot> slots = std::vector<Slot>(64);
  std::size_t count = 0;

  static Key KeyOf(std::string_view text) {
    Key key;
    char chars[kAccountKeyChars] = {};
    std::memcpy(chars, text.data(), text.size());
    std::memcpy(&key.head, chars, 8);
    key.tail = static_cast<std::uint32_t>(static_cast<unsigned char>(chars[8])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(chars[9])) << 8 |
               static_cast<std::uint32_t>(text.size()) << 16;
    return key;
  }
  std::size_t Home(const Key& key) const {
    // Every character reaches the low bits the slot is taken from.
    std::uint64_t mixed = key.head * 0x9E3779B97F4A7C15ull ^ key.tail;
    mixed ^= mixed >> 32;
    mixed *= 0xD6E8FEB86659FD93ull;
    mixed ^= mixed >> 32;
    return static_cast<std::size_t>(mixed) & (slots.size() - 1);
  }
  // The slot of `key`: its own, or the empty one where it would go.
  Slot& SlotOf(const Key& key) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = Home(key);
    while (slots[i].used && !(slots[i].key == key)) i = (i + 1) & mask;
    return slots[i];
  }
  // The account of `key`, added empty when it is not there yet; false for
  // one already there (the first matching line wins).
  Account* Add(std::string_view text) {
    if ((count + 1) * 2 > slots.size()) {
      std::vector<Slot> old = std::exchange(slots, std::vector<Slot>(slots.size() * 2));
      for (const Slot& slot : old) {
        if (slot.used) SlotOf(slot.key) = slot;
      }
    }
    const Key key = KeyOf(text);
    Slot& slot = SlotOf(key);
    if (slot.used) return nullptr;
    slot.used = true;
    slot.key = key;
    ++count;
    return &slot.account;
  }
  const Account* Find(std::string_view text) {
    const Slot& slot = SlotOf(KeyOf(text));
    return slot.used ? &slot.account : nullptr;
  }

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
    Account* added = Add(Cut(line, kAccountKeyColumn, kAccountKeyChars));
    if (added == nullptr) continue;  // the first matching line wins
    Account& account = *added;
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

EngineeringAccounts::EngineeringAccounts(std::string dataDirectory, ConversionReport& report,
                                         RepeatedMessages* repeats)
    : path_(platform::JoinPath(dataDirectory, "ENGACCTS.STD")),
      report_(report),
      repeats_(repeats),
      index_(std::make_unique<Index>()) {}

EngineeringAccounts::~EngineeringAccounts() = default;

int EngineeringAccounts::LookupEngineeringAccount(std::string_view identifier,
                                                  std::string_view item, char* destination) {
  if (!index_->loaded) index_->Load(path_);
  if (!index_->opened) {
    ReportRepeatable(report_, repeats_, RepeatedMessage::kAccountFileUnreadable,
                     "Could not open file " + path_ + " for reading.", nullptr, path_);
    return 1;
  }
  std::string_view id = UpToNul(identifier);
  const Account* found = index_->Find(Cut(id, 0, kAccountKeyChars));
  if (found == nullptr) {
    std::string text = "Activity ID ";
    text.append(id);
    text.append(" not found in file ").append(path_).append(".");
    ReportRepeatable(report_, repeats_, RepeatedMessage::kAccountNotFound, text, nullptr, path_);
    return 1;
  }
  const Account& account = *found;
  if (item == "DURATION") {
    std::memcpy(destination, account.duration, account.durationSize);
  } else if (account.hasCurve) {
    destination[0] = account.curve;
  }
  return 0;
}

const EngineeringAccounts::Account* EngineeringAccounts::Find(std::string_view identifier) {
  if (!index_->loaded) index_->Load(path_);
  if (!index_->opened) return nullptr;
  return index_->Find(Cut(UpToNul(identifier), 0, kAccountKeyChars));
}

}  // namespace zeb
