// Runs the real program on the simulated PC: installs the platform built from the scenario,
// attaches the event log, lets the operator act and ends the simulation at "until".

#include <cstdlib>
#include <optional>

#include "app/terminal_ending.h"
#include "app/winmain.h"
#include "eventlog/event_log.h"
#include "options/program_options.h"
#include "platform/application.h"
#include "platform/qt/qt_backend.h"
#include "platform/text/text_backend.h"
#include "sim/board_summary.h"
#include "sim/end_boards.h"
#include "sim/scenario.h"
#include "sim/sim_dialogs.h"
#include "sim/sim_operator.h"
#include "sim/sim_pc.h"
#include "sim/simulation.h"
#include "window/main_form.h"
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

// The options of a scenario's "args" hold for one run only.
class OptionsInForce {
  public:
    explicit OptionsInForce(const ProgramOptions& options) : saved_(CurrentOptions()) {
        SetCurrentOptions(options);
    }
    ~OptionsInForce() { SetCurrentOptions(saved_); }
    OptionsInForce(const OptionsInForce&) = delete;
    OptionsInForce& operator=(const OptionsInForce&) = delete;

  private:
    ProgramOptions saved_;
};

// Where the terminal face writes when nobody is to see it.
class Discard : public std::streambuf {
  protected:
    int overflow(int c) override { return c == EOF ? 0 : c; }
};

// A refused option ends the program before its window exists: the log holds its exit alone.
RunResult UsageErrorRun(SimPc& pc, const std::string& refusal, std::ostream* log) {
    EventLog events(pc.clock(), log);
    events.SetOrigin(pc.clock().Now());
    events.OnExit(kProgramUsageError);
    RunResult result;
    result.end_state = "ended";
    events.End(0, result.end_state, BoardSummary(pc.board()), BoardsSummary(pc));
    result.events = events.Events();
    result.exit_code = events.ExitCode();
    TakeFlashes(pc, result);
    result.usage_error = refusal;
    return result;
}

}  // namespace

RunResult RunScenario(const nlohmann::json& scenario_json, const std::string& base_dir,
                      const RunOptions& options, std::ostream* log) {
    const Scenario scenario = ParseScenario(scenario_json, base_dir);
    const ParsedOptions parsed = ParseProgramOptions(scenario.args);
    SimPc pc(scenario, options.realtime);
    if (parsed.action == ParsedOptions::Action::Refuse)
        return UsageErrorRun(pc, parsed.refusal, log);
    const bool text_face = options.text || parsed.options.text;
    if (!options.gui && !text_face) {
        // Headless: Qt draws into memory; no display is needed. Its complaints about what a
        // memory screen cannot do (raise a window, ...) say nothing about the program.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    }

    Discard discard;
    std::ostream unseen(&discard);
    std::ostream& text_err = options.text_err ? *options.text_err : unseen;
    TextConsole console(options.text_out ? *options.text_out : unseen, text_err,
                        options.text_terminal);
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
    OptionsInForce in_force(parsed.options);

    EventLog events(pc.clock(), log);
    const double origin = pc.clock().Now();
    events.SetOrigin(origin);
    Installation installed(platform, &events);
    ResetProcessState();

    SimOperator person(pc.timeline(), scenario.operator_actions);
    // The first callback runs when the message loop first waits, the window constructed.
    pc.timeline().ScheduleAt(origin, [&] {
        if (!events.SawWindow() && MainForm)
            events.OnWindow(MainForm->Caption(), MainForm->Width(), MainForm->Height(),
                            MainForm->Visible());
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
        code = WinMain();
    } catch (const ProcessHalt& halt) {
        code = halt.code;
    }

    RunResult result;
    if (state_at_until) {
        result.end_state = *state_at_until;
    } else {
        // The process ended: by ExitProcess, or by its message loop ending (window closed).
        result.end_state = "ended";
        if (text_face) {
            code = EndTerminalRun(console.FailureShown(),
                                  interrupted ? options.interrupt_signal : 0, text_err);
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
