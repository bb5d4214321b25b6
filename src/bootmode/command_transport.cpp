#include "bootmode/command_transport.h"

#include <cassert>
#include <string>

#include "bootmode/boot_commands.h"
#include "bootmode/run_endings.h"
#include "firmware/run_buffers.h"
#include "platform/system_api.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {
namespace {

constexpr int kDrainWaitLimit = 96;
constexpr sys::DWORD kDrainWaitMs = 10;
// The board needs this long to put its two status bytes on the line.
constexpr sys::DWORD kStatusAnswerMs = 50;
constexpr int kStatusAnswerBytes = 2;
// The fast run looks for the answer this often, within the same kStatusAnswerMs.
constexpr sys::DWORD kAnswerLookMs = 1;

std::string DrainTimeoutText(int code) {
    return "Daten senden konnte nicht ausgeführt werden!  Fehlercode " + std::to_string(code) +
           "\n\n             Datenübertragung abgebrochen!";
}

// Reads every waiting byte; only the first kCommandBufferSize fit and are kept.
void StoreAnswer(TComPort* port) {
    int index = 0;
    while (port->InputCount() > 0) {
        const std::uint8_t b = port->ReadByte();
        if (index < kCommandBufferSize) CommandBuffer[index++] = b;
    }
}

}  // namespace

// The looks are due every 10 ms from the start of the wait, however long each look took
// (asking a converter's chip takes a moment): the output is seen sent as soon as a look finds
// it so, and the wait gives up no later than before.
bool WaitTransmitComplete(int code) {
    const double start = sys::ClockMs();
    for (int waits = 0;; ++waits) {
        if (!MainForm->ComPort->WritePending()) return true;
        if (waits == kDrainWaitLimit) {
            ReportError(DrainTimeoutText(code));
            return false;
        }
        sys::SleepUntil(start + (waits + 1) * static_cast<double>(kDrainWaitMs));
    }
}

bool SendCommandByte(std::uint8_t value, int code) {
    MainForm->ComPort->WriteByte(value);
    return WaitTransmitComplete(code);
}

bool ReadStatus(int code, int judged) {
    assert(judged == boot::kFlashStatusIndex || judged == boot::kIdStatusIndex);
    TComPort* port = MainForm->ComPort;
    port->PurgeInput();
    if (!SendCommandByte(boot::kReadStatus, code)) return false;
    sys::Sleep(kStatusAnswerMs);
    CommandBuffer[judged] = 0;
    StoreAnswer(port);
    return true;
}

bool SendCommandByteWritten(std::uint8_t value, int code) {
    MainForm->ComPort->Write(&value, 1, true);
    return WaitTransmitComplete(code);
}

bool ReadStatusAtOnce(int code) {
    TComPort* port = MainForm->ComPort;
    port->PurgeInput();
    if (!SendCommandByteWritten(boot::kReadStatus, code)) return false;
    CommandBuffer[boot::kFlashStatusIndex] = 0;
    // Counted in looks rather than read off the clock: a look that oversleeps only adds
    // patience.
    for (sys::DWORD waited = 0; waited < kStatusAnswerMs; waited += kAnswerLookMs) {
        if (port->InputCount() >= kStatusAnswerBytes) break;
        sys::Sleep(kAnswerLookMs);
    }
    StoreAnswer(port);
    return true;
}

void CheckFlashStatus(const std::uint8_t* status) {
    const std::uint8_t s = status[boot::kFlashStatusIndex];
    Beep();  // once for all findings
    if ((s & boot::kReadyBit) == 0) ShowErrorDialog("Flash in Bearbeitung!");
    if (s & boot::kEraseErrorBit) ShowErrorDialog("Flash löschen mit Fehler beendet!");
    if (s & boot::kProgramErrorBit) ShowErrorDialog("Flash programmieren mit Fehler beendet!!");
    EndProcess();
}

void CheckIdStatus(const std::uint8_t* status) {
    const std::uint8_t state =
        (status[boot::kIdStatusIndex] >> boot::kIdStateShift) & boot::kIdStateMask;
    Beep();
    if (state == boot::kIdStateNotChecked) ShowErrorDialog("ID nicht geprüft!");
    if (state == boot::kIdStateMismatch) ShowErrorDialog("ID nicht abgestimmt!");
    EndProcess();
}

}  // namespace bw
