#include "bench/bench.h"

#include <algorithm>
#include <exception>

#include "bench/row_view.h"
#include "platform/alert_tone.h"
#include "platform/alerts.h"
#include "platform/application.h"
#include "platform/comport.h"
#include "platform/platform.h"
#include "platform/strands.h"
#include "platform/waiting.h"
#include "ports/open_port.h"
#include "record/run_record.h"
#include "record/run_recorder.h"
#include "run/programming_run.h"
#include "run/run_port_errors.h"

namespace bw {
namespace {

// Without notices of the system, a watching bench looks for new converters this often.
constexpr int kRescanMs = 1000;
constexpr const char* kNoConverter = "USB-Port der LCD-Platine nicht gefunden!";
constexpr const char* kCancelled = "abgebrochen";
constexpr const char* kNotRecorded = "Das Protokoll des Laufs konnte nicht geschrieben werden!";
constexpr const char* kWaiting = "Warte auf USB-Seriell-Wandler …";

// Closing lowers DTR and RTS; a port the converter has left fails quietly.
void ClosePort(SerialPort& port) {
    try {
        port.SetActive(false);
    } catch (const EAbort&) {
    }
}

}  // namespace

struct Bench::Lane {
    FoundConverter converter;
    std::unique_ptr<BenchRow> row;
    std::unique_ptr<RowView> view;
    PortEvents port_events;
    std::unique_ptr<SerialPort> port;
    std::string port_failure;
    Outcome outcome;
    bool recorded = true;
    bool running = false;
    bool cancelled = false;  // its run was cut short by a halt
    double started_ms = 0;   // on the platform's clock
};

Bench::Bench(BenchFace& face, BenchSettings settings)
    : face_(face), settings_(std::move(settings)) {}

Bench::~Bench() = default;

std::string Bench::SummaryText(int succeeded, int failed, int cancelled) {
    std::string text =
        std::to_string(succeeded) + " erfolgreich, " + std::to_string(failed) + " Fehler";
    if (cancelled > 0) text += ", " + std::to_string(cancelled) + " abgebrochen";
    return text;
}

std::string Bench::Summary() const {
    return SummaryText(succeeded_ - round_start_.succeeded, failed_ - round_start_.failed,
                       cancelled_ - round_start_.cancelled);
}

int Bench::Run() {
    face_.RecordFile(settings_.log_path);
    Strands runs;
    runs_ = &runs;
    bool finished = true;
    bool between_runs = false;
    std::exception_ptr halt;
    try {
        StartRound();
        finished = Serve();
    } catch (const ProcessHalt&) {
        halt = std::current_exception();
        between_runs = !AnyRunning();
    }
    runs.JoinAll();
    runs_ = nullptr;
    CloseAll();
    if (halt) {
        MarkCancelled();
        if (Application->Halted() == HaltReason::Terminated) {
            // A signal between runs is the bench's normal end (its verdict stands); watching, a
            // run it cancels makes it 1; a round it cuts short ends with the signal's code.
            face_.RoundEnded(Summary());
            if (between_runs)
                Application->TakeHaltAsEnd(Verdict());
            else if (settings_.watch)
                Application->TakeHaltAsEnd(1);
        }
        std::rethrow_exception(halt);
    }
    if (!finished) return 1;
    return Verdict();
}

int Bench::Verdict() const {
    const bool clean = failed_ == 0 && cancelled_ == 0 && !none_found_;
    return clean && (succeeded_ > 0 || settings_.watch) ? 0 : 1;
}

bool Bench::AnyRunning() const {
    return std::any_of(lanes_.begin(), lanes_.end(),
                       [](const auto& lane) { return lane->running; });
}

// A round begins: its summary counts from here; no next round while it runs.
void Bench::BeginRound() {
    round_open_ = true;
    round_start_ = {succeeded_, failed_, cancelled_};
    face_.OfferNextRound(false);
}

void Bench::StartRound() {
    BeginRound();
    taken_.clear();  // a new round takes every converter found, plugged in anew or not
    const std::vector<FoundConverter> found = ScanConverters(settings_.filter);
    round_found_ = !found.empty();
    if (found.empty()) {
        if (!settings_.watch) {
            none_found_ = true;
            face_.NoConverter(kNoConverter);
        }
        return;
    }
    PlayAlertTone();
    for (const FoundConverter& c : found) Take(c);
}

// Every run of the round has ended: its summary, and the next round offered where it can be.
void Bench::RoundOver() {
    round_open_ = false;
    if (round_found_) face_.RoundEnded(Summary());
    face_.OfferNextRound(true);
    if (settings_.watch) face_.Announce(kWaiting);
}

// Runs the window's messages while runs go on, and between rounds until the window is closed
// (where nobody can start another round: until the round has ended). False when the window
// closed during a run: the application halts, which cancels every run, as a signal would, and
// the bench ends with 1.
bool Bench::Serve() {
    DeviceArrivals* arrivals = settings_.watch ? Services().arrivals : nullptr;
    const DeviceArrivals::Id listening =
        arrivals ? arrivals->Subscribe([this](const DeviceChange&) { Rescan(); }) : 0;
    Timer rescan("RescanTimer");
    if (settings_.watch && !arrivals) {
        rescan.SetInterval(kRescanMs);
        rescan.OnTimer = [this](EventSource*) { Rescan(); };
        rescan.SetEnabled(true);
    }
    struct Unsubscribe {
        DeviceArrivals* arrivals;
        DeviceArrivals::Id id;
        ~Unsubscribe() {
            if (arrivals) arrivals->Unsubscribe(id);
        }
    } unsubscribe{arrivals, listening};
    for (;;) {
        if (runs_->Busy()) {
            if (Application->Terminated()) {
                Application->Halt(HaltReason::ProcessExit, 1);
                return false;
            }
            Application->HandleMessage();
            continue;
        }
        if (round_open_) RoundOver();
        if (!face_.WaitsAfterRound() && !settings_.watch) return true;
        if (Application->Terminated()) return true;
        if (next_round_) {
            next_round_ = false;
            StartRound();
            continue;
        }
        Application->HandleMessage();
    }
}

Bench::Lane& Bench::LaneFor(const FoundConverter& converter) {
    // A converter on a port that had a row before (plugged in again, the next round) takes it.
    for (auto& lane : lanes_)
        if (!lane->running && lane->converter.facts.port == converter.facts.port &&
            !converter.facts.port.empty()) {
            lane->converter = converter;
            return *lane;
        }
    auto lane = std::make_unique<Lane>();
    lane->converter = converter;
    lane->row = face_.AddRow(static_cast<int>(lanes_.size()), converter.facts);
    lane->view = std::make_unique<RowView>(*lane->row, lane->port_events);
    lanes_.push_back(std::move(lane));
    return *lanes_.back();
}

void Bench::Take(const FoundConverter& converter) {
    if (!round_open_) BeginRound();  // watching: a converter plugged in after a round
    taken_.insert(converter.device_name);
    Lane& lane = LaneFor(converter);
    lane.row->Restart(converter.facts);
    lane.cancelled = false;
    if (!converter.failure.empty()) return Refused(lane, converter.failure);
    if (!OpenPortOf(lane)) return Refused(lane, lane.port_failure);
    lane.running = true;
    lane.started_ms = NowMs();
    lane.view->Started(lane.started_ms);
    runs_->Start([this, &lane] { RunOn(lane); });
}

void Bench::Refused(Lane& lane, const std::string& text) {
    ++failed_;
    RingBell();
    lane.row->ShowOutcome(RowOutcome::kFailed, text);
}

bool Bench::OpenPortOf(Lane& lane) {
    const std::string& name = lane.converter.facts.port;
    lane.port_failure = TestOpenPort(name);
    if (!lane.port_failure.empty()) return false;
    lane.port_events.Drop();  // what an earlier port on the row left
    lane.port = std::make_unique<SerialPort>("ComPort@" + name);
    lane.port->WatchHandOver = [&lane](std::function<void()> event) {
        lane.port_events.Post(std::move(event));
    };
    lane.port->SetDeviceName(DevicePathOf(name));
    lane.port->OnError = [&lane, name](SerialPort*, SerialPortError&, PortErrorAction& action) {
        lane.port_failure = PortErrorText(name);
        action = PortErrorAction::caAbort;
    };
    try {
        lane.port->SetActive(true);
    } catch (const EAbort&) {
    }
    // From now on a failure of the port is the run's to report; outside the run it is said by
    // nobody (the run's ending has said what happened).
    lane.port->OnError = [](SerialPort*, SerialPortError&, PortErrorAction& action) {
        action = PortErrorAction::caAbort;
    };
    return lane.port->Active();
}

// A run's own task: the run, its record, and its row's outcome on the GUI thread.
void Bench::RunOn(Lane& lane) {
    RunRequest request{
        .port = *lane.port,
        .port_name = lane.converter.facts.port,
        .firmware_path = settings_.firmware_path,
        .view = *lane.view,
        .mode = settings_.mode,
        .expected_sha256 = settings_.expected_sha256,
    };
    const RunRecorder recorder(
        settings_.log_path,
        RunSubject{settings_.program, lane.converter.facts, settings_.mode, settings_.label});
    request.settled = [&](const Outcome& outcome) { lane.recorded = recorder.Record(outcome); };
    try {
        lane.outcome = ProgramBoard(request);
    } catch (const ProcessHalt&) {
        lane.outcome.result = RunResult::kCancelled;
        lane.cancelled = true;
        lane.running = false;
        return;  // the halt closes the ports
    }
    OnGuiThread([this, &lane] { Ended(lane); });
}

void Bench::Ended(Lane& lane) {
    lane.running = false;
    ClosePort(*lane.port);
    std::string text = JoinedTexts(lane.outcome.texts);
    if (!lane.recorded) text += (text.empty() ? "" : "\n") + std::string(kNotRecorded);
    const bool succeeded = lane.outcome.Succeeded() && lane.recorded;
    ++(succeeded ? succeeded_ : failed_);
    lane.row->SetElapsed(NowMs() - lane.started_ms);
    lane.row->ShowOutcome(succeeded ? RowOutcome::kSucceeded : RowOutcome::kFailed,
                          text.empty() ? kCancelled : text);
}

void Bench::RequestNextRound() {
    next_round_ = true;
    // The loop that waits between rounds is to see it now, not at the next timer or event.
    if (Application) Application->PostAsync([] {});
}

// The rows of the runs a halt cut short say so.
void Bench::MarkCancelled() {
    for (auto& lane : lanes_) {
        if (!lane->cancelled) continue;
        lane->cancelled = false;
        ++cancelled_;
        lane->row->ShowOutcome(RowOutcome::kCancelled, kCancelled);
    }
}

// Watching: each converter that has appeared since is programmed once; one that has gone may
// be programmed again when it comes back.
void Bench::Rescan() {
    const std::vector<FoundConverter> found = ScanConverters(settings_.filter);
    std::set<std::string> present;
    for (const FoundConverter& c : found) present.insert(c.device_name);
    std::erase_if(taken_, [&](const std::string& name) { return !present.count(name); });
    for (const FoundConverter& c : found) {
        const bool busy = std::any_of(lanes_.begin(), lanes_.end(), [&](const auto& lane) {
            return lane->running && lane->converter.facts.port == c.facts.port;
        });
        if (!taken_.count(c.device_name) && !busy) {
            round_found_ = true;
            Take(c);
        }
    }
}

void Bench::CloseAll() {
    for (auto& lane : lanes_)
        if (lane->port) ClosePort(*lane->port);
}

}  // namespace bw
