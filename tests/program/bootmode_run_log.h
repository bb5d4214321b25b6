#pragma once
// What the programming-run tests read from the event log (the run's part of it, the bytes on
// the line, the modem lines) and what they expect of the sample firmware.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace bw::testing {

// The log gives times to the thousandth of a millisecond, so a span between two logged times
// is exact to within two thousandths.
constexpr double kSpanToleranceMs = 2e-3;

// The run's events: everything after the alert tone, which the search plays right before it
// starts the run.
inline std::vector<json> RunEvents(const sim::RunResult& r) {
    std::vector<json> out;
    bool in_run = false;
    for (const json& e : r.events) {
        if (in_run) out.push_back(e);
        if (e.at("ev") == "tone") in_run = true;
    }
    return out;
}

inline std::vector<json> Only(const std::vector<json>& events, const std::string& ev) {
    std::vector<json> out;
    for (const json& e : events)
        if (e.at("ev") == ev) out.push_back(e);
    return out;
}

inline int CountOf(const std::vector<json>& events, const std::string& ev) {
    return static_cast<int>(Only(events, ev).size());
}

inline std::vector<std::string> TxWrites(const sim::RunResult& r) {
    std::vector<std::string> out;
    for (const json& e : EventsOf(r, "tx")) out.push_back(e.at("hex").get<std::string>());
    return out;
}

inline std::string Hex(const std::uint8_t* data, std::size_t size) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < size; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

// "DTR+", "RTS-" ... in order.
inline std::vector<std::string> LineChanges(const sim::RunResult& r) {
    std::vector<std::string> out;
    for (const json& e : EventsOf(r, "line"))
        out.push_back(e.at("name").get<std::string>() + (e.at("value").get<bool>() ? "+" : "-"));
    return out;
}

inline std::set<std::string> LinesLeftRaised(const sim::RunResult& r) {
    std::map<std::string, bool> last;
    for (const json& e : EventsOf(r, "line")) last[e.at("name")] = e.at("value").get<bool>();
    std::set<std::string> raised;
    for (const auto& [name, on] : last)
        if (on) raised.insert(name);
    return raised;
}

inline std::vector<std::string> Labels(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const json& e : Only(events, "label")) out.push_back(e.at("text").get<std::string>());
    return out;
}

inline std::vector<int> Positions(const std::vector<json>& events) {
    std::vector<int> out;
    for (const json& e : Only(events, "progress")) out.push_back(e.at("pos").get<int>());
    return out;
}

// The time of the first event of a kind with `field` == `value`; -1 when there is none.
inline double TimeOfFirst(const sim::RunResult& r, const std::string& ev,
                          const std::string& field = "", const json& value = nullptr) {
    for (const json& e : EventsOf(r, ev))
        if (field.empty() || (e.contains(field) && e.at(field) == value))
            return e.at("t").get<double>();
    return -1;
}

// The colour a panel showed when the port was closed (closing turns both panels off).
inline std::string PanelColourAtClose(const std::vector<json>& events, const std::string& panel) {
    std::string colour;
    for (const json& e : events) {
        if (e.at("ev") == "port" && e.at("action") == "close") break;
        if (e.at("ev") == "panel" && e.at("name") == panel) colour = e.at("color");
    }
    return colour;
}

// The sample firmware as the board should hold it after a run: read here from the S2 records
// on their own, independently of the program's reader.
struct SampleFirmware {
    int code_base = -1;
    int data_base = -1;
    std::array<std::uint8_t, 65536> flash{};  // erased (0xFF) except where records put bytes
    int CodePages() const { return (0xFFFF - code_base + 255) / 256; }
    int DataPages() const { return data_base < 0 ? 0 : (0x2BFF - data_base + 255) / 256; }
};

inline int HexByte(const std::string& s, std::size_t at) {
    return std::stoi(s.substr(at, 2), nullptr, 16);
}

inline SampleFirmware ReadSampleFirmware() {
    std::ifstream in(sim::DefaultFirmwarePath());
    if (!in) throw std::runtime_error("sample firmware missing: " + sim::DefaultFirmwarePath());
    SampleFirmware fw;
    fw.flash.fill(0xFF);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("S2", 0) != 0) continue;
        const int count = HexByte(line, 2);
        const int address = HexByte(line, 6) * 256 + HexByte(line, 8);
        const bool data_flash = line[6] == '2';
        int& base = data_flash ? fw.data_base : fw.code_base;
        if (base < 0) base = address;
        for (int i = 0; i < count - 4; ++i)
            fw.flash[(address + i) & 0xFFFF] = static_cast<std::uint8_t>(HexByte(line, 10 + 2 * i));
    }
    return fw;
}

}  // namespace bw::testing
