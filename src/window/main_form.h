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

    // The handlers keep the names the layout gives them. The window's own are defined beside
    // it; those that search a port or start a run are defined with the routines they call
    // (the port choice and the port errors in ports/, the first tick and "suchen" in app/).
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

}  // namespace bw
