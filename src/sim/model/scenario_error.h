#pragma once
// What the scenario reader throws at a scenario it cannot use.

#include <stdexcept>
#include <string>
#include <utility>

namespace bw::sim {

// An unusable scenario; `field` names the offending field (for example "board.cts").
struct ScenarioError : std::runtime_error {
    ScenarioError(std::string field, const std::string& message)
        : std::runtime_error(message), field(std::move(field)) {}
    std::string field;
};

}  // namespace bw::sim
