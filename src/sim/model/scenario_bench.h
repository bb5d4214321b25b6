#pragma once
// The parts of a scenario that make a bench of it: the board behind each port ("boards") and
// converters plugged in and taken away while the program runs (the "plug" and "unplug"
// actions of "operator").

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/model/scenario.h"
#include "sim/model/scenario_fields.h"

namespace bw::sim {

// A port name as a plug names it: 1 to 32 letters and digits ("COM9").
std::string PortNameField(const Field& f);
// A converter's USB serial number: 1 to 32 letters and digits ("FTZZ0002").
std::string SerialNumberField(const Field& f);

// "boards": {"COM5": {...}, ...}, each entry's fields over the board defaults.
std::vector<PortBoard> ParseBoards(const Field& f);

// Checks what only the whole scenario tells: every "boards" entry has a board port to stand
// behind, a plug finds its port without a device, an unplug finds a converter to take away
// (in the order of their times). `root` is the scenario's JSON, for the names of the fields.
void CheckBench(const nlohmann::json& root, const Scenario& s);

}  // namespace bw::sim
