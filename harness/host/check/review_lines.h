// The schedule review in the importer's check report (its "health:",
// "compare:" and "why:" lines) told in the user's terms: an activity's
// Activity.Tmp line becomes the interface record that wrote it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/host/check/analysis.h"

namespace zebhost::check {

// True for a line of the review.
bool IsReviewLine(std::string_view line);

// The review's lines as zebhost prints them: each "Activity.Tmp line N: ID"
// of a health line becomes the place of the N-th activity record; of the
// comparison's lines the summary and the reasons are kept whole and the
// changes per activity or relationship after the first `listed` counted.
std::vector<std::string> DescribeReview(const std::vector<std::string>& lines,
                                        const Analysis& analysis, std::string_view interfaceName,
                                        std::size_t listed = 20);

// The warning that the health lines give when a metric fails ("schedule
// health: 3 of 10 metrics fail: 1 Logic, ..."); none when every one passes.
std::optional<std::string> HealthWarning(const std::vector<std::string>& lines);

}  // namespace zebhost::check
