// The handlers that search the port and start a programming run: the first tick of the timer
// and the "suchen" button; and the port the operator picks. The run's outcome ends the process
// here.

#include "app/program_form.h"

#include <optional>
#include <string>

#include "bench/bench.h"
#include "bench/text_bench.h"
#include "bench/window_bench.h"
#include "options/program_options.h"
#include "platform/file_reading.h"
#include "platform/process_end.h"
#include "platform/waiting.h"
#include "ports/port_filter.h"
#include "record/run_recorder.h"
#include "run/cancellation.h"
#include "run/programming_run.h"
#include "window/feedback.h"
#include "window/port_choice.h"
#include "window/window_run_view.h"

namespace bw {
namespace {

constexpr const char* kFirmwareFileName = "Firmware.mot";
// A run whose record could not be written is not traceable: never a success to the caller.
constexpr int kExitNotRecorded = 1;
// How often a bench in the terminal looks for a key pressed.
constexpr int kKeyPollMs = 50;

std::string RecordFailedText(const std::string& log_path) {
    return "Das Protokoll des Laufs konnte nicht geschrieben werden:\n" + log_path;
}

std::string FirmwarePathIn(const std::string& directory) {
    return directory + PathSeparator() + kFirmwareFileName;
}

}  // namespace

ProgramForm::ProgramForm(MessageLoop* owner, const ProgramOptions& options, TerminalParts terminal)
    : MainWindow(owner, options), terminal_(terminal) {
    OnCloseQuery = [this](EventSource* sender, bool& can_close) {
        if (!closed_at_) closed_at_ = NowMs();
        OnCloseRequest(sender, can_close);
    };
}

void ProgramForm::OnStartTick(EventSource* /*Sender*/) {
    start_tick->SetEnabled(false);  // the automatic sequence runs once in the life of the process
    Show();
    if (Options.Bench()) return ProgramEveryConverter();
    SearchAndProgram();
}

void ProgramForm::OnSearchClick(EventSource* /*Sender*/) {
    if (bench_) return bench_->RequestNextRound();
    SearchAndProgram();
}

void ProgramForm::SearchAndProgram() {
    converter_ = SearchAndOpenPort(*this);
    if (!converter_) return;
    search_button->SetEnabled(false);
    ProgramBoardOnPort();
}

void ProgramForm::OnPortChosen(EventSource* /*Sender*/) {
    converter_.reset();  // a port picked by hand: its converter is not known
    OpenPickedPort(*this);
}

// What the record names the converter by: the search's facts, the port as the list shows it.
ConverterFacts ProgramForm::ConverterOfRun() const {
    ConverterFacts facts = converter_.value_or(ConverterFacts{});
    facts.port = PortName;
    return facts;
}

// The window closed during the run closes its port, and the run then fails at its next call:
// its record says it was cancelled at the close, with the texts shown until then (none).
Outcome ProgramForm::RecordedOutcome(const Outcome& outcome) const {
    if (!closed_at_ || *closed_at_ > outcome.settled_ms) return outcome;
    Outcome cancelled = outcome;
    cancelled.result = RunResult::kCancelled;
    cancelled.texts.clear();
    cancelled.cancellation = CancellationByClose();
    cancelled.settled_ms = *closed_at_;
    return cancelled;
}

// A run that ended by itself closes the port and ends the process with its exit code; one
// abandoned by a port failure leaves the window as the failure left it. With --log each run
// leaves its record; a record that cannot be written is said, and the run is not counted as
// a success.
void ProgramForm::ProgramBoardOnPort() {
    RunStarted = true;
    WindowRunView view(*this);
    RunRequest request{
        .port = *serial_port,
        .port_name = PortName,
        .firmware_path = FirmwarePathIn(ProgramDirectory),
        .view = view,
        .mode = Options.fast ? RunMode::kFast : RunMode::kNormal,
        .expected_sha256 = Options.sha256,
    };
    std::optional<RunRecorder> recorder;
    if (Options.log)
        recorder.emplace(*Options.log,
                         RunSubject{VersionText, ConverterOfRun(), request.mode, Options.label});
    bool recorded = true;
    request.settled = [&](const Outcome& outcome) {
        if (recorder) recorded = recorder->Record(RecordedOutcome(outcome));
    };
    const Outcome outcome = ProgramBoard(request);
    if (!recorded) ReportError(RecordFailedText(*Options.log));
    if (outcome.abandoned) return;
    serial_port->SetActive(false);
    EndProcess(recorded ? outcome.ExitCode() : kExitNotRecorded);
}

// The bench's face: its rows in the window, or as lines where the window is drawn as lines.
std::unique_ptr<BenchFace> ProgramForm::MakeBenchFace() {
    if (terminal_.console)
        return std::make_unique<TextBenchFace>(*terminal_.console, terminal_.keyboard,
                                               Options.quiet);
    return std::make_unique<WindowBenchFace>(BenchWindowParts{
        .form = *this,
        .status = *status_text,
        .next_round = *search_button,
        .single_run = {progress_bar, reset_lamp, mode_lamp, port_list},
    });
}

// The bench ends the process from its runs' outcomes. Its rows take the place of the single
// run's controls; the search button starts the next round.
void ProgramForm::ProgramEveryConverter() {
    RunStarted = true;
    const std::unique_ptr<BenchFace> face = MakeBenchFace();
    Bench bench(*face, BenchSettings{
                           .filter = FilterOf(Options),
                           .mode = Options.fast ? RunMode::kFast : RunMode::kNormal,
                           .log_path = Options.log.value_or(""),
                           .watch = Options.watch,
                           .program = VersionText,
                           .firmware_path = FirmwarePathIn(ProgramDirectory),
                           .expected_sha256 = Options.sha256,
                           .label = Options.label,
                       });
    bench_ = &bench;
    // Enter starts the next round, q ends the bench, as the window's button and close would.
    Timer keys("KeyTimer");
    if (terminal_.keyboard) {
        keys.SetInterval(kKeyPollMs);
        keys.OnTimer = [this, &bench](EventSource*) {
            const std::optional<char> key = terminal_.keyboard->TakeKey();
            if (key == '\n') bench.RequestNextRound();
            if (key == 'q' || key == 'Q') Application->Terminate();
        };
        keys.SetEnabled(true);
    }
    int code = 1;
    try {
        code = bench.Run();
    } catch (...) {
        bench_ = nullptr;
        throw;
    }
    bench_ = nullptr;
    EndProcess(code);
}

}  // namespace bw
