// Runs one whole programming run of the sample firmware in real time against the simulated
// board and reports how closely the real run keeps to its own timeline (the sum of its waits
// and wire times, taken from the same run in virtual time) and how much CPU time it uses.
// Goals: wall time / timeline at most 1.01; CPU time under 1 s.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "sim/simulation.h"

namespace {

constexpr double kTimelineGoal = 1.01;
constexpr double kCpuGoalSeconds = 1.0;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool EndedWell(const bw::sim::RunResult& r) {
    return r.end_state == "ended" && r.exit_code == 0;
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const nlohmann::json scenario = nlohmann::json::object();  // a healthy board, the sample file

    const bw::sim::RunResult timeline = bw::sim::RunScenario(scenario, ".");
    if (!EndedWell(timeline)) {
        std::cerr << "bench_run: the virtual run did not end well (" << timeline.end_state << ")\n";
        return 1;
    }
    std::printf("timeline (virtual run):   %10.1f ms\n", timeline.end_time_ms);

    const double cpu_before = CpuSeconds();
    const auto wall_before = std::chrono::steady_clock::now();
    bw::sim::RunOptions options;
    options.realtime = true;
    const bw::sim::RunResult real = bw::sim::RunScenario(scenario, ".", options);
    const std::chrono::duration<double, std::milli> wall =
        std::chrono::steady_clock::now() - wall_before;
    const double cpu = CpuSeconds() - cpu_before;
    if (!EndedWell(real)) {
        std::cerr << "bench_run: the real-time run did not end well (" << real.end_state << ")\n";
        return 1;
    }

    const double ratio = wall.count() / timeline.end_time_ms;
    std::printf("wall time (real run):     %10.1f ms\n", wall.count());
    std::printf("wall / timeline:          %10.4f  (goal <= %.2f: %s)\n", ratio, kTimelineGoal,
                ratio <= kTimelineGoal ? "met" : "missed");
    std::printf("CPU time of the run:      %10.3f s   (goal < %.1f s: %s)\n", cpu, kCpuGoalSeconds,
                cpu < kCpuGoalSeconds ? "met" : "missed");
    return 0;
}
