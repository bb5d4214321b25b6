// brennwerk-ft232r [--listen 127.0.0.1:3240] [--serial A6008isP] [--board-out FILE]
//                  [--flash-out FILE] [--timing-log FILE] [--latency-only] SCENARIO.json
// Serves an emulated FT232R with the scenario's board behind it over USB/IP (bus id "1-1"),
// for a real kernel to attach through vhci-hcd; --serial "" serves no serial number string.
// Prints "ready <port>" once it listens. Ends on SIGTERM or SIGINT, or when the imported
// connection ends, writing what the board holds.
// Exit status: 0 served and ended, 2 unusable scenario or command line, 1 internal failure.

#include <signal.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "sim/ft232r/ft232r_chip.h"
#include "sim/ft232r/ft232r_descriptors.h"
#include "sim/ft232r/ft232r_device.h"
#include "sim/ft232r/timing_log.h"
#include "sim/ft232r/usbip_server.h"
#include "sim/model/board_summary.h"
#include "sim/model/scenario.h"
#include "sim/model/scenario_tool.h"
#include "sim/model/sim_board.h"
#include "sim/simulation.h"

namespace {

constexpr int kServed = 0;
constexpr int kInternalFailure = bw::sim::kToolInternalFailure;
constexpr int kUnusable = bw::sim::kToolUnusableScenario;
// Used both for the export entry's path and as its bus id.
constexpr const char* kBusId = "1-1";

// Each field keeps its default unless an option overrides it; `chip` changes only through
// --latency-only.
struct CommandLine {
    std::string host = "127.0.0.1";
    int port = 3240;
    std::string serial = bw::sim::ft232r::kDefaultSerial;
    std::string board_out, flash_out, timing_log, scenario;
    bw::sim::ft232r::ChipOptions chip;
};

// Written only by OnStop; the serve loop polls it.
volatile sig_atomic_t stop_requested = 0;

void OnStop(int) {
    stop_requested = 1;
}

// The monotonic clock does not jump when the wall clock is set. The same function feeds the
// server, the timing log and the final board settle.
double MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int Usage(const std::string& problem) {
    std::cerr << "brennwerk-ft232r: " << problem << "\n"
              << "usage: brennwerk-ft232r [--listen HOST:PORT] [--serial SERIAL] "
                 "[--board-out FILE] [--flash-out FILE] [--timing-log FILE] [--latency-only] "
                 "SCENARIO.json\n";
    return kUnusable;
}

// Splits at the last colon, so "::1:3240" gives host "::1". A leading colon (empty host) is
// rejected. At most five digits keeps stoi in range, and the check below then rejects values such
// as 99999.
bool ParseListen(const std::string& text, CommandLine& cl) {
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    cl.host = text.substr(0, colon);
    cl.port = std::stoi(port);
    return cl.port <= 65535;
}

// A serial number the descriptor and the device name can carry; empty: the converter has none.
bool UsableSerial(const std::string& s) {
    // Empty passes, meaning the converter has no serial number.
    if (s.size() > 16) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string Parse(int argc, char** argv, CommandLine& cl) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Consumes the next argument and advances `i`. Returns false when the option is the last
        // word.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--listen") {
            if (!value(v) || !ParseListen(v, cl)) return "--listen needs HOST:PORT";
        } else if (arg == "--serial") {
            if (!value(cl.serial) || !UsableSerial(cl.serial))
                return "--serial needs up to 16 letters or digits (\"\": none)";
        } else if (arg == "--board-out") {
            if (!value(cl.board_out)) return "--board-out needs a file name";
        } else if (arg == "--flash-out") {
            if (!value(cl.flash_out)) return "--flash-out needs a file name";
        } else if (arg == "--timing-log") {
            if (!value(cl.timing_log)) return "--timing-log needs a file name";
        } else if (arg == "--latency-only") {
            cl.chip.packet_on_change = false;
        } else if (arg.rfind("--", 0) == 0 || !cl.scenario.empty()) {
            return "unexpected argument " + arg;
        } else {
            cl.scenario = arg;
        }
    }
    // An empty string means the command line is usable.
    return cl.scenario.empty() ? "no scenario file given" : "";
}

bool WriteOutputs(const CommandLine& cl, bw::sim::Board& board) {
    // Passes the current monotonic time to board.Settle before the summary and flash are read.
    board.Settle(MonotonicMs());
    bool ok = true;
    if (!cl.board_out.empty()) {
        std::ofstream out(cl.board_out);
        out << bw::sim::BoardSummary(board).dump() << '\n';
        // Both files are attempted even if the first fails; a bad stream after writing turns `ok`
        // false.
        ok = ok && static_cast<bool>(out);
    }
    if (!cl.flash_out.empty()) {
        std::ofstream out(cl.flash_out, std::ios::binary);
        out.write(reinterpret_cast<const char*>(board.Flash().data()),
                  static_cast<std::streamsize>(board.Flash().size()));
        ok = ok && static_cast<bool>(out);
    }
    return ok;
}

int Serve(const CommandLine& cl, const bw::sim::BoardConfig& config) {
    std::unique_ptr<std::ofstream> timing_file;
    if (!cl.timing_log.empty()) {
        // Throws rather than serve without the log that was asked for.
        timing_file = std::make_unique<std::ofstream>(cl.timing_log);
        if (!*timing_file) throw std::runtime_error("cannot write " + cl.timing_log);
    }
    // With no file the pointer is null and every event is dropped.
    bw::sim::TimingLog timing(timing_file.get());
    bw::sim::Board board(config);
    // The board, chip, device and server refer to each other by reference and are declared in that
    // order, so each is destroyed before anything it refers to.
    bw::sim::ft232r::Chip chip(board, config.faults, timing, cl.chip);
    bw::sim::ft232r::Device device(chip, cl.serial);
    bw::sim::usbip::Server server(device, bw::sim::ft232r::ExportInfo(kBusId), MonotonicMs);

    // The stop signals are only let through while the server waits, so none is lost.
    sigset_t stops, waiting;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // Blocks both signals and saves the previous mask in `waiting`, then removes them from
    // `waiting`. A signal that comes between the stop_requested test and the wait stays pending
    // until Step waits under `waiting`.
    sigprocmask(SIG_BLOCK, &stops, &waiting);
    sigdelset(&waiting, SIGTERM);
    sigdelset(&waiting, SIGINT);
    // No flags set, so SA_RESTART is not requested.
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Ignoring SIGPIPE makes a write to a closed connection fail with an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);

    int port = server.Listen(cl.host, cl.port);
    // std::endl flushes, so a process reading stdout sees the line at once.
    std::cout << "ready " << port << std::endl;
    constexpr double kIdleWaitMs = 1000;
    while (!stop_requested && !server.Finished()) server.Step(kIdleWaitMs, &waiting);
    // Logs whether the chip was unplugged when serving stopped, for either way of ending.
    timing.Add(MonotonicMs(), "end", {{"unplugged", chip.Unplugged()}});
    if (!WriteOutputs(cl, board)) {
        std::cerr << "brennwerk-ft232r: cannot write the board's outputs\n";
        return kInternalFailure;
    }
    return kServed;
}

}  // namespace

// A command-line problem returns status 2 before any file is read. Loading and parsing the
// scenario happen inside the lambda, so RunScenarioTool sees their failures as well as Serve's.
int main(int argc, char** argv) {
    CommandLine cl;
    std::string problem = Parse(argc, argv, cl);
    if (!problem.empty()) return Usage(problem);
    return bw::sim::RunScenarioTool("brennwerk-ft232r", [&] {
        return Serve(cl, bw::sim::ParseScenarioBoard(bw::sim::LoadScenarioFile(cl.scenario)));
    });
}
