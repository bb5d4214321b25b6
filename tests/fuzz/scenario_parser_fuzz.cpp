// Fuzz target for the scenario parser: whatever the text of a scenario file, it is either read
// into a scenario within the contract's limits or refused with a ScenarioError whose message
// names a field. Nothing else may escape (brennwerk-sim would report an internal failure for
// what is the user's mistake), and nothing may crash or touch memory it does not own.
//
// A "firmware" file path is taken out before parsing: following it would fuzz this machine's
// file system rather than the parser (the rules for such files have their own tests).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/model/scenario.h"
#include "sim/model/scenario_files.h"
#include "sim/simulation.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "scenario parser fuzz: %s\n", what);
    std::abort();
}

void CheckRefusal(const bw::sim::ScenarioError& e) {
    const std::string message = e.what();
    Require(!e.field.empty(), "a refusal without a field");
    Require(message.rfind(e.field + ": ", 0) == 0, "a refusal that does not begin with its field");
}

void CheckScenario(const bw::sim::Scenario& s) {
    Require(s.ppi >= 1 && s.ppi <= 100000, "ppi out of range");
    Require(s.until >= 0 && s.dialog_ms >= 0, "a negative time");
    Require(s.board.reply_delay_ms >= 0, "a negative reply delay");
    for (const auto& action : s.operator_actions) Require(action.at >= 0, "an action before 0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    try {
        nlohmann::json j = bw::sim::ParseScenarioText(text, "fuzz.json");
        // No path to follow, and no sample file to read for each input either.
        if (j.is_object() && (!j.contains("firmware") || j["firmware"].is_string()))
            j["firmware"] = nullptr;
        CheckScenario(bw::sim::ParseScenario(j, ""));
    } catch (const bw::sim::ScenarioError& e) {
        CheckRefusal(e);
    }
    return 0;
}
