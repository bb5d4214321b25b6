// Runs the real program on the simulated PC: installs the platform built from the scenario,
// attaches the event log, lets the operator act and ends the simulation at "until".

#include <cstdlib>
#include <optional>

#include "app/converter_listing.h"
#include "app/message_hints.h"
#include "app/program_window.h"
#include "app/terminal_ending.h"
#include "eventlog/event_log.h"
#include "options/program_options.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/linux/linux_services.h"
#include "platform/qt/qt_backend.h"
#include "platform/text/text_backend.h"
#include "ports/converter_list.h"
#include "ports/port_filter.h"
#include "record/run_recorder.h"
#include "sim/end_boards.h"
#include "sim/model/board_summary.h"
#include "sim/model/scenario.h"
#include "sim/sim_dialogs.h"
#include "sim/sim_operator.h"
#include "sim/sim_pc.h"
#include "sim/simulation.h"
#include "window/program_state.h"

namespace bw::sim {
namespace {

constexpr int kProgramUsageError = 2;

// Installs a platform and the event log for one run and puts back what was there before,
// on every way out.
class Installation {
  public:
    Installation(const Platform& platform, EventObserver* log) : saved_(bw::Services()), log_(log) {
        InstallPlatform(platform);
        Observers::Add(log_);
    }
    ~Installation() {
        Observers::Remove(log_);
        InstallPlatform(saved_);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

  private:
    Platform saved_;
    EventObserver* log_;
};

// Where the terminal face writes when nobody is to see it.
class Discard : public std::streambuf {
  protected:
    int overflow(int c) override { return c == EOF ? 0 : c; }
};

// The run of a process that ends before its window exists, with `code`; `before_exit` adds
// what it logged first.
RunResult EndedEarly(SimPc& pc, int code, std::ostream* log,
                     const std::function<void(EventLog&)>& before_exit = {}) {
    EventLog events(pc.clock(), log);
    events.SetOrigin(pc.clock().Now());
    if (before_exit) before_exit(events);
    events.OnExit(code);
    RunResult result;
    result.end_state = "ended";
    events.End(0, result.end_state, BoardSummary(pc.board()), BoardsSummary(pc));
    result.events = events.Events();
    result.exit_code = events.ExitCode();
    TakeFlashes(pc, result);
    return result;
}

// A refused option ends the program before its window exists: the log holds its exit alone.
RunResult UsageErrorRun(SimPc& pc, const std::string& refusal, std::ostream* log) {
    RunResult result = EndedEarly(pc, kProgramUsageError, log);
    result.usage_error = refusal;
    return result;
}

// --list: the converters of the simulated PC, as the program prints them, and in the log.
RunResult ListRun(SimPc& pc, const ProgramOptions& options, std::ostream& out, std::ostream& err,
                  std::ostream* log) {
    std::vector<std::string> lines;
    {
        const Platform saved = bw::Services();
        InstallPlatform(pc.Services());
        lines = ListConverters(FilterOf(options));
        InstallPlatform(saved);
    }
    const ConverterListing listing = AnswerConverterList(lines);
    for (const std::string& line : listing.out) out << line << '\n';
    if (!listing.err.empty()) err << "brennwerk: " << listing.err << '\n';
    out << std::flush;
    err << std::flush;
    RunResult result =
        EndedEarly(pc, listing.exit_code, log, [&](EventLog& events) { events.List(lines); });
    result.terminal_status = listing.exit_code;
    return result;
}

}  // namespace

RunResult RunScenario(const nlohmann::json& scenario_json, const std::string& base_dir,
                      const RunOptions& options, std::ostream* log) {
    const Scenario scenario = ParseScenario(scenario_json, base_dir);
    ParsedOptions parsed = ParseProgramOptions(scenario.args);
    SimPc pc(scenario, options.realtime);
    if (parsed.action == ParsedOptions::Action::Refuse)
        return UsageErrorRun(pc, parsed.refusal, log);
    Discard discard;
    std::ostream unseen(&discard);
    std::ostream& text_err = options.text_err ? *options.text_err : unseen;
    std::ostream& text_out = options.text_out ? *options.text_out : unseen;
    if (parsed.options.list) return ListRun(pc, parsed.options, text_out, text_err, log);
    if ((parsed.options.all || parsed.options.watch) && !parsed.options.log) {
        // A state folder of its own: a simulated PC's runs are no production records.
        StateLog state = LinuxStateRunLog("brennwerk-sim");
        if (state.refusal == WriteRefusal::kNone) OpenLinuxAppendFile(state.file, &state.refusal);
        if (state.refusal != WriteRefusal::kNone)
            return UsageErrorRun(pc, StateLogRefusal(state), log);
        parsed.options.log = state.file;
    } else if (parsed.options.log) {
        WriteRefusal why = WriteRefusal::kNone;
        if (!OpenLinuxAppendFile(*parsed.options.log, &why))
            return UsageErrorRun(pc, LogFileRefusal(*parsed.options.log, why), log);
    }
    const bool text_face = options.text || parsed.options.text;
    if (!options.gui && !text_face) {
        // Headless: Qt draws into memory; no display is needed. Its complaints about what a
        // memory screen cannot do (raise a window, ...) say nothing about the program.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    }

    TextConsoleSettings settings;
    settings.verbose = options.verbose || parsed.options.verbose;
    settings.width = options.text_width;
    settings.hint = [&parsed](const std::string& text) {
        return MessageHint(text, CurrentHintContext(parsed.options));
    };
    TextConsole console(text_out, text_err, options.text_terminal, std::move(settings));
    std::unique_ptr<WindowSystem> windows =
        text_face ? MakeTextWindowSystem(console) : MakeQtWindowSystem();
    std::unique_ptr<Dialogs> dialogs;
    if (options.gui)
        dialogs = std::make_unique<PersonDialogs>(MakeQtDialogs(), pc.clock());
    else
        dialogs = std::make_unique<OperatorDialogs>(pc.timeline(), scenario.dialog_ms);
    if (text_face) dialogs = MakeTextDialogs(console, std::move(dialogs));
    Platform platform = pc.Services();  // its screen has the scenario's density, without Qt
    platform.windows = windows.get();
    platform.dialogs = dialogs.get();

    EventLog events(pc.clock(), log);
    const double origin = pc.clock().Now();
    events.SetOrigin(origin);
    Installation installed(platform, &events);

    SimOperator person(pc.timeline(), scenario.operator_actions);
    // The first callback runs when the message loop first waits, the window constructed.
    pc.timeline().ScheduleAt(origin, [&] {
        const Form* window = Application ? Application->FirstForm() : nullptr;
        if (!events.SawWindow() && window)
            events.OnWindow(window->Caption(), window->Width(), window->Height(),
                            window->Visible());
        person.Attach();
    });
    person.Schedule(origin);
    pc.SchedulePlugs(origin);
    std::optional<std::string> state_at_until;
    double end_time = 0;
    pc.timeline().ScheduleAt(origin + scenario.until, [&] {
        if (!Application || Application->Halted() != HaltReason::None) return;
        state_at_until = ProgramStateName();
        end_time = events.Time();
        Application->Halt(HaltReason::SimulationEnd);
        dialogs->CloseAll();
    });

    bool interrupted = false;
    if (options.interrupt_signal != 0) {
        pc.timeline().ScheduleAt(origin + options.interrupt_at_ms, [&] {
            if (!Application || Application->Halted() != HaltReason::None) return;
            interrupted = HaltRunningApplication(HaltReason::Terminated,
                                                 kExitBySignal + options.interrupt_signal);
        });
    }

    int code = 0;
    try {
        code = RunProgramWindow(parsed.options,
                                TerminalParts{text_face ? &console : nullptr, nullptr});
    } catch (const ProcessHalt& halt) {
        code = halt.code;
    }

    RunResult result;
    if (state_at_until) {
        result.end_state = *state_at_until;
    } else {
        // The process ended: by EndProcess, or by its message loop ending (window closed).
        result.end_state = "ended";
        if (text_face) {
            const int real = options.real_interrupt ? options.real_interrupt() : 0;
            const int signal = interrupted ? options.interrupt_signal : real;
            console.Finish();  // the cursor off the progress line
            code = EndTerminalRun(code, console.FailureShown(), signal, text_err);
            console.Finish();
            result.terminal_status = code;
        }
        if (!events.ExitCode()) events.OnExit(code);
        end_time = events.Time();
    }
    SettleBoards(pc);
    result.board_held = pc.board().EchoLines() != 0;
    events.End(end_time, result.end_state, BoardSummary(pc.board()), BoardsSummary(pc));
    result.events = events.Events();
    result.exit_code = events.ExitCode();
    TakeFlashes(pc, result);
    result.end_time_ms = end_time;
    return result;
}

}  // namespace bw::sim
