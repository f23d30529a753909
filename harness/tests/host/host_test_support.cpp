#include "harness/tests/host/host_test_support.h"

#include "harness/host/standin_host.h"

namespace zeb::testing {

std::vector<std::string> HostEvents() {
  std::vector<std::string> events;
  for (int i = 0; i < zebhost_EventCount(); ++i) events.emplace_back(zebhost_EventAt(i));
  return events;
}

std::string LoadProject(const std::string& text, const std::string& baseDirectory) {
  char error[512] = {};
  if (zebhost_LoadProjectText(text.c_str(), baseDirectory.c_str(), error, sizeof error) != 0) {
    return "";
  }
  // A refused load must not give an empty text, which callers take for success.
  return error[0] != '\0' ? std::string(error) : std::string("failed without a reason");
}

}  // namespace zeb::testing
