/*
 * Creates the window's components, keeping each in owned_ and a raw pointer in its public field,
 * and wires their events to the member handlers. The constructor builds the layout first and then
 * sizes the window. Next, ShowVersionCaption replaces the plain caption using Options. Only then
 * does it start the timer.
 */
#include "window/main_form.h"

#include "window/program_state.h"

namespace bw {

// ProgramStateName checks it for null before use.
MainWindow* MainForm = nullptr;

namespace {

const FontSpec kArial16{"Arial", -16, false};
const FontSpec kArial16Bold{"Arial", -16, true};

// The window's outer size at 96 pixels per inch, border and title bar included.
constexpr int kOuterWidth96 = 584;
constexpr int kOuterHeight96 = 170;

// The window owns the component through the unique_ptr; the raw pointer returned stays valid as
// long as owned_ does.
template <class T, class... A>
T* Make(std::vector<std::unique_ptr<Component>>& owned, A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    owned.push_back(std::move(c));
    return raw;
}

}  // namespace

MainWindow::MainWindow(MessageLoop* /*Owner*/, const ProgramOptions& options)
    : Form("MainForm"), Options(options) {
    BuildLayout();

    SetOuterSizeAt96(kOuterWidth96, kOuterHeight96);

    ShowVersionCaption(*this);
    // The window's own OnStartTick disables the timer at its first tick, one second on, so it
    // fires once unless a derived handler does otherwise.
    start_tick->SetEnabled(true);
}

void MainWindow::BuildLayout() {
    SetCaption("Brennwerk");
    SetFont(FontSpec{"MS Sans Serif", -11, false});

    heading = Make<TextLabel>(owned_, "Label1", this);
    heading->AutoSize = true;
    heading->SetBounds(16, 8, 0, 13);

    status_box = Make<GroupBox>(owned_, "GroupBox3", this);
    status_box->SetBounds(16, 24, 345, 89);
    status_box->SetCaption("Status");
    status_box->SetFont(kArial16);

    progress_bar = Make<ProgressBar>(owned_, "ProgressBar", status_box);
    progress_bar->SetBounds(8, 32, 169, 25);

    status_text = Make<TextLabel>(owned_, "statusLabel", status_box);
    status_text->SetBounds(8, 64, 329, 18);

    reset_lamp = Make<Panel>(owned_, "ResetPanel", status_box);
    reset_lamp->SetBounds(184, 32, 73, 25);
    reset_lamp->SetCaption("Reset");
    reset_lamp->SetFont(kArial16Bold);
    reset_lamp->SetColor(clGreen);

    mode_lamp = Make<Panel>(owned_, "ModePanel", status_box);
    mode_lamp->SetBounds(264, 32, 73, 25);
    mode_lamp->SetCaption("P-Mode");
    mode_lamp->SetFont(kArial16Bold);
    mode_lamp->SetColor(clGreen);

    port_box = Make<GroupBox>(owned_, "GroupBox4", this);
    port_box->SetBounds(376, 24, 177, 89);
    port_box->SetCaption("Port");
    port_box->SetFont(kArial16);

    port_list = Make<ComboBox>(owned_, "ComboBox", port_box);
    port_list->SetBounds(16, 24, 137, 26);
    // OnPortChosen and OnSearchClick are virtual, so a derived window receives the list's and
    // button's events; the window alone ignores them.
    port_list->OnChange = [this](EventSource* s) { OnPortChosen(s); };

    search_button = Make<Button>(owned_, "SuchenButton", port_box);
    search_button->SetBounds(16, 56, 137, 25);
    search_button->SetCaption("suchen");
    search_button->OnClick = [this](EventSource* s) { OnSearchClick(s); };

    // The port has no parent control and starts on COM1, matching PortName's initial value.
    serial_port = Make<SerialPort>(owned_, "ComPort");
    serial_port->SetDeviceName("COM1");
    // A port failure here ends in a report, and OnPortError answers it with caAbort.
    serial_port->OnError = [this](SerialPort* p, SerialPortError& e, PortErrorAction& a) {
        OnPortError(p, e, a);
    };
    serial_port->OnLineError = [this](EventSource* s, LineFaults le) { OnPortLineError(s, le); };

    reset_echo = Make<EchoLamp>(owned_, "ResetComSignal");
    reset_echo->SetComPort(serial_port);
    reset_echo->Lamp = reset_lamp;
    // The reset lamp follows the port's DSR line; below, the mode lamp follows its CTS line.
    reset_echo->SetSignal(EchoLine::siDSR);
    reset_echo->Delay = 10;
    reset_echo->OnSignal = [this](EventSource* s) { OnResetEcho(s); };

    mode_echo = Make<EchoLamp>(owned_, "ModeComSignal");
    mode_echo->SetComPort(serial_port);
    mode_echo->Lamp = mode_lamp;
    mode_echo->SetSignal(EchoLine::siCTS);
    mode_echo->Delay = 10;
    mode_echo->OnSignal = [this](EventSource* s) { OnModeEcho(s); };

    start_tick = Make<Timer>(owned_, "Timer1");
    start_tick->SetInterval(1000);
    start_tick->OnTimer = [this](EventSource* s) { OnStartTick(s); };

    // OnCloseRequest never changes can_close; it only deactivates the port.
    OnCloseQuery = [this](EventSource* s, bool& can_close) { OnCloseRequest(s, can_close); };

    // The layout is loaded: the indicators colour their panels once (off: the port is closed).
    reset_echo->Loaded();
    // Called only after both echo components have their port, lamp and signal set above.
    mode_echo->Loaded();
}

}  // namespace bw
