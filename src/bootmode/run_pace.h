#pragma once
// The pace of the programming run. The normal run gives the board fixed waits; the fast run
// (`--fast`) asks the board when it is ready instead and leaves out the pauses that wait for
// nothing. Chosen on the command line, before the run starts.

#include "options/program_options.h"

namespace bw {

inline bool FastRun() {
    return FastRunAsked();
}

}  // namespace bw
