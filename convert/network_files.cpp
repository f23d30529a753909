/*
 * Builds the one shared set of output streams on first call.
 */
#include "convert/network_files.h"

namespace zeb {

NetworkFiles& NetworkStreams() {
  static NetworkFiles files;
  return files;
}

}  // namespace zeb
