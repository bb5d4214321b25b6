/*
 * Runs a tool's work and maps anything that escapes it to an exit status plus one line on standard
 * error. A ScenarioError gives kToolUnusableScenario; any other exception or thrown value gives
 * kToolInternalFailure.
 */
#include "sim/model/scenario_tool.h"

#include <exception>
#include <iostream>

#include "sim/model/scenario_error.h"

namespace bw::sim {

int RunScenarioTool(const char* tool, const std::function<int()>& work) {
    try {
        return work();
    } catch (const ScenarioError& e) {
        std::cerr << tool << ": unusable scenario: " << e.what() << "\n";
        return kToolUnusableScenario;
    } catch (const std::exception& e) {
        std::cerr << tool << ": internal failure: " << e.what() << "\n";
        return kToolInternalFailure;
    } catch (...) {
        std::cerr << tool << ": internal failure\n";
        return kToolInternalFailure;
    }
}

}  // namespace bw::sim
