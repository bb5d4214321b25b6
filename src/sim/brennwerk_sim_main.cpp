// brennwerk-sim [--gui | --text] [--realtime] [--flash-out FILE] SCENARIO.json
// Runs the program against a simulated PC and board and writes the event log to standard
// output; with --text the program's terminal face takes standard output instead (as
// `brennwerk --text` shows a run) and no log is written. Exit status: 0 the scenario ran,
// 2 unusable scenario or command line, 1 internal failure.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "sim/scenario_tool.h"
#include "sim/simulation.h"

namespace {

constexpr int kRan = 0;
constexpr int kInternalFailure = bw::sim::kToolInternalFailure;
constexpr int kUnusable = bw::sim::kToolUnusableScenario;

struct CommandLine {
    bw::sim::RunOptions options;
    std::string flash_out;
    std::string scenario;
};

int Usage(const std::string& problem) {
    std::cerr << "brennwerk-sim: " << problem << "\n"
              << "usage: brennwerk-sim [--gui | --text] [--realtime] [--flash-out FILE] "
                 "SCENARIO.json\n";
    return kUnusable;
}

// Reads the options; returns what is wrong with them, or "" when they are usable.
std::string Parse(int argc, char** argv, CommandLine& cl) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--gui") {
            cl.options.gui = true;
        } else if (arg == "--text") {
            cl.options.text = true;
        } else if (arg == "--realtime") {
            cl.options.realtime = true;
        } else if (arg == "--flash-out") {
            if (++i >= argc) return "--flash-out needs a file name";
            cl.flash_out = argv[i];
        } else if (arg.rfind("--", 0) == 0 || !cl.scenario.empty()) {
            return "unexpected argument " + arg;
        } else {
            cl.scenario = arg;
        }
    }
    if (cl.options.gui && cl.options.text) return "--gui and --text exclude each other";
    return cl.scenario.empty() ? "no scenario file given" : "";
}

bool WriteFlash(const std::string& path, const bw::sim::RunResult& r) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(r.flash.data()),
              static_cast<std::streamsize>(r.flash.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string problem = Parse(argc, argv, cl);
    if (!problem.empty()) return Usage(problem);
    if (cl.options.text) {
        cl.options.text_out = &std::cout;
        cl.options.text_err = &std::cerr;
        cl.options.text_terminal = ::isatty(STDOUT_FILENO) == 1;
    }
    return bw::sim::RunScenarioTool("brennwerk-sim", [&] {
        nlohmann::json scenario = bw::sim::LoadScenarioFile(cl.scenario);
        std::string base = std::filesystem::path(cl.scenario).parent_path().string();
        bw::sim::RunResult r = bw::sim::RunScenario(scenario, base.empty() ? "." : base, cl.options,
                                                    cl.options.text ? nullptr : &std::cout);
        if (!r.usage_error.empty()) std::cerr << r.usage_error << "\n";
        if (!cl.flash_out.empty() && !WriteFlash(cl.flash_out, r)) {
            std::cerr << "brennwerk-sim: cannot write " << cl.flash_out << "\n";
            return kInternalFailure;
        }
        return kRan;
    });
}
