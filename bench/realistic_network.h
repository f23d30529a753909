// The network of a generated project as a real estimate gives it: areas times disciplines,
// each discipline a chain of work in each area, the disciplines of an area overlapping (start
// to start and finish to finish with lags) and linked front by front, procurement feeding the
// first work of its discipline in each area, a few site-access activities with the run's
// start-no-earlier-than date, milestones at the project's start, each area's completion and
// the project's end, about two relationships per activity and one area a little longer than
// the others, so that the critical path runs through a fraction of the activities. The
// project spans about one and a half to two and a half years at any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb::bench {

struct RealisticLink {
  std::uint32_t successor;  // activity index
  char type;                // the interface file's letter: ' ' FS, 'S' SS, 'F' FF
  std::uint16_t lagDays;    // whole working days
};

struct RealisticActivity {
  std::string identifier;   // 12 characters (RUK: area, kind, account as the codes derive)
  std::string description;  // at most 33 characters
  std::string userTag;      // 12 characters; its first three name the discipline
  std::uint32_t tenthDays;  // duration in tenths of a day (G record columns 72-75)
  std::uint32_t firstLink;  // its successors: links[firstLink, firstLink + linkCount)
  std::uint32_t linkCount;
};

struct RealisticNetwork {
  std::vector<RealisticActivity> activities;
  std::vector<RealisticLink> links;
};

// `activities` activities (at least 40) in a network of the shape above; the same seed gives
// the same network.
RealisticNetwork MakeRealisticNetwork(std::uint64_t activities, std::uint64_t seed);

}  // namespace zeb::bench
