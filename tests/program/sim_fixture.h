#pragma once
// Runs scenarios through the simulator and reads the event log.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sim/simulation.h"

namespace bw::testing {

using nlohmann::json;

inline sim::RunResult Simulate(const json& scenario) {
    return sim::RunScenario(scenario, BW_SOURCE_DIR "/examples");
}

// Every event of one kind, in order.
inline std::vector<json> EventsOf(const sim::RunResult& r, const std::string& ev) {
    std::vector<json> out;
    for (const json& e : r.events)
        if (e.at("ev") == ev) out.push_back(e);
    return out;
}

inline std::vector<std::string> DialogTexts(const sim::RunResult& r) {
    std::vector<std::string> out;
    for (const json& e : EventsOf(r, "dialog")) out.push_back(e.at("text").get<std::string>());
    return out;
}

// The last event of a kind that matches `field` == `value`, if any.
inline std::optional<json> LastWhere(const sim::RunResult& r, const std::string& ev,
                                     const std::string& field, const json& value) {
    std::optional<json> last;
    for (const json& e : EventsOf(r, ev))
        if (e.contains(field) && e.at(field) == value) last = e;
    return last;
}

// The enabled state a control was last given, or `initial` when it was never set.
inline bool LastEnabled(const sim::RunResult& r, const std::string& control, bool initial = true) {
    auto e = LastWhere(r, "enabled", "control", control);
    return e ? e->at("value").get<bool>() : initial;
}

// True when the port was open at the end of the run.
inline bool PortOpenAtEnd(const sim::RunResult& r) {
    bool open = false;
    for (const json& e : EventsOf(r, "port")) open = e.at("action") == "open";
    return open;
}

}  // namespace bw::testing
