// Start-up benchmark: time from process start to the main window's construction, and the
// resident memory of the idle program. The parent starts itself as a child several times;
// the child is the real program on the real backends, except that the PC reports no serial
// port (so nothing of this machine is opened) and error dialogs are answered at once.

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_window.h"
#include "platform/application.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_services.h"
#include "platform/observer.h"
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"
#include "window/main_form.h"

// The spawned child gets this environment, which holds the BW_BENCH_CHILD variable set just before
// the spawn.
extern char** environ;

namespace {

// The number of children started. With 10, the median taken after sorting is index 5, the upper of
// the two middle samples.
constexpr int kRuns = 10;
// How long the idle child stays up after its window is constructed before it reads its memory.
constexpr double kIdleMs = 2000;

// CLOCK_MONOTONIC counts from the same point for every process on the machine, so the child's
// stamp can be subtracted from the parent's.
double MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Finds the line that begins with the field name and a colon, such as "VmRSS:   51234 kB". atol
// skips the spaces and stops at " kB". Returns -1 when the field is missing.
long StatusKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

struct NoPorts : bw::Registry {
    std::optional<std::vector<bw::RegValue>> ReadKey(const std::string&) const override {
        return std::nullopt;
    }
};
struct NoDevices : bw::DeviceNamespace {
    std::optional<std::vector<std::string>> Names() const override { return std::nullopt; }
};
struct AnsweredDialogs : bw::Dialogs {
    void ShowMessage(bw::DialogKind, const std::string&, const std::string&) override {}
};

// Acts only on the first window event, printing the moment the window exists. It then schedules
// the memory report and the termination kIdleMs later on the platform's timeline, which runs on
// the real clock.
struct ConstructionStamp : bw::EventObserver {
    bool done = false;
    void OnWindow(const std::string&, int, int, bool) override {
        if (done) return;
        done = true;
        std::printf("constructed %.3f\n", MonotonicMs());
        bw::Services().timeline->ScheduleAt(bw::Services().clock->Now() + kIdleMs, [] {
            std::printf("idle_rss_kb %ld peak_rss_kb %ld\n", StatusKb("VmRSS"), StatusKb("VmHWM"));
            // Standard output is a pipe here and so fully buffered; flushing hands both lines to
            // the parent before the application terminates.
            std::fflush(stdout);
            bw::Application->Terminate();
        });
    }
};

int Child(char* argv0) {
    using namespace bw;
    PlatformBackends b;
    b.clock = MakeRealClock();
    b.timeline = std::make_unique<Timeline>(*b.clock);
    b.windows = MakeQtWindowSystem();
    b.dialogs = std::make_unique<AnsweredDialogs>();
    b.screen = MakeQtScreen();
    b.registry = std::make_unique<NoPorts>();
    b.devices = std::make_unique<NoDevices>();
    b.probe = MakeLinuxPortProbe();
    b.version = MakeLinuxVersionInfo();
    b.cwd = MakeLinuxWorkingDirectory();
    b.files = MakeLinuxFiles();
    b.sound = MakeLinuxSound([] {});
    b.process = MakeLinuxProcess(argv0);
    b.serial = MakeLinuxSerialDevices();
    InstallPlatform(b.View());
    ConstructionStamp stamp;
    // Registered before the window runs so that its first window event reaches the stamp.
    Observers::Add(&stamp);
    return RunProgramWindow(ProgramOptions{});
}

struct Sample {
    double startup_ms = 0;
    long idle_rss_kb = 0, peak_rss_kb = 0;
};

// Starts this same executable as a child with its standard output on a pipe, and parses the two
// lines it prints. The start time is taken just before the spawn.
Sample RunChild(char* self) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Set in the parent's own environment, which `environ` passes to the child, so the child takes
    // the Child branch in main.
    setenv("BW_BENCH_CHILD", "1", 1);
    char* args[] = {self, nullptr};
    pid_t pid = 0;
    const double started = MonotonicMs();
    posix_spawn(&pid, self, &actions, nullptr, args, environ);
    // The parent's copy of the write end is closed so that read returns 0 once the child's copy
    // closes at its exit.
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    close(out[0]);
    waitpid(pid, nullptr, 0);
    Sample s;
    double constructed = 0;
    // If the child printed nothing, every field keeps its zero default.
    std::sscanf(text.c_str(), "constructed %lf\nidle_rss_kb %ld peak_rss_kb %ld", &constructed,
                &s.idle_rss_kb, &s.peak_rss_kb);
    s.startup_ms = constructed - started;
    return s;
}

}  // namespace

int main(int, char** argv) {
    // The environment variable alone decides whether this process measures or is measured.
    if (std::getenv("BW_BENCH_CHILD")) return Child(argv[0]);
    std::vector<Sample> samples;
    for (int i = 0; i < kRuns; ++i) samples.push_back(RunChild(argv[0]));
    // Sorted by start-up time: front and back give min and max, and the idle memory printed is
    // that of the median start-up sample. The peak is the largest peak of any child.
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.startup_ms < b.startup_ms; });
    const Sample& median = samples[kRuns / 2];
    long peak = 0;
    for (const Sample& s : samples) peak = std::max(peak, s.peak_rss_kb);
    std::printf("start to window construction: median %.1f ms (min %.1f, max %.1f) over %d runs\n",
                median.startup_ms, samples.front().startup_ms, samples.back().startup_ms, kRuns);
    std::printf("resident memory while idle: %.1f MiB (peak %.1f MiB; goal under 40 MiB)\n",
                median.idle_rss_kb / 1024.0, peak / 1024.0);
    return 0;
}
