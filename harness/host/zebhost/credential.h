// zebhost credential: the module's default password in the user's
// credential store.
#pragma once

namespace zebhost {

// Runs "zebhost credential ARGS..." (`argc` and `argv` from the word after
// "credential"): "set" stores the password read from standard input, "clear"
// removes it. The exit status of the command.
int CredentialCommand(int argc, char** argv);

}  // namespace zebhost
