// Erase and programming: one erase of the whole flash, then the code flash and (when the file
// held data-flash records) the data flash, page by page, each judged by the board's status.

#include <cstdint>

#include "bootmode/board_ready.h"
#include "bootmode/board_stages.h"
#include "bootmode/boot_commands.h"
#include "bootmode/command_transport.h"
#include "bootmode/drain_wait_codes.h"
#include "bootmode/page_frame.h"
#include "bootmode/page_progress.h"
#include "bootmode/run_endings.h"
#include "bootmode/run_pace.h"
#include "firmware/flash_pages.h"
#include "firmware/run_buffers.h"
#include "platform/application.h"
#include "platform/system_api.h"
#include "window/feedback.h"
#include "window/main_form.h"

namespace bw {
namespace {

constexpr sys::DWORD kCommandGapMs = 50;
// The normal run gives the erase its full time; the board's status is not polled meanwhile.
constexpr int kEraseTicks = 100;
constexpr sys::DWORD kEraseTickMs = 60;
constexpr sys::DWORD kPageWriteMs = 300;
constexpr sys::DWORD kAfterPageMs = 50;
constexpr sys::DWORD kPhaseShownMs = 1000;
// How long the fast run asks a busy board before it takes the answer as it stands: well
// beyond the normal run's fixed waits, so the fast run is never the less patient one.
constexpr sys::DWORD kEraseReadyLimitMs = 15000;
constexpr sys::DWORD kPageReadyLimitMs = 2000;

// What distinguishes the two programming phases.
struct FlashPhase {
    const char* text;
    const char* done_text;
    const std::uint8_t* image;
    int image_used;
    std::int32_t start_address;
    std::int32_t bound;      // pages are sent while the page address is below it
    std::int32_t end_value;  // the end of the progress scale
    int clear_code;
    int frame_code;
    int status_code;
    bool take_focus;  // the code phase pulls the input focus back to the window after each page
};

// The progress scale of each phase ends at its page bound. The bounds are those the file
// checks use, so an accepted file never has a page beyond its image.
FlashPhase CodePhase() {
    return {.text = "Code-Flash programmieren",
            .done_text = "Code-Flash programmiert",
            .image = CodeImage.get(),
            .image_used = kCodeImageUsed,
            .start_address = CodeBaseAddress,
            .bound = kCodePagesBelow,
            .end_value = kCodePagesBelow,
            .clear_code = drain::kClearBeforeCodePage,
            .frame_code = drain::kCodePageFrame,
            .status_code = drain::kStatusAfterCodePage,
            .take_focus = true};
}

FlashPhase DataPhase() {
    return {.text = "Daten-Flash programmieren",
            .done_text = "Daten-Flash programmiert",
            .image = DataImage.get(),
            .image_used = kDataImageUsed,
            .start_address = DataBaseAddress,
            .bound = kDataPagesBelow,
            .end_value = kDataPagesBelow,
            .clear_code = drain::kClearBeforeDataPage,
            .frame_code = drain::kDataPageFrame,
            .status_code = drain::kStatusAfterDataPage,
            .take_focus = false};
}

void ShowStage(const char* text) {
    MainForm->statusLabel->SetCaption(text);
    MainForm->statusLabel->Repaint();
}

// Anything but exactly "ready, no error" ends the process with the status's findings.
void RequireReadyStatus() {
    if (CommandBuffer[boot::kFlashStatusIndex] != boot::kStatusReady)
        CheckFlashStatus(CommandBuffer.get());
}

// A pause that gives the board nothing it needs: the fast run leaves it out.
void Pause(sys::DWORD ms) {
    if (!FastRun()) sys::Sleep(ms);
}

// The same pause counted from `from`, the end of the board's last step: the window's own
// work since then (a repaint, slow on a slow machine) is done within the pause, not before it.
void PauseFrom(double from, sys::DWORD ms) {
    if (!FastRun()) sys::SleepUntil(from + ms);
}

bool SendCommand(std::uint8_t value, int code) {
    return FastRun() ? SendCommandByteWritten(value, code) : SendCommandByte(value, code);
}

void ShowEraseTick(int tick) {
    Application->ProcessMessages();
    MainForm->ProgressBar->SetPosition(tick);
}

// Each step is due 60 ms after the one before, counted from the erase command: the board
// is given 100 steps of 60 ms, and each step's repaint is done within its step.
bool AwaitEraseNormal() {
    const double start = sys::ClockMs();
    for (int tick = 0; tick < kEraseTicks; ++tick) {
        ShowEraseTick(tick);
        sys::SleepUntil(start + (tick + 1) * static_cast<double>(kEraseTickMs));
    }
    return ReadStatus(drain::kStatusAfterErase, boot::kFlashStatusIndex);
}

// The bar moves on as in the normal run, one step every 60 ms while the board is busy.
bool AwaitEraseFast() {
    int tick = 0;
    ShowEraseTick(tick);
    const sys::DWORD start = sys::GetTickCount();
    return AwaitBoardReady(drain::kStatusAfterErase, kEraseReadyLimitMs, [&] {
        const bool due = sys::GetTickCount() - start >= (tick + 1) * kEraseTickMs;
        if (due && tick < kEraseTicks - 1) ShowEraseTick(++tick);
    });
}

bool Erase() {
    ShowStage("Flash löschen");
    if (!SendCommand(boot::kClearStatus, drain::kClearBeforeErase)) return false;
    Pause(kCommandGapMs);
    if (!SendCommand(boot::kErase, drain::kEraseCommand)) return false;
    if (!SendCommand(boot::kEraseConfirm, drain::kEraseConfirmation)) return false;
    if (!(FastRun() ? AwaitEraseFast() : AwaitEraseNormal())) return false;
    RequireReadyStatus();
    const double erased = sys::ClockMs();
    ShowStage("Flash gelöscht");
    PauseFrom(erased, kPhaseShownMs);
    return true;
}

bool AwaitPage(const FlashPhase& phase) {
    if (FastRun()) return AwaitBoardReady(phase.status_code, kPageReadyLimitMs);
    sys::Sleep(kPageWriteMs);
    return ReadStatus(phase.status_code, boot::kFlashStatusIndex);
}

bool ProgramPage(const FlashPhase& phase) {
    if (!SendCommand(boot::kClearStatus, phase.clear_code)) return false;
    Pause(kCommandGapMs);
    MainForm->ComPort->Write(PageFrame.get(), kPageFrameLength, true);
    if (!WaitTransmitComplete(phase.frame_code)) return false;
    if (!AwaitPage(phase)) return false;
    RequireReadyStatus();
    return true;
}

bool ProgramPhase(const FlashPhase& phase) {
    ShowStage(phase.text);
    MainForm->ProgressBar->SetPosition(0);
    const float step = PageProgressStep(phase.end_value, phase.start_address);
    float sum = 0.0f;
    std::int32_t image_index = 0;
    for (std::int32_t page = phase.start_address; page < phase.bound; page += kPageBytes) {
        BuildPageFrame(PageFrame.get(), page, phase.image, phase.image_used, image_index);
        image_index += kPageBytes;
        if (!ProgramPage(phase)) return false;
        const double judged = sys::ClockMs();
        sum = AddPageProgress(sum, step);
        Application->ProcessMessages();
        MainForm->ProgressBar->SetPosition(ProgressPosition(sum));
        // Asking the window system for the focus takes a moment too: done within the pause.
        if (phase.take_focus) MainForm->SetFocus();
        PauseFrom(judged, kAfterPageMs);
    }
    const double programmed = sys::ClockMs();
    MainForm->ProgressBar->SetPosition(100);
    ShowStage(phase.done_text);
    PauseFrom(programmed, kPhaseShownMs);
    return true;
}

[[noreturn]] void SuccessEnd() {
    Beep();
    // With CTS stuck on the board may still be in boot mode: no success is claimed then.
    if (!ModeLineOff()) FinishRun("Programmierung erfolgreich beendet!");
    FinishRun();
}

}  // namespace

bool EraseAndProgramFlash() {
    if (!Erase() || !ProgramPhase(CodePhase())) return false;
    if (DataFlashPresent) {
        Pause(kPhaseShownMs);
        if (!ProgramPhase(DataPhase())) return false;
    }
    SuccessEnd();
}

}  // namespace bw
