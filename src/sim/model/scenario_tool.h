#pragma once
// The end of a scenario tool (brennwerk-sim, brennwerk-ft232r): a scenario that cannot be used
// and any other failure each end with their own exit status and one line on standard error.

#include <functional>

namespace bw::sim {

inline constexpr int kToolInternalFailure = 1;
inline constexpr int kToolUnusableScenario = 2;

// What `work` returns. A ScenarioError it throws ends with "TOOL: unusable scenario: …" and
// kToolUnusableScenario, anything else with "TOOL: internal failure…" and kToolInternalFailure.
int RunScenarioTool(const char* tool, const std::function<int()>& work);

}  // namespace bw::sim
