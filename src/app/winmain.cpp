/*
 * Runs the application with its main form created but not shown until the message loop ends, hands
 * escaping exceptions to the application's error display, and clears the process-wide state.
 */
#include "app/winmain.h"

#include "firmware/run_buffers.h"
#include "ports/port_search.h"
#include "window/main_form.h"
#include "window/program_state.h"

namespace bw {

int WinMain() {
    TApplication app;
    Application = &app;
    try {
        app.Initialize();
        app.Title = "Brennwerk";
        app.CreateForm(MainForm);
        app.ShowMainForm = false;
        app.Run();
    } catch (const ProcessHalt&) {
        // The process ended during start-up.
    } catch (const std::exception& e) {
        app.ShowException(e.what());
    } catch (...) {
        app.ShowException("");
    }
    // app is local, so the global pointer must not outlive it.
    Application = nullptr;
    return 0;
}

void ResetProcessState() {
    MainForm = nullptr;
    VersionText.clear();
    ProgramDirectory.clear();
    ResetPortState();
    ResetRunBuffers();
}

}  // namespace bw
