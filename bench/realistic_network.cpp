#include "bench/realistic_network.h"

#include <algorithm>
#include <cstdio>

namespace zeb::bench {
namespace {

std::uint64_t Hash(std::uint64_t seed, std::uint64_t index, std::uint64_t salt) {
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + index * 0xBF58476D1CE4E5B9ull + salt;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string Text(const char* format, unsigned long long a, unsigned long long b = 0,
                 unsigned long long c = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// The disciplines in the order their work follows in an area; the first three letters of the
// user tag are the code of the third code type.
struct Discipline {
  const char* tag;
  const char* work;
  bool procured;  // its material is ordered first
};
constexpr Discipline kDisciplines[] = {
    {"CIV", "FOUNDATIONS", false}, {"STL", "STEELWORK", true}, {"EQP", "SET EQUIPMENT", true},
    {"PIP", "PIPING", true},       {"ELE", "CABLING", true},   {"INS", "INSTRUMENTS", true},
    {"INL", "INSULATION", false},  {"PNT", "PAINTING", false},
};
constexpr int kDisciplineCount = sizeof kDisciplines / sizeof kDisciplines[0];
constexpr int kAccess = 6;  // site-access activities with the start-no-earlier-than date

}  // namespace

RealisticNetwork MakeRealisticNetwork(std::uint64_t count, std::uint64_t seed) {
  count = std::max<std::uint64_t>(count, 40);
  // Areas of about 400 activities, at most 90 (the area codes AR01 to AR90).
  int areas = static_cast<int>(std::clamp<std::uint64_t>(count / 400, 2, 90));
  int procured = 0;
  for (const Discipline& d : kDisciplines) procured += d.procured ? 1 : 0;
  // Project milestones (start, mechanical completion, commissioning, finish), the access
  // activities, one completion milestone and the orders per area; the rest is chains.
  std::uint64_t fixed = 4 + kAccess + static_cast<std::uint64_t>(areas) * (1 + procured);
  std::uint64_t work = count > fixed ? count - fixed : 0;
  std::uint64_t perChain = std::max<std::uint64_t>(1, work / (areas * kDisciplineCount));
  std::uint64_t extra = work - std::min(work, perChain * areas * kDisciplineCount);

  RealisticNetwork net;
  net.activities.reserve(count);
  std::vector<std::vector<RealisticLink>> successors;
  successors.reserve(count);
  auto add = [&](std::string id, std::string description, std::string tag, std::uint32_t tenths) {
    net.activities.push_back({std::move(id), std::move(description), std::move(tag), tenths, 0, 0});
    successors.emplace_back();
    return static_cast<std::uint32_t>(net.activities.size() - 1);
  };
  auto link = [&](std::uint32_t from, std::uint32_t to, char type, std::uint16_t lag) {
    successors[from].push_back({to, type, lag});
  };
  std::uint64_t serial = 0;
  // Area 91: the project's milestones and commissioning.
  std::uint64_t milestones = 0;
  auto project = [&](const char* text, std::uint32_t tenths) {
    std::uint64_t n = milestones++;
    return add(Text("9100000%05llu", n), text, Text("PRJ-%08llu", n), tenths);
  };
  std::uint32_t start = project("PROJECT START", 0);
  // Site access: the identifiers that take the run's constraint date.
  std::vector<std::uint32_t> access;
  for (int k = 0; k < kAccess; ++k) {
    access.push_back(
        add(Text("0009000107%02llu", k), Text("SITE ACCESS %02llu", k), Text("SIT-%08llu", k), 50));
    link(start, access.back(), ' ', 0);
  }
  std::vector<std::uint32_t> completions;
  for (int a = 1; a <= areas; ++a) {
    // One area a quarter longer than the others: the critical path runs through it.
    std::uint64_t stretch = a == 1 ? 125 : 100;
    std::vector<std::vector<std::uint32_t>> chains(kDisciplineCount);
    for (int d = 0; d < kDisciplineCount; ++d) {
      std::uint64_t n = perChain + (extra > 0 ? 1 : 0);
      if (extra > 0) --extra;
      // A chain of work takes about 300 working days whatever its length.
      std::uint64_t mean = std::max<std::uint64_t>(10, 3000 / n);
      for (std::uint64_t s = 0; s < n; ++s) {
        std::uint64_t h = Hash(seed, serial, static_cast<std::uint64_t>(a) * 16 + d);
        std::uint64_t tenths = (mean / 2 + h % mean) * stretch / 100;
        tenths = std::max<std::uint64_t>(10, tenths / 10 * 10);  // whole days
        std::string id = Text("%02llu%01llu%04llu", a, d + 1, s % 10000) +
                         Text("%05llu", 100 + d * 100 + (h >> 20) % 100);
        chains[d].push_back(add(id,
                                Text("AR%02llu ", a) + kDisciplines[d].work + Text(" %llu", s + 1),
                                std::string(kDisciplines[d].tag) + Text("-%08llu", serial),
                                static_cast<std::uint32_t>(std::min<std::uint64_t>(tenths, 9990))));
        ++serial;
      }
    }
    for (int d = 0; d < kDisciplineCount; ++d) {
      const auto& c = chains[d];
      for (std::size_t s = 1; s < c.size(); ++s) link(c[s - 1], c[s], ' ', 0);
      if (d == 0) {
        // Civil work begins once the site is open: one access activity per group of areas.
        link(access[(a - 1) % kAccess], c.front(), ' ', 0);
        continue;
      }
      // The next discipline follows the one before front by front: its work on a front after
      // the same front of the one before, and overlapping it, started a month after it and
      // finished two weeks after it.
      const auto& before = chains[d - 1];
      link(before.front(), c.front(), 'S', 20);
      link(before.back(), c.back(), 'F', 10);
      for (std::size_t s = 1; s + 1 < c.size(); ++s) {
        std::size_t f = s * before.size() / c.size();
        link(before[f], c[s], ' ', 0);
      }
    }
    std::uint32_t done = add(Text("%02llu99991%05llu", a, 0),
                             Text("AR%02llu MECHANICAL COMPLETE", a), Text("MLS-%08llu", a), 0);
    for (int d = 0; d < kDisciplineCount; ++d) link(chains[d].back(), done, ' ', 0);
    completions.push_back(done);
    // Orders: material of each procured discipline, delivered before its first work.
    int k = 0;
    for (int d = 0; d < kDisciplineCount; ++d) {
      if (!kDisciplines[d].procured) continue;
      std::uint64_t h = Hash(seed, static_cast<std::uint64_t>(a) * 16 + d, 9);
      std::uint32_t order = add(Text("0001%02llu%01llu", a, d + 1) + Text("%05llu", 400 + k), "",
                                std::string(kDisciplines[d].tag) + Text("-%08llu", serial), 0);
      ++serial;
      ++k;
      net.activities[order].description =
          std::string("ORDER ") + kDisciplines[d].work + Text(" AR%02llu", a);
      // 40 to 130 working days of manufacture and delivery.
      net.activities[order].tenthDays = static_cast<std::uint32_t>(400 + h % 91 * 10);
      link(start, order, ' ', 0);
      link(order, chains[d].front(), ' ', static_cast<std::uint16_t>(h % 5 == 0 ? 5 : 0));
    }
  }
  std::uint32_t mechanical = project("MECHANICAL COMPLETION", 0);
  for (std::uint32_t c : completions) link(c, mechanical, ' ', 0);
  std::uint32_t commissioning = project("COMMISSIONING", 400);
  link(mechanical, commissioning, ' ', 0);
  std::uint32_t finish = project("PROJECT FINISH", 0);
  link(commissioning, finish, ' ', 0);

  net.links.reserve(count * 2);
  for (std::size_t i = 0; i < net.activities.size(); ++i) {
    net.activities[i].firstLink = static_cast<std::uint32_t>(net.links.size());
    net.activities[i].linkCount = static_cast<std::uint32_t>(successors[i].size());
    net.links.insert(net.links.end(), successors[i].begin(), successors[i].end());
  }
  return net;
}

}  // namespace zeb::bench
