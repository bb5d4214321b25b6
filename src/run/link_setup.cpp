// Link set-up: synchronisation, the baud-rate command and its echo, the ID check with the two
// candidate ID codes, then "Connect". The port stays at 9600 baud throughout.

#include <cstdint>

#include "core/boot_commands.h"
#include "core/drain_wait_codes.h"
#include "platform/waiting.h"
#include "run/board_stages.h"
#include "run/command_transport.h"

namespace bw {
namespace {

constexpr int kIdFrameHeader = 5;  // command, three address bytes, length

constexpr const char* kBaudNotConfirmed =
    "Baudrate wurde vom LCD-Board nicht bestätigt!\n\n      Datenübertragung abgebrochen!";
constexpr const char* kBaudTimeout =
    "Zeitüberschreitung beim Baudrate ermitteln!\n\n      Datenübertragung abgebrochen!";

bool SendSyncBytes(RunContext& run) {
    for (int i = 0; i < run.waits.sync_bytes; ++i) {
        if (!SendCommandByte(run, boot::kSync, drain::kSyncByte)) return false;
        WaitMs(run.waits.sync_gap);
    }
    return true;
}

// Judges only the first byte that arrives; looks at the input at most 97 times.
bool AwaitBaudRateEcho(RunContext& run) {
    for (int waits = 0;; ++waits) {
        if (run.port.InputCount() > 0) {
            if (run.port.ReadByte() == boot::kBaudRate) return true;
            run.Fail(kBaudNotConfirmed);
            return false;
        }
        if (waits == run.waits.echo_wait_limit) {
            run.Fail(kBaudTimeout);
            return false;
        }
        WaitMs(run.waits.echo_wait);
    }
}

bool SetBaudRate(RunContext& run) {
    run.port.PurgeInput();  // whatever the board sent during the sync is no echo
    if (!SendCommandByte(run, boot::kBaudRate, drain::kBaudRateCommand)) return false;
    WaitMs(run.waits.command_gap);
    return AwaitBaudRateEcho(run);
}

// Assembled byte by byte for every attempt: the command, the ID code's address lowest byte
// first, its length, then the code.
int AssembleIdFrame(RunContext& run, std::uint8_t code_byte) {
    std::uint8_t* frame = run.command.data();
    const std::uint32_t address = run.board.id_address;
    frame[0] = boot::kIdCheck;
    frame[1] = static_cast<std::uint8_t>(address & 0xFF);
    frame[2] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
    frame[3] = static_cast<std::uint8_t>((address >> 16) & 0xFF);
    frame[4] = static_cast<std::uint8_t>(run.board.id_code_length);
    for (int i = 0; i < run.board.id_code_length; ++i) frame[kIdFrameHeader + i] = code_byte;
    return kIdFrameHeader + run.board.id_code_length;
}

// False when a drain wait failed; otherwise the verdict stands in the command buffer.
bool TryIdCode(RunContext& run, std::uint8_t code_byte) {
    if (!SendCommandByte(run, boot::kClearStatus, drain::kClearBeforeIdFrame)) return false;
    WaitMs(run.waits.command_gap);
    const int length = AssembleIdFrame(run, code_byte);
    run.port.Write(run.command.data(), length, true);
    WaitMs(run.waits.command_gap);
    return ReadStatus(run, drain::kStatusAfterIdFrame, kIdStatusIndex);
}

bool IdVerified(const RunContext& run) {
    return run.command[kIdStatusIndex] == boot::kIdVerified;
}

bool PassIdCheck(RunContext& run) {
    if (!TryIdCode(run, run.board.first_id_code_byte)) return false;
    if (IdVerified(run)) return true;
    if (!TryIdCode(run, run.board.second_id_code_byte)) return false;
    if (IdVerified(run)) return true;
    CheckIdStatus(run);
    return false;
}

}  // namespace

bool SetUpLink(RunContext& run) {
    run.outcome.stage = RunStage::kLink;
    WaitMs(run.waits.boot_start);
    if (!SendSyncBytes(run) || !SetBaudRate(run) || !PassIdCheck(run)) return false;
    run.view.SetStage("Connect");
    run.view.ShowStageNow();
    // Only for the operator to read; the board needs it not. Every other wait of the link
    // set-up stays in the fast run: the boot code samples the line's speed in them.
    if (!run.Fast()) WaitMs(run.waits.connect_shown);
    return true;
}

}  // namespace bw
