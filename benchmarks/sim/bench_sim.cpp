// bench_sim [--realtime-ms N] [SCENARIO.json]
// Runs a scenario (examples/demo.json by default) twice: whole, in virtual time, and for its
// first N ms (default 10000; 0: whole) in real time as the demo does. Prints for each the wall
// time, the simulated time, their ratio and the CPU time used.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "sim/simulation.h"

namespace {

struct Measured {
    double wall_ms = 0;
    double cpu_ms = 0;
    double simulated_ms = 0;
    std::string end_state;
};

Measured Measure(const nlohmann::json& scenario, const std::string& base, bool realtime) {
    auto wall_start = std::chrono::steady_clock::now();
    std::clock_t cpu_start = std::clock();
    bw::sim::RunResult r = bw::sim::RunScenario(scenario, base, {false, realtime}, nullptr);
    Measured m;
    m.cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    m.wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start)
            .count();
    m.simulated_ms = r.end_time_ms;
    m.end_state = r.end_state;
    return m;
}

void Print(const char* mode, const Measured& m) {
    std::printf(
        "%-9s simulated %10.1f ms  wall %10.1f ms  simulated/wall %8.2f  cpu %9.1f ms"
        "  cpu/wall %5.1f %%  (%s)\n",
        mode, m.simulated_ms, m.wall_ms, m.simulated_ms / m.wall_ms, m.cpu_ms,
        100.0 * m.cpu_ms / m.wall_ms, m.end_state.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = BW_SOURCE_DIR "/examples/demo.json";
    double realtime_ms = 10000;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--realtime-ms" && i + 1 < argc)
            realtime_ms = std::atof(argv[++i]);
        else
            path = arg;
    }
    try {
        nlohmann::json scenario = bw::sim::LoadScenarioFile(path);
        std::string base = std::filesystem::path(path).parent_path().string();
        // The first run also starts the window toolkit; the second shows the simulator alone.
        Print("virtual", Measure(scenario, base, false));
        Print("virtual", Measure(scenario, base, false));
        if (realtime_ms > 0) scenario["until"] = realtime_ms;
        Print("realtime", Measure(scenario, base, true));
    } catch (const std::exception& e) {
        std::cerr << "bench_sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
