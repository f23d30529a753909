// The common ground of the discovery and import run tests: a temporary
// folder, the environment variables of Java and the Integration API cleared,
// the registry keys the tests write, a stand-in host project and the
// recorded message boxes.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/host/standin_host.h"
#include "harness/tests/host/host_test_support.h"
#include "platform/platform.h"
#include "tests/load/test_support.h"
#include "tests/support/files.h"

namespace zeb::testing {

class LoaderFixture : public ::testing::Test {
 protected:
  LoaderFixture()
      : javaHome_("JAVA_HOME", std::nullopt),
        integrationHome_("INTG_HOME", std::nullopt),
#ifdef _WIN32
        machine_(platform::RegistryRoot::kLocalMachine, "SOFTWARE\\" + UniqueKeyName()),
#else
        machine_(platform::RegistryRoot::kLocalMachine, ""),
#endif
        installDirectory_(temp_.MakeDirectory("Host")) {
    zebhost_Reset();
  }
  ~LoaderFixture() override { zebhost_Reset(); }

  // Makes the stand-in host answer with the installation directory and,
  // when given, the user's "IntegrationRoot" setting.
  void LoadHost(const std::optional<std::string>& integrationRoot) {
    std::string text =
        "[Project]\nName=Loader test\n[Host]\nInstallDir=" + installDirectory_ + "\n";
    if (integrationRoot) text += "[Settings\\Schedule]\nIntegrationRoot=" + *integrationRoot + "\n";
    char error[256] = {};
    ASSERT_NE(zebhost_LoadProjectText(text.c_str(), temp_.path().c_str(), error, sizeof error), 0)
        << error;
  }

  // The recorded host events (status lines, error dialog).
  static std::string Join(const std::string& directory, const std::string& name) {
    return directory + platform::kPathSeparator + name;
  }

  TempDirectory temp_;
  ScopedEnvironment javaHome_;
  ScopedEnvironment integrationHome_;
  // Where the Java runtime tests keep their runtime keys (below
  // HKEY_LOCAL_MACHINE); natively the whole in-memory registry.
  TestRegistry machine_;
  platform::MessageRecorder recorder_;
  std::string installDirectory_;
};

}  // namespace zeb::testing
