#pragma once
// The tool's one window, its thirteen components in declaration order, and its handlers.

#include "platform/application.h"
#include "platform/comport.h"
#include "platform/controls.h"

namespace bw {

class TMainForm : public TForm {
  public:
    explicit TMainForm(TApplication* Owner);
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

    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Timer1Timer(TObject* Sender);
    void ResetComSignalSignal(TObject* Sender);
    void ModeComSignalSignal(TObject* Sender);
    void SuchenButtonClick(TObject* Sender);
    void ComboBoxChange(TObject* Sender);
    void ComPortError(TComPort* Port, EComError& E, TComAction& Action);
    void ComPortLineError(TObject* Sender, TLineErrors LineErrors);

  private:
    void BuildLayout();
    std::vector<std::unique_ptr<TComponent>> owned_;
};

extern TMainForm* MainForm;

// The process entry of the program (main calls it once the platform is installed).
int WinMain();
// Puts every piece of process-wide state back to its value at process start (the simulator
// runs many processes in one).
void ResetProcessState();

}  // namespace bw
