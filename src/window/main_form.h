#pragma once
// The tool's one window, its thirteen components in declaration order, and its handlers.

#include <string>

#include "options/program_options.h"
#include "platform/application.h"
#include "platform/comport.h"
#include "platform/controls.h"

namespace bw {

class MainWindow : public Form {
  public:
    // `options`: the command line's, which the caption names and the port search applies.
    explicit MainWindow(MessageLoop* Owner, const ProgramOptions& options = {});
    ~MainWindow() override = default;

    GroupBox* status_box;
    GroupBox* port_box;
    ProgressBar* progress_bar;
    TextLabel* status_text;
    Panel* reset_lamp;
    Panel* mode_lamp;
    ComboBox* port_list;
    EchoLamp* reset_echo;
    SerialPort* serial_port;
    EchoLamp* mode_echo;
    Button* search_button;
    Timer* start_tick;
    TextLabel* heading;

    // The program's state, kept with its one window for the life of the process.
    const ProgramOptions Options;
    std::string ProgramDirectory;  // the working directory when the window was constructed
    std::string VersionText;       // the version the caption shows ("7.3"), or empty
    // The name of the port last chosen (by the search or the operator), as the port list
    // shows it, at most 55 characters; "COM1" at start.
    std::string PortName = "COM1";
    // A programming run has started: closing the window from now on ends with exit code 1.
    bool RunStarted = false;

    // The handlers keep the names the layout gives them. The window's own are defined beside
    // it. Those that search a port or start a run belong to the program above the window
    // (app/ProgramForm); the window alone leaves them inert.
    void OnCloseRequest(EventSource* Sender, bool& CanClose);
    virtual void OnStartTick(EventSource* Sender);
    void OnResetEcho(EventSource* Sender);
    void OnModeEcho(EventSource* Sender);
    virtual void OnSearchClick(EventSource* Sender);
    virtual void OnPortChosen(EventSource* Sender);
    // Failures of the port outside a programming run (a run reports its port's own).
    void OnPortError(SerialPort* Port, SerialPortError& E, PortErrorAction& Action);
    void OnPortLineError(EventSource* Sender, LineFaults LineErrors);

  private:
    void BuildLayout();
    std::vector<std::unique_ptr<Component>> owned_;
};

extern MainWindow* MainForm;

}  // namespace bw
