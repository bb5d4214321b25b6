// Erase and programming: one erase of the whole flash, then the code flash and (when the file
// held data-flash records) the data flash, page by page, each judged by the board's status.

#include <cstdint>
#include <vector>

#include "core/boot_commands.h"
#include "core/drain_wait_codes.h"
#include "core/page_frame.h"
#include "core/page_progress.h"
#include "platform/waiting.h"
#include "run/board_ready.h"
#include "run/board_stages.h"
#include "run/command_transport.h"
#include "run/run_endings.h"

namespace bw {
namespace {

// What distinguishes the two programming phases.
struct FlashPhase {
    const char* text;
    const char* done_text;
    const std::vector<std::uint8_t>* image;
    std::int32_t start_address;
    std::int32_t bound;      // pages are sent while the page address is below it
    std::int32_t end_value;  // the end of the progress scale
    int clear_code;
    int frame_code;
    int status_code;
    bool take_focus;  // the code phase pulls the input focus back to the window after each page
    RunStage stage;
};

// The progress scale of each phase ends at its page bound. The bounds are those the file
// checks use, so an accepted file never has a page beyond its image.
FlashPhase CodePhase(const RunContext& run) {
    return {.text = "Code-Flash programmieren",
            .done_text = "Code-Flash programmiert",
            .image = &run.image.code,
            .start_address = run.image.code_base,
            .bound = run.board.code_pages_below,
            .end_value = run.board.code_pages_below,
            .clear_code = drain::kClearBeforeCodePage,
            .frame_code = drain::kCodePageFrame,
            .status_code = drain::kStatusAfterCodePage,
            .take_focus = true,
            .stage = RunStage::kCodeFlash};
}

FlashPhase DataPhase(const RunContext& run) {
    return {.text = "Daten-Flash programmieren",
            .done_text = "Daten-Flash programmiert",
            .image = &run.image.data,
            .start_address = run.image.data_base,
            .bound = run.board.data_pages_below,
            .end_value = run.board.data_pages_below,
            .clear_code = drain::kClearBeforeDataPage,
            .frame_code = drain::kDataPageFrame,
            .status_code = drain::kStatusAfterDataPage,
            .take_focus = false,
            .stage = RunStage::kDataFlash};
}

void ShowStage(RunContext& run, const char* text) {
    run.view.SetStage(text);
    run.view.ShowStageNow();
}

// Anything but exactly "ready, no error" ends the run with the status's findings.
bool RequireReadyStatus(RunContext& run) {
    if (run.command[kFlashStatusIndex] == boot::kStatusReady) return true;
    CheckFlashStatus(run);
    return false;
}

// A pause that gives the board nothing it needs: the fast run leaves it out.
void Pause(const RunContext& run, std::uint32_t ms) {
    if (!run.Fast()) WaitMs(ms);
}

// The same pause counted from `from`, the end of the board's last step: the window's own
// work since then (a repaint, slow on a slow machine) is done within the pause, not before it.
void PauseFrom(const RunContext& run, double from, std::uint32_t ms) {
    if (!run.Fast()) WaitUntilMs(from + ms);
}

bool SendCommand(RunContext& run, std::uint8_t value, int code) {
    return run.Fast() ? SendCommandByteWritten(run, value, code)
                      : SendCommandByte(run, value, code);
}

void ShowEraseTick(RunContext& run, int tick) {
    run.view.BetweenSteps();
    run.view.SetProgress(tick);
}

// Each step is due one erase tick after the one before, counted from the erase command: the
// board is given all its ticks, and each step's repaint is done within its step.
bool AwaitEraseNormal(RunContext& run) {
    const double start = NowMs();
    for (int tick = 0; tick < run.waits.erase_ticks; ++tick) {
        ShowEraseTick(run, tick);
        WaitUntilMs(start + (tick + 1) * static_cast<double>(run.waits.erase_tick));
    }
    return ReadStatus(run, drain::kStatusAfterErase, kFlashStatusIndex);
}

// The bar moves on as in the normal run, one step every erase tick while the board is busy.
bool AwaitEraseFast(RunContext& run) {
    int tick = 0;
    ShowEraseTick(run, tick);
    const std::uint32_t start = WholeMsNow();
    return AwaitBoardReady(run, drain::kStatusAfterErase, run.waits.erase_ready_limit, [&] {
        const bool due = WholeMsNow() - start >= (tick + 1) * run.waits.erase_tick;
        if (due && tick < run.waits.erase_ticks - 1) ShowEraseTick(run, ++tick);
    });
}

bool Erase(RunContext& run) {
    run.outcome.stage = RunStage::kErase;
    ShowStage(run, "Flash löschen");
    if (!SendCommand(run, boot::kClearStatus, drain::kClearBeforeErase)) return false;
    Pause(run, run.waits.command_gap);
    if (!SendCommand(run, boot::kErase, drain::kEraseCommand)) return false;
    if (!SendCommand(run, boot::kEraseConfirm, drain::kEraseConfirmation)) return false;
    if (!(run.Fast() ? AwaitEraseFast(run) : AwaitEraseNormal(run))) return false;
    if (!RequireReadyStatus(run)) return false;
    const double erased = NowMs();
    ShowStage(run, "Flash gelöscht");
    PauseFrom(run, erased, run.waits.phase_shown);
    return true;
}

bool AwaitPage(RunContext& run, const FlashPhase& phase) {
    if (run.Fast()) return AwaitBoardReady(run, phase.status_code, run.waits.page_ready_limit);
    WaitMs(run.waits.page_write);
    return ReadStatus(run, phase.status_code, kFlashStatusIndex);
}

bool ProgramPage(RunContext& run, const FlashPhase& phase) {
    if (!SendCommand(run, boot::kClearStatus, phase.clear_code)) return false;
    Pause(run, run.waits.command_gap);
    run.port.Write(run.frame.data(), static_cast<int>(run.frame.size()), true);
    if (!WaitTransmitComplete(run, phase.frame_code)) return false;
    if (!AwaitPage(run, phase)) return false;
    if (!RequireReadyStatus(run)) return false;
    ++run.outcome.pages_confirmed;
    return true;
}

bool ProgramPhase(RunContext& run, const FlashPhase& phase) {
    run.outcome.stage = phase.stage;
    ShowStage(run, phase.text);
    run.view.SetProgress(0);
    const std::int32_t page_bytes = run.board.page_bytes;
    const float step = PageProgressStep(phase.end_value, phase.start_address, page_bytes);
    const std::vector<std::uint8_t>& image = *phase.image;
    float sum = 0.0f;
    std::int32_t image_index = 0;
    for (std::int32_t page = phase.start_address; page < phase.bound; page += page_bytes) {
        BuildPageFrame(run.frame.data(), page, image.data(), static_cast<int>(image.size()),
                       image_index, page_bytes);
        image_index += page_bytes;
        if (!ProgramPage(run, phase)) return false;
        const double judged = NowMs();
        sum = AddPageProgress(sum, step);
        run.view.BetweenSteps();
        run.view.SetProgress(ProgressPosition(sum));
        // Asking the window system for the focus takes a moment too: done within the pause.
        if (phase.take_focus) run.view.ComeToFront();
        PauseFrom(run, judged, run.waits.after_page);
    }
    const double programmed = NowMs();
    run.view.SetProgress(100);
    ShowStage(run, phase.done_text);
    PauseFrom(run, programmed, run.waits.phase_shown);
    return true;
}

constexpr const char* kSuccessText = "Programmierung erfolgreich beendet!";

// With CTS stuck on the board may still be in boot mode: no success is claimed then, and the
// run counts as failed (without a message).
void SuccessEnd(RunContext& run) {
    run.outcome.stage = RunStage::kModeRelease;
    run.view.Beep();
    if (ModeLineOff(run)) {
        run.Settle(RunResult::kFailed, {});
        FinishRun(run);
        return;
    }
    run.Settle(RunResult::kSucceeded, {kSuccessText});
    FinishRun(run, kSuccessText);
}

}  // namespace

bool EraseAndProgramFlash(RunContext& run) {
    run.frame.assign(static_cast<std::size_t>(run.board.PageFrameLength()), 0);
    if (!Erase(run) || !ProgramPhase(run, CodePhase(run))) return false;
    if (run.image.data_present) {
        Pause(run, run.waits.phase_shown);
        if (!ProgramPhase(run, DataPhase(run))) return false;
    }
    SuccessEnd(run);
    return true;
}

}  // namespace bw
