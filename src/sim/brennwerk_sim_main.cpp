// brennwerk-sim [--gui | --text] [-v] [--realtime] [--flash-out FILE] SCENARIO.json
// Runs the program against a simulated PC and board and writes the event log to standard
// output; with --text the program's terminal face takes standard output instead (as
// `brennwerk --text` shows a run) and no log is written. Exit status: 0 the scenario ran,
// 2 unusable scenario or command line, 1 internal failure.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "platform/application.h"
#include "platform/linux/linux_interrupts.h"
#include "platform/qt/qt_backend.h"
#include "platform/text/text_backend.h"
#include "sim/model/scenario_tool.h"
#include "sim/simulation.h"

namespace {

constexpr int kRan = 0;
constexpr int kInternalFailure = bw::sim::kToolInternalFailure;
constexpr int kUnusable = bw::sim::kToolUnusableScenario;

struct CommandLine {
    bw::sim::RunOptions options;
    std::string flash_out;
    std::string scenario;
    bool help = false;
};

constexpr const char* kUsage =
    "Aufruf: brennwerk-sim [--gui | --text] [-v] [--realtime] [--flash-out DATEI] SZENARIO.json\n";

constexpr const char* kHelp =
    "Führt Brennwerk auf einem simulierten PC mit simulierter Platine aus, wie SZENARIO.json\n"
    "sie beschreibt, und schreibt jedes Ereignis als JSON-Zeile auf die Standardausgabe.\n"
    "  --gui             das Fenster auf dem Bildschirm zeigen; Meldungen warten auf einen Klick\n"
    "  --text            wie brennwerk --text im Terminal zeigen statt das Protokoll zu schreiben\n"
    "  -v, --verbose     mit --text auch die Lampen zeigen (Reset, P-Mode)\n"
    "  --realtime        in Echtzeit statt in virtueller Zeit\n"
    "  --flash-out DATEI am Ende den ganzen Flash der Platine (64 KiB) in DATEI schreiben\n"
    "  -h, --help        diesen Text zeigen\n"
    "Die Optionen des Programms (--serial, --port, --list, --fast, ...) stehen in \"args\"\n"
    "des Szenarios. Exit-Status: 0 das Szenario lief, 2 Szenario oder Aufruf unbrauchbar,\n"
    "1 interner Fehler; der Exit-Status des simulierten Programms steht im Ereignis \"exit\",\n"
    "mit --text ist er der Exit-Status von brennwerk-sim. Ohne --log schreibt eine Bank ihre\n"
    "Protokolle nach $XDG_STATE_HOME/brennwerk-sim/runs.jsonl, nie in die echten.\n";

int Usage(const std::string& problem) {
    std::cerr << "brennwerk-sim: " << problem << "\n" << kUsage;
    return kUnusable;
}

// Reads the options; returns what is wrong with them, or "" when they are usable.
std::string Parse(int argc, char** argv, CommandLine& cl) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
            return "";
        } else if (arg == "-v" || arg == "--verbose") {
            cl.options.verbose = true;
        } else if (arg == "--gui") {
            cl.options.gui = true;
        } else if (arg == "--text") {
            cl.options.text = true;
        } else if (arg == "--realtime") {
            cl.options.realtime = true;
        } else if (arg == "--flash-out") {
            if (++i >= argc) return "--flash-out braucht einen Dateinamen";
            cl.flash_out = argv[i];
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return "unbekannte Option \"" + arg + "\" (brennwerk-sim --help zeigt den Aufruf)";
        } else if (!cl.scenario.empty()) {
            return "zu viele Angaben: \"" + arg + "\"";
        } else {
            cl.scenario = arg;
        }
    }
    if (cl.options.gui && cl.options.text) return "--gui und --text schließen einander aus";
    return cl.scenario.empty() ? "keine Szenario-Datei angegeben" : "";
}

bool WriteFlash(const std::string& path, const bw::sim::RunResult& r) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(r.flash.data()),
              static_cast<std::streamsize>(r.flash.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away (`brennwerk-sim --text | head -3`) must not end the run, as it
    // does not end the real program's.
    std::signal(SIGPIPE, SIG_IGN);
    CommandLine cl;
    std::string problem = Parse(argc, argv, cl);
    if (!problem.empty()) return Usage(problem);
    if (cl.help) {
        std::cout << kUsage << kHelp;
        return kRan;
    }
    if (cl.options.gui) {
        if (const std::optional<std::string> why = bw::UnreachableDisplay()) {
            std::cerr << "brennwerk-sim: kein Bildschirm gefunden (" << *why
                      << "); im Terminal läuft brennwerk-sim --text.\n";
            return kUnusable;
        }
    }
    std::unique_ptr<bw::InterruptWatch> interrupts;
    std::atomic<bool> over{false};
    if (cl.options.text) {
        cl.options.text_out = &std::cout;
        cl.options.text_err = &std::cerr;
        cl.options.text_terminal = ::isatty(STDOUT_FILENO) == 1;
        cl.options.text_width = bw::StdoutColumns;
        // Ctrl-C as the program takes it: the port closed, a line said, 130.
        interrupts = bw::WatchInterrupts([&over](int signal) {
            while (!bw::HaltRunningApplication(bw::HaltReason::Terminated, 128 + signal) && !over)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        cl.options.real_interrupt = [&interrupts] { return interrupts->Signal(); };
    }
    return bw::sim::RunScenarioTool("brennwerk-sim", [&] {
        nlohmann::json scenario = bw::sim::LoadScenarioFile(cl.scenario);
        std::string base = std::filesystem::path(cl.scenario).parent_path().string();
        bw::sim::RunResult r = bw::sim::RunScenario(scenario, base.empty() ? "." : base, cl.options,
                                                    cl.options.text ? nullptr : &std::cout);
        over = true;
        if (!r.usage_error.empty()) std::cerr << r.usage_error << "\n";
        if (!cl.flash_out.empty() && !WriteFlash(cl.flash_out, r)) {
            std::cerr << "brennwerk-sim: " << cl.flash_out << " kann nicht geschrieben werden\n";
            return kInternalFailure;
        }
        // Cut short by Ctrl-C or SIGTERM: the scenario did not run to its end.
        if (interrupts && interrupts->Signal() != 0) return 128 + interrupts->Signal();
        // The terminal face ends as the real program would, so a script sees its code.
        if (cl.options.text) return r.terminal_status.value_or(r.exit_code.value_or(kRan));
        return kRan;
    });
}
