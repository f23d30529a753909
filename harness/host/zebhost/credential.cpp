// zebhost credential set|clear. The password is only ever read from
// standard input (without echo at a terminal): a command line is visible to
// every user of the machine and kept in shell histories.
#include "harness/host/zebhost/credential.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "api/tools.h"
#include "harness/host/zebhost/exit_codes.h"
#include "platform/platform.h"

namespace zebhost {
namespace {

constexpr char kUsage[] =
    "Usage:\n"
    "  zebhost credential set     reads the default password from standard input\n"
    "                             (one line) and stores it in the user's credential store\n"
    "  zebhost credential clear   removes the stored default password\n"
    "\n"
    "The module uses the default password when neither the user's settings nor the\n"
    "project configuration give one. It is stored as the generic credential\n"
    "\"zebexport/DefaultPassword\". The password is never taken from the command line.\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "zebhost credential: %s\n\n%s", problem, kUsage);
  return kExitUsage;
}

int Failure(const char* what) {
  const std::string reason = zeb::platform::SystemErrorText(zeb::platform::LastErrorCode());
  std::fprintf(stderr, "zebhost credential: %s: %s\n", what, reason.c_str());
  return kExitFailure;
}

int Set() {
  std::optional<std::string> password = zeb::platform::ReadSecretLine("Default password: ");
  if (!password) {
    std::fputs("zebhost credential: no password on standard input\n", stderr);
    return kExitFailure;
  }
  // The importer receives the password as a field of the network files,
  // which end every field in "| ": refused here, where it is set, rather
  // than by every later run.
  if (password->find('|') != std::string::npos) {
    password->assign(password->size(), '\0');
    std::fputs(
        "zebhost credential: the password contains \"|\", the field separator of the network "
        "files, which cannot carry it; nothing was stored. Choose a password without \"|\".\n",
        stderr);
    return kExitFailure;
  }
  const bool stored =
      zeb::platform::WriteUserCredential(zeb::kDefaultPasswordCredential, *password);
  password->assign(password->size(), '\0');
  if (!stored) return Failure("the password could not be stored");
  std::printf("credential: stored %s\n", zeb::kDefaultPasswordCredential);
  return kExitSuccess;
}

int Clear() {
  if (zeb::platform::DeleteUserCredential(zeb::kDefaultPasswordCredential)) {
    std::printf("credential: cleared %s\n", zeb::kDefaultPasswordCredential);
    return kExitSuccess;
  }
  if (zeb::platform::LastErrorCode() == zeb::platform::kErrorNotFound) {
    std::printf("credential: none stored %s\n", zeb::kDefaultPasswordCredential);
    return kExitSuccess;
  }
  return Failure("the password could not be removed");
}

}  // namespace

int CredentialCommand(int argc, char** argv) {
  if (argc == 1 && (std::string_view(argv[0]) == "--help" || std::string_view(argv[0]) == "-h")) {
    std::fputs(kUsage, stdout);
    return kExitSuccess;
  }
  if (argc < 1) return Usage("missing action (set or clear)");
  const std::string_view action = argv[0];
  if (action != "set" && action != "clear") return Usage("unknown action (set or clear)");
  if (argc > 1) {
    // Not echoed: it may be the password itself.
    return Usage(action == "set"
                     ? "the password is read from standard input, not from the command line"
                     : "clear takes no arguments");
  }
  return action == "set" ? Set() : Clear();
}

}  // namespace zebhost
