#pragma once
// The tool's one window, its thirteen components in declaration order, and its handlers.

#include <string>

#include "options/program_options.h"
#include "platform/application.h"
#include "platform/comport.h"
#include "platform/controls.h"

namespace bw {

constexpr int kPortNameBufferSize = 56;  // 55 characters and the terminating zero

class TMainForm : public TForm {
  public:
    // `options`: the command line's, which the caption names and the port search applies.
    explicit TMainForm(TApplication* Owner, const ProgramOptions& options = {});
    ~TMainForm() override = default;

    TGroupBox* GroupBox3;
    TGroupBox* GroupBox4;
    TProgressBar* ProgressBar;
    TLabel* statusLabel;
    TPanel* ResetPanel;
    TPanel* ModePanel;
    TComboBox* ComboBox;
    TComSignal* ResetComSignal;
    TComPort* ComPort;
    TComSignal* ModeComSignal;
    TButton* SuchenButton;
    TTimer* Timer1;
    TLabel* Label1;

    // The program's state, kept with its one window for the life of the process.
    const ProgramOptions Options;
    std::string ProgramDirectory;  // the working directory when the window was constructed
    std::string VersionText;       // the version the caption shows ("7.3"), or empty
    // The name of the port last chosen, without the device prefix; "COM1" at start.
    char PortNameBuffer[kPortNameBufferSize] = "COM1";
    // A programming run has started: closing the window from now on ends with exit code 1.
    bool RunStarted = false;

    // The handlers keep the names the layout gives them. The window's own are defined beside
    // it. Those that search a port or start a run belong to the program above the window
    // (app/ProgramForm); the window alone leaves them inert.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    virtual void Timer1Timer(TObject* Sender);
    void ResetComSignalSignal(TObject* Sender);
    void ModeComSignalSignal(TObject* Sender);
    virtual void SuchenButtonClick(TObject* Sender);
    virtual void ComboBoxChange(TObject* Sender);
    // Failures of the port outside a programming run (a run reports its port's own).
    void ComPortError(TComPort* Port, EComError& E, TComAction& Action);
    void ComPortLineError(TObject* Sender, TLineErrors LineErrors);

  private:
    void BuildLayout();
    std::vector<std::unique_ptr<TComponent>> owned_;
};

extern TMainForm* MainForm;

}  // namespace bw
