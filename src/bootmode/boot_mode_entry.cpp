// Boot-mode entry: DTR drives the board's reset and comes back on DSR, RTS drives its mode
// input and comes back on CTS. Each change is judged on its echo once, 50 ms after it.

#include "bootmode/board_stages.h"
#include "bootmode/run_endings.h"
#include "platform/system_api.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {
namespace {

constexpr sys::DWORD kEchoSettleMs = 50;
// Hold times that the microcontroller needs around its reset with the mode input raised.
constexpr sys::DWORD kResetHoldMs = 200;
constexpr sys::DWORD kModeHoldMs = 200;

constexpr const char* kNoResetOnEcho =
    "Keine Rückmeldung vom \"Reset\"-Befehl \"ein\" erhalten!\n\n        Datenübertragung "
    "abgebrochen!";
constexpr const char* kNoResetOffEcho =
    "Keine Rückmeldung vom \"Reset\"-Befehl \"aus\" erhalten!\n\n        Datenübertragung "
    "abgebrochen!";
constexpr const char* kNoModeEcho =
    "Keine Rückmeldung vom \"Mode\"-Befehl erhalten!\n\n        Datenübertragung abgebrochen!";

bool EchoOn(TModemStatus line) {
    sys::Sleep(kEchoSettleMs);
    return (MainForm->ComPort->GetModemStatus() & line) != 0;
}

void ShowResetPanel(bool on) {
    MainForm->ResetPanel->SetColor(on ? MainForm->ResetComSignal->ColorOn
                                      : MainForm->ResetComSignal->ColorOff);
}

void ShowModePanel(bool on) {
    MainForm->ModePanel->SetColor(on ? MainForm->ModeComSignal->ColorOn
                                     : MainForm->ModeComSignal->ColorOff);
}

void ClearProgressAndStage() {
    MainForm->ProgressBar->SetPosition(0);
    MainForm->statusLabel->SetCaption("");
}

// A wrong reset echo means the board cannot be driven at all: the run ends here.
[[noreturn]] void FailResetEcho(const char* text) {
    ReportError(text);
    ClearProgressAndStage();
    EndProcess();
}

void ReportNoResponse() {
    ReportError(kNoModeEcho);
    ClearProgressAndStage();
}

bool ResetLineOn() {
    MainForm->ComPort->SetDTR();
    MainForm->ResetPanel->Repaint();
    const bool echo = EchoOn(msDSR);
    ShowResetPanel(echo);
    if (!echo) FailResetEcho(kNoResetOnEcho);
    MainForm->ResetPanel->Repaint();
    return true;
}

bool ModeLineOn() {
    MainForm->ComPort->SetRTS();
    const bool echo = EchoOn(msCTS);
    ShowModePanel(echo);
    if (!echo) {
        ReportNoResponse();
        return false;
    }
    MainForm->ModePanel->Repaint();
    return true;
}

bool ResetLineOff() {
    MainForm->ComPort->ClearDTR();
    MainForm->ResetPanel->Repaint();
    const bool echo = EchoOn(msDSR);
    ShowResetPanel(echo);
    if (echo) FailResetEcho(kNoResetOffEcho);
    MainForm->ResetPanel->Repaint();
    return true;
}

}  // namespace

bool EnterBootMode() {
    ResetLineOn();
    sys::Sleep(kResetHoldMs);
    if (!ModeLineOn()) return false;
    sys::Sleep(kModeHoldMs);
    ResetLineOff();
    return true;
}

}  // namespace bw
