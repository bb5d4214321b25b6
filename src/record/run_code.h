#pragma once
// How a run ended, as a stable identifier that scripts and reports can sort by ("ok",
// "id_rejected", "cancelled", ...): the texts shown are German and may be worded anew; these
// names are not.

#include <string>
#include <vector>

#include "run/outcome.h"

namespace bw {

// The code of the first text the run ended with, or of its ending without a text.
std::string RunCode(RunResult result, RunStage stage, const std::vector<std::string>& texts);

}  // namespace bw
