// Runs the real program on the simulated PC: installs the platform built from the scenario,
// attaches the event log, lets the operator act and ends the simulation at "until".

#include <cstdlib>
#include <optional>

#include "app/main_form.h"
#include "platform/application.h"
#include "platform/qt/qt_backend.h"
#include "sim/board_summary.h"
#include "sim/event_log.h"
#include "sim/scenario.h"
#include "sim/sim_dialogs.h"
#include "sim/sim_operator.h"
#include "sim/sim_pc.h"
#include "sim/simulation.h"

namespace bw::sim {
namespace {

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

// What the program is doing when the simulation is stopped at "until".
std::string StateAtUntil() {
    if (Application && Application->HandlerDepth() > 0) return "running";
    if (MainForm && MainForm->SuchenButton && MainForm->SuchenButton->Enabled()) return "idle";
    return "stalled";
}

}  // namespace

RunResult RunScenario(const nlohmann::json& scenario_json, const std::string& base_dir,
                      const RunOptions& options, std::ostream* log) {
    const Scenario scenario = ParseScenario(scenario_json, base_dir);
    if (!options.gui) {
        // Headless: Qt draws into memory; no display is needed. Its complaints about what a
        // memory screen cannot do (raise a window, ...) say nothing about the program.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    }

    SimPc pc(scenario, options.realtime);
    std::unique_ptr<WindowSystem> windows = MakeQtWindowSystem();
    std::unique_ptr<Dialogs> dialogs;
    if (options.gui)
        dialogs = std::make_unique<PersonDialogs>(MakeQtDialogs(), pc.clock());
    else
        dialogs = std::make_unique<OperatorDialogs>(pc.timeline(), scenario.dialog_ms);
    Platform platform = pc.Services();
    platform.windows = windows.get();
    platform.dialogs = dialogs.get();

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
    std::optional<std::string> state_at_until;
    double end_time = 0;
    pc.timeline().ScheduleAt(origin + scenario.until, [&] {
        if (!Application || Application->Halted() != HaltReason::None) return;
        state_at_until = StateAtUntil();
        end_time = events.Time();
        Application->Halt(HaltReason::SimulationEnd);
        dialogs->CloseAll();
    });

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
        if (!events.ExitCode()) events.OnExit(code);
        end_time = events.Time();
    }
    pc.board().Settle(pc.clock().Now());
    events.End(end_time, result.end_state, BoardSummary(pc.board()));
    result.events = events.Events();
    result.exit_code = events.ExitCode();
    std::copy(pc.board().Flash().begin(), pc.board().Flash().end(), result.flash.begin());
    result.end_time_ms = end_time;
    return result;
}

}  // namespace bw::sim
