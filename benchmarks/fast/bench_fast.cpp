// bench_fast [--realtime]
// The sample firmware programmed by the normal run and by the fast run (--fast), against
// boards that take different times to erase and to program a page: the program time of each
// (from the window's construction to the process's end, in virtual time), its ending, and the
// wire's floor, the time the run's bytes need at 9600 baud. Goal: the fast run at most 42 s
// against a board that programs at once. With --realtime one fast run is also made in real
// time against the simulated board: wall time / its own timeline (goal: at most 1.01).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/simulation.h"

namespace {

constexpr double kFastGoalMs = 42000;
constexpr double kByteMs = 10.0 / 9600 * 1000;

struct Board {
    const char* name;
    nlohmann::json config;
};

bw::sim::RunResult Run(const nlohmann::json& board, bool fast, bool realtime = false) {
    bw::sim::RunOptions options;
    options.realtime = realtime;
    nlohmann::json scenario = {{"board", board}};
    if (fast) scenario["args"] = nlohmann::json::array({"--fast"});
    return bw::sim::RunScenario(scenario, ".", options);
}

std::string Ending(const bw::sim::RunResult& r) {
    std::string last = r.end_state;
    for (const auto& e : r.events)
        if (e.at("ev") == "dialog") last = e.at("text").get<std::string>();
    return last;
}

// The bytes the normal run sends, at 9600 baud 8N1: the least any run can take. The fast run's
// repeated read-status commands to a busy board are not counted.
double WireFloorMs(const bw::sim::RunResult& r) {
    std::size_t bytes = 0;
    std::string last;
    for (const auto& e : r.events) {
        if (e.at("ev") != "tx") continue;
        const std::string hex = e.at("hex").get<std::string>();
        if (!(hex == "70" && last == "70")) bytes += hex.size() / 2;
        last = hex;
    }
    return bytes * kByteMs;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool realtime = argc > 1 && std::strcmp(argv[1], "--realtime") == 0;
    const Board boards[] = {
        {"programs at once", nlohmann::json::object()},
        {"page_program_ms 250", {{"page_program_ms", 250}}},
        {"erase_ms 9000", {{"erase_ms", 9000}}},
        {"page_program_ms 2500", {{"page_program_ms", 2500}}},
    };
    std::printf("%-22s %12s %12s %12s  %s\n", "board", "normal s", "fast s", "wire s",
                "fast run's ending");
    for (const Board& b : boards) {
        const auto normal = Run(b.config, false);
        const auto fast = Run(b.config, true);
        std::printf("%-22s %12.1f %12.1f %12.1f  %s (normal: %s)\n", b.name,
                    normal.end_time_ms / 1000, fast.end_time_ms / 1000, WireFloorMs(fast) / 1000,
                    Ending(fast).c_str(), Ending(normal).c_str());
        if (b.config.empty())
            std::printf("%-22s fast run %.1f s: goal <= %.0f s %s\n", "", fast.end_time_ms / 1000,
                        kFastGoalMs / 1000, fast.end_time_ms <= kFastGoalMs ? "met" : "missed");
    }
    if (realtime) {
        const auto timeline = Run(nlohmann::json::object(), true);
        const auto start = std::chrono::steady_clock::now();
        const auto real = Run(nlohmann::json::object(), true, true);
        const std::chrono::duration<double, std::milli> wall =
            std::chrono::steady_clock::now() - start;
        std::printf("fast run in real time: wall %.1f ms, timeline %.1f ms, ratio %.4f (%s)\n",
                    wall.count(), timeline.end_time_ms, wall.count() / timeline.end_time_ms,
                    Ending(real).c_str());
    }
    return 0;
}
