#include "run/command_transport.h"

#include <cassert>
#include <string>
#include <vector>

#include "core/boot_commands.h"
#include "platform/waiting.h"

namespace bw {
namespace {

constexpr int kStatusAnswerBytes = 2;

std::string DrainTimeoutText(int code) {
    return "Daten senden konnte nicht ausgeführt werden!  Fehlercode " + std::to_string(code) +
           "\n\n             Datenübertragung abgebrochen!";
}

// Reads every waiting byte; only what fits into the command buffer is kept.
void StoreAnswer(RunContext& run) {
    std::size_t index = 0;
    while (run.port.InputCount() > 0) {
        const std::uint8_t b = run.port.ReadByte();
        if (index < run.command.size()) run.command[index++] = b;
    }
}

// A beep for all findings, then one message each; the run ends without its failure tail.
void EndWithFindings(RunContext& run, const std::vector<std::string>& findings) {
    run.Settle(RunResult::kFailed, findings);
    run.view.Beep();
    for (const std::string& text : findings) {
        run.Shown(text);
        run.view.ShowError(text);
    }
    run.ended = true;
}

}  // namespace

// The looks are due every 10 ms from the start of the wait, however long each look took
// (asking a converter's chip takes a moment): the output is seen sent as soon as a look finds
// it so, and the wait gives up no later than before.
bool WaitTransmitComplete(RunContext& run, int code) {
    const double start = NowMs();
    for (int waits = 0;; ++waits) {
        if (!run.port.WritePending()) return true;
        if (waits == run.waits.drain_wait_limit) {
            run.Fail(DrainTimeoutText(code));
            return false;
        }
        WaitUntilMs(start + (waits + 1) * static_cast<double>(run.waits.drain_wait));
    }
}

bool SendCommandByte(RunContext& run, std::uint8_t value, int code) {
    run.port.WriteByte(value);
    return WaitTransmitComplete(run, code);
}

bool ReadStatus(RunContext& run, int code, int judged) {
    assert(judged == kFlashStatusIndex || judged == kIdStatusIndex);
    run.port.PurgeInput();
    if (!SendCommandByte(run, boot::kReadStatus, code)) return false;
    WaitMs(run.waits.status_answer);
    run.command[judged] = 0;
    StoreAnswer(run);
    return true;
}

bool SendCommandByteWritten(RunContext& run, std::uint8_t value, int code) {
    run.port.Write(&value, 1, true);
    return WaitTransmitComplete(run, code);
}

bool ReadStatusAtOnce(RunContext& run, int code) {
    run.port.PurgeInput();
    if (!SendCommandByteWritten(run, boot::kReadStatus, code)) return false;
    run.command[kFlashStatusIndex] = 0;
    // Counted in looks rather than read off the clock: a look that oversleeps only adds
    // patience.
    for (std::uint32_t waited = 0; waited < run.waits.status_answer;
         waited += run.waits.answer_look) {
        if (run.port.InputCount() >= kStatusAnswerBytes) break;
        WaitMs(run.waits.answer_look);
    }
    StoreAnswer(run);
    return true;
}

void CheckFlashStatus(RunContext& run) {
    const std::uint8_t s = run.command[kFlashStatusIndex];
    std::vector<std::string> findings;
    if ((s & boot::kReadyBit) == 0) findings.emplace_back("Flash in Bearbeitung!");
    if (s & boot::kEraseErrorBit) findings.emplace_back("Flash löschen mit Fehler beendet!");
    if (s & boot::kProgramErrorBit)
        findings.emplace_back("Flash programmieren mit Fehler beendet!!");
    EndWithFindings(run, findings);
}

void CheckIdStatus(RunContext& run) {
    const std::uint8_t state =
        (run.command[kIdStatusIndex] >> boot::kIdStateShift) & boot::kIdStateMask;
    std::vector<std::string> findings;
    if (state == boot::kIdStateNotChecked) findings.emplace_back("ID nicht geprüft!");
    if (state == boot::kIdStateMismatch) findings.emplace_back("ID nicht abgestimmt!");
    EndWithFindings(run, findings);
}

}  // namespace bw
