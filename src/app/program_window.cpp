#include "app/program_window.h"

#include "app/program_form.h"

namespace bw {
namespace {

// The window was closed after a run had started: that run was abandoned or cut short.
constexpr int kExitRunNotFinished = 1;

}  // namespace

int RunProgramWindow(const ProgramOptions& options, TerminalParts terminal) {
    MessageLoop app;
    Application = &app;
    MainForm = nullptr;  // the window of an earlier program in this process (the simulator's)
    int code = 0;
    try {
        app.Initialize();
        app.Title = "Brennwerk";
        app.CreateForm<ProgramForm>(MainForm, options, terminal);
        app.ShowMainForm = false;
        code = app.Run();
    } catch (const ProcessHalt& halt) {
        code = halt.code;  // the process ended during start-up
    } catch (const std::exception& e) {
        app.ShowException(e.what());
    } catch (...) {
        app.ShowException("");
    }
    if (app.Halted() == HaltReason::None && MainForm && MainForm->RunStarted)
        code = kExitRunNotFinished;
    Application = nullptr;
    return code;
}

}  // namespace bw
