#include "bootmode/program_device.h"

#include "bootmode/board_stages.h"
#include "bootmode/run_endings.h"
#include "bootmode/run_pace.h"
#include "firmware/firmware_stage.h"
#include "firmware/run_buffers.h"
#include "platform/system_api.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {
namespace {

constexpr sys::DWORD kModeEchoSettleMs = 50;
// Gives the board time to leave boot mode before the port is closed.
constexpr sys::DWORD kModeReleaseMs = 200;

void PrepareWindow() {
    MainForm->Repaint();
    ObtainPageFrame();
    EnableIndicators(false);
    MainForm->ComboBox->SetEnabled(false);
    MainForm->ProgressBar->SetPosition(0);
    MainForm->statusLabel->SetCaption("");
}

// The failing step has shown its message already; the tail adds none.
[[noreturn]] void RunFailureTail() {
    ModeLineOff();
    FinishRun();
}

}  // namespace

void ProgramDevice() {
    LoadFirmwareFile();
    PrepareWindow();
    // The fast run takes each status answer as it arrives; a converter that collects input
    // for its latency timer would hold it back.
    if (FastRun()) MainForm->ComPort->SetLowLatency(true);
    if (EnterBootMode() && SetUpLink()) EraseAndProgramFlash();
    // The last stage ends the process on success, so every stage that comes back here failed.
    RunFailureTail();
}

bool ModeLineOff() {
    TComPort* port = MainForm->ComPort;
    port->ClearRTS();
    sys::Sleep(kModeEchoSettleMs);
    if (port->GetModemStatus() & msCTS) {
        MainForm->ModePanel->SetColor(MainForm->ModeComSignal->ColorOn);
        return true;
    }
    MainForm->ModePanel->SetColor(MainForm->ModeComSignal->ColorOff);
    MainForm->ModePanel->Repaint();
    sys::Sleep(kModeReleaseMs);
    return false;
}

void FinishRun(const char* text) {
    EnableIndicators(true);
    MainForm->ComboBox->SetEnabled(true);
    if (text != nullptr) ShowInformation(text);
    EndProcess();
}

void EndProcess() {
    MainForm->ComPort->SetActive(false);
    sys::ExitProcess(0);
}

}  // namespace bw
