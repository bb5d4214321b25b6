#include "window/main_form.h"

#include "window/program_state.h"

namespace bw {

TMainForm* MainForm = nullptr;

namespace {

const FontSpec kArial16{"Arial", -16, false};
const FontSpec kArial16Bold{"Arial", -16, true};

// The window's outer size at 96 pixels per inch, border and title bar included.
constexpr int kOuterWidth96 = 584;
constexpr int kOuterHeight96 = 170;

template <class T, class... A>
T* Make(std::vector<std::unique_ptr<TComponent>>& owned, A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    owned.push_back(std::move(c));
    return raw;
}

}  // namespace

TMainForm::TMainForm(TApplication* /*Owner*/, const ProgramOptions& options)
    : TForm("MainForm"), Options(options) {
    BuildLayout();

    SetOuterSizeAt96(kOuterWidth96, kOuterHeight96);

    ShowVersionCaption(*this);
    Timer1->SetEnabled(true);
}

void TMainForm::BuildLayout() {
    SetCaption("Brennwerk");
    SetFont(FontSpec{"MS Sans Serif", -11, false});

    Label1 = Make<TLabel>(owned_, "Label1", this);
    Label1->AutoSize = true;
    Label1->SetBounds(16, 8, 0, 13);

    GroupBox3 = Make<TGroupBox>(owned_, "GroupBox3", this);
    GroupBox3->SetBounds(16, 24, 345, 89);
    GroupBox3->SetCaption("Status");
    GroupBox3->SetFont(kArial16);

    ProgressBar = Make<TProgressBar>(owned_, "ProgressBar", GroupBox3);
    ProgressBar->SetBounds(8, 32, 169, 25);

    statusLabel = Make<TLabel>(owned_, "statusLabel", GroupBox3);
    statusLabel->SetBounds(8, 64, 329, 18);

    ResetPanel = Make<TPanel>(owned_, "ResetPanel", GroupBox3);
    ResetPanel->SetBounds(184, 32, 73, 25);
    ResetPanel->SetCaption("Reset");
    ResetPanel->SetFont(kArial16Bold);
    ResetPanel->SetColor(clGreen);

    ModePanel = Make<TPanel>(owned_, "ModePanel", GroupBox3);
    ModePanel->SetBounds(264, 32, 73, 25);
    ModePanel->SetCaption("P-Mode");
    ModePanel->SetFont(kArial16Bold);
    ModePanel->SetColor(clGreen);

    GroupBox4 = Make<TGroupBox>(owned_, "GroupBox4", this);
    GroupBox4->SetBounds(376, 24, 177, 89);
    GroupBox4->SetCaption("Port");
    GroupBox4->SetFont(kArial16);

    ComboBox = Make<TComboBox>(owned_, "ComboBox", GroupBox4);
    ComboBox->SetBounds(16, 24, 137, 26);
    ComboBox->OnChange = [this](TObject* s) { ComboBoxChange(s); };

    SuchenButton = Make<TButton>(owned_, "SuchenButton", GroupBox4);
    SuchenButton->SetBounds(16, 56, 137, 25);
    SuchenButton->SetCaption("suchen");
    SuchenButton->OnClick = [this](TObject* s) { SuchenButtonClick(s); };

    ComPort = Make<TComPort>(owned_, "ComPort");
    ComPort->SetDeviceName("COM1");
    ComPort->OnError = [this](TComPort* p, EComError& e, TComAction& a) { ComPortError(p, e, a); };
    ComPort->OnLineError = [this](TObject* s, TLineErrors le) { ComPortLineError(s, le); };

    ResetComSignal = Make<TComSignal>(owned_, "ResetComSignal");
    ResetComSignal->SetComPort(ComPort);
    ResetComSignal->Control = ResetPanel;
    ResetComSignal->SetSignal(TComSignals::siDSR);
    ResetComSignal->Delay = 10;
    ResetComSignal->OnSignal = [this](TObject* s) { ResetComSignalSignal(s); };

    ModeComSignal = Make<TComSignal>(owned_, "ModeComSignal");
    ModeComSignal->SetComPort(ComPort);
    ModeComSignal->Control = ModePanel;
    ModeComSignal->SetSignal(TComSignals::siCTS);
    ModeComSignal->Delay = 10;
    ModeComSignal->OnSignal = [this](TObject* s) { ModeComSignalSignal(s); };

    Timer1 = Make<TTimer>(owned_, "Timer1");
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

    OnCloseQuery = [this](TObject* s, bool& can_close) { FormCloseQuery(s, can_close); };

    // The layout is loaded: the indicators colour their panels once (off: the port is closed).
    ResetComSignal->Loaded();
    ModeComSignal->Loaded();
}

}  // namespace bw
