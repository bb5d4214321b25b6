// Link set-up: synchronisation, the baud-rate command and its echo, the ID check with the two
// candidate ID codes, then "Connect". The port stays at 9600 baud throughout.

#include <cstdint>

#include "bootmode/board_stages.h"
#include "bootmode/boot_commands.h"
#include "bootmode/command_transport.h"
#include "bootmode/drain_wait_codes.h"
#include "bootmode/run_pace.h"
#include "firmware/run_buffers.h"
#include "platform/system_api.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {
namespace {

// The microcontroller needs this long after leaving reset before it listens.
constexpr sys::DWORD kBootStartMs = 500;
constexpr int kSyncBytes = 16;
constexpr sys::DWORD kSyncGapMs = 35;
constexpr sys::DWORD kCommandGapMs = 50;
constexpr int kEchoWaitLimit = 96;
constexpr sys::DWORD kEchoWaitMs = 10;
constexpr sys::DWORD kConnectShownMs = 1000;

constexpr int kIdCodeLength = 7;
constexpr int kIdFrameLength = 5 + kIdCodeLength;
// The two candidate ID codes are uniform: every byte of the first is 0xFF, of the second 0x00.
constexpr std::uint8_t kFirstIdCodeByte = 0xFF;
constexpr std::uint8_t kSecondIdCodeByte = 0x00;

constexpr const char* kBaudNotConfirmed =
    "Baudrate wurde vom LCD-Board nicht bestätigt!\n\n      Datenübertragung abgebrochen!";
constexpr const char* kBaudTimeout =
    "Zeitüberschreitung beim Baudrate ermitteln!\n\n      Datenübertragung abgebrochen!";

bool SendSyncBytes() {
    for (int i = 0; i < kSyncBytes; ++i) {
        if (!SendCommandByte(boot::kSync, drain::kSyncByte)) return false;
        sys::Sleep(kSyncGapMs);
    }
    return true;
}

// Judges only the first byte that arrives; looks at the input at most 97 times.
bool AwaitBaudRateEcho() {
    TComPort* port = MainForm->ComPort;
    for (int waits = 0;; ++waits) {
        if (port->InputCount() > 0) {
            if (port->ReadByte() == boot::kBaudRate) return true;
            ReportError(kBaudNotConfirmed);
            return false;
        }
        if (waits == kEchoWaitLimit) {
            ReportError(kBaudTimeout);
            return false;
        }
        sys::Sleep(kEchoWaitMs);
    }
}

bool SetBaudRate() {
    MainForm->ComPort->PurgeInput();  // whatever the board sent during the sync is no echo
    if (!SendCommandByte(boot::kBaudRate, drain::kBaudRateCommand)) return false;
    sys::Sleep(kCommandGapMs);
    return AwaitBaudRateEcho();
}

// Assembled byte by byte for every attempt; the codes stand in no table.
void AssembleIdFrame(std::uint8_t code_byte) {
    std::uint8_t* frame = CommandBuffer.get();
    frame[0] = boot::kIdCheck;
    frame[1] = 0xDF;  // the ID code's address, lowest byte first
    frame[2] = 0xFF;
    frame[3] = 0x00;
    frame[4] = kIdCodeLength;
    for (int i = 0; i < kIdCodeLength; ++i) frame[5 + i] = code_byte;
}

// False when a drain wait failed; otherwise the verdict stands in CommandBuffer.
bool TryIdCode(std::uint8_t code_byte) {
    if (!SendCommandByte(boot::kClearStatus, drain::kClearBeforeIdFrame)) return false;
    sys::Sleep(kCommandGapMs);
    AssembleIdFrame(code_byte);
    MainForm->ComPort->Write(CommandBuffer.get(), kIdFrameLength, true);
    sys::Sleep(kCommandGapMs);
    return ReadStatus(drain::kStatusAfterIdFrame, boot::kIdStatusIndex);
}

bool IdVerified() {
    return CommandBuffer[boot::kIdStatusIndex] == boot::kIdVerified;
}

bool PassIdCheck() {
    if (!TryIdCode(kFirstIdCodeByte)) return false;
    if (IdVerified()) return true;
    if (!TryIdCode(kSecondIdCodeByte)) return false;
    if (!IdVerified()) CheckIdStatus(CommandBuffer.get());
    return true;
}

}  // namespace

bool SetUpLink() {
    sys::Sleep(kBootStartMs);
    if (!SendSyncBytes() || !SetBaudRate() || !PassIdCheck()) return false;
    MainForm->statusLabel->SetCaption("Connect");
    MainForm->statusLabel->Repaint();
    // Only for the operator to read; the board needs it not. Every other wait of the link
    // set-up stays in the fast run: the boot code samples the line's speed in them.
    if (!FastRun()) sys::Sleep(kConnectShownMs);
    return true;
}

}  // namespace bw
