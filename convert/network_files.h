// The network files of a run: one module-wide text stream per file, closed
// (writing nothing) outside a conversion.
#pragma once

#include "convert/textio.h"

namespace zeb {

struct NetworkFiles {
  TextWriter activity;      // Activity.Tmp
  TextWriter relationship;  // Relationship.Tmp
  TextWriter resource;      // Resource.Tmp
  TextWriter retl;          // Retl.Tmp
  TextWriter code;          // Code.Tmp
  TextWriter misc;          // Misc.Tmp
  TextWriter cost;          // Cost.Tmp
  TextWriter curve;         // Curve.Tmp
};

// The module's network file streams.
NetworkFiles& NetworkStreams();

}  // namespace zeb
