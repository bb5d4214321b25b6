#include "tray/tray.h"

#include <algorithm>
#include <exception>

#include "platform/application.h"
#include "platform/comport.h"
#include "platform/platform.h"
#include "platform/strands.h"
#include "ports/port_names.h"
#include "ports/port_search.h"
#include "record/run_record.h"
#include "record/run_recorder.h"
#include "run/programming_run.h"
#include "run/run_port_errors.h"
#include "tray/row_view.h"
#include "window/feedback.h"

namespace bw {
namespace {

constexpr int kWindowWidth96 = 780;
constexpr int kTitleAndBorder96 = 46;
// Without notices of the system, a watching bench looks for new converters this often.
constexpr int kRescanMs = 1000;
constexpr const char* kNoConverter = "USB-Port der LCD-Platine nicht gefunden!";
constexpr const char* kCancelled = "abgebrochen";
constexpr const char* kNotRecorded = "Das Protokoll des Laufs konnte nicht geschrieben werden!";

// Closing lowers DTR and RTS; a port the converter has left fails quietly.
void ClosePort(TComPort& port) {
    try {
        port.SetActive(false);
    } catch (const EAbort&) {
    }
}

}  // namespace

struct Tray::Lane {
    FoundConverter converter;
    std::unique_ptr<TrayRow> row;
    std::unique_ptr<RowView> view;
    PortEvents port_events;
    std::unique_ptr<TComPort> port;
    std::string port_failure;
    Outcome outcome;
    bool recorded = true;
    bool running = false;
};

Tray::Tray(TForm& form, TLabel& summary, TraySettings settings)
    : form_(form), summary_(summary), settings_(std::move(settings)) {}

Tray::~Tray() = default;

std::string Tray::SummaryText(int succeeded, int failed) {
    return std::to_string(succeeded) + " erfolgreich, " + std::to_string(failed) + " Fehler";
}

int Tray::Run() {
    summary_.SetCaption("Protokoll: " + settings_.log_path);
    const std::vector<FoundConverter> found = ScanConverters(settings_.filter);
    if (found.empty() && !settings_.watch) {
        Beep();
        summary_.SetCaption(kNoConverter);
        return 1;
    }
    if (!found.empty()) PlayAlertTone();
    Strands runs;
    runs_ = &runs;
    bool finished = true;
    bool between_runs = false;
    std::exception_ptr halt;
    try {
        for (const FoundConverter& c : found) Take(c);
        finished = WaitForRuns();
    } catch (const ProcessHalt&) {
        halt = std::current_exception();
        between_runs = std::none_of(lanes_.begin(), lanes_.end(),
                                    [](const auto& lane) { return lane->running; });
    }
    runs.JoinAll();
    runs_ = nullptr;
    CloseAll();
    if (halt) {
        // Watching, a signal is the bench's normal end: between runs its verdict stands; a run it
        // cancels makes it 1.
        if (settings_.watch && Application->Halted() == HaltReason::Terminated) {
            Application->TakeHaltAsEnd(between_runs ? Verdict() : 1);
            summary_.SetCaption(SummaryText(succeeded_, failed_));
        }
        std::rethrow_exception(halt);
    }
    if (!finished) return 1;
    summary_.SetCaption(SummaryText(succeeded_, failed_));
    return Verdict();
}

int Tray::Verdict() const {
    return failed_ == 0 && (succeeded_ > 0 || settings_.watch) ? 0 : 1;
}

// Runs the window's messages while runs go on (watching: until the window is closed). False
// when the window closed during a run: the application halts, which cancels every run, as a
// signal would, and the bench ends with 1.
bool Tray::WaitForRuns() {
    DeviceArrivals* arrivals = settings_.watch ? Services().arrivals : nullptr;
    const DeviceArrivals::Id listening =
        arrivals ? arrivals->Subscribe([this](const DeviceChange&) { Rescan(); }) : 0;
    TTimer rescan("RescanTimer");
    if (settings_.watch && !arrivals) {
        rescan.SetInterval(kRescanMs);
        rescan.OnTimer = [this](TObject*) { Rescan(); };
        rescan.SetEnabled(true);
    }
    struct Unsubscribe {
        DeviceArrivals* arrivals;
        DeviceArrivals::Id id;
        ~Unsubscribe() {
            if (arrivals) arrivals->Unsubscribe(id);
        }
    } unsubscribe{arrivals, listening};
    while (!Application->Terminated() && (runs_->Busy() || settings_.watch))
        Application->HandleMessage();
    if (!runs_->Busy()) return true;
    Application->Halt(HaltReason::ProcessExit, 1);
    return false;
}

Tray::Lane& Tray::LaneFor(const FoundConverter& converter) {
    // A converter plugged in again on its port takes its old row.
    for (auto& lane : lanes_)
        if (!lane->running && lane->converter.facts.port == converter.facts.port &&
            !converter.facts.port.empty()) {
            lane->converter = converter;
            return *lane;
        }
    auto lane = std::make_unique<Lane>();
    lane->converter = converter;
    lane->row = std::make_unique<TrayRow>(form_, static_cast<int>(lanes_.size()), converter.facts);
    lane->view = std::make_unique<RowView>(*lane->row, lane->port_events);
    lanes_.push_back(std::move(lane));
    Layout();
    return *lanes_.back();
}

void Tray::Take(const FoundConverter& converter) {
    taken_.insert(converter.device_name);
    Lane& lane = LaneFor(converter);
    lane.row->Retitle(converter.facts);
    if (!converter.failure.empty()) return Refused(lane, converter.failure);
    if (!OpenPortOf(lane)) return Refused(lane, lane.port_failure);
    lane.running = true;
    runs_->Start([this, &lane] { RunOn(lane); });
}

void Tray::Refused(Lane& lane, const std::string& text) {
    ++failed_;
    Beep();
    lane.row->ShowOutcome(false, text);
}

bool Tray::OpenPortOf(Lane& lane) {
    const std::string& name = lane.converter.facts.port;
    if (!TestOpenPort(name)) {
        lane.port_failure = PortNotOpenedText(name);
        return false;
    }
    lane.port_events.Drop();  // what an earlier port on the row left
    lane.port = std::make_unique<TComPort>("ComPort@" + name);
    lane.port->WatchHandOver = [&lane](std::function<void()> event) {
        lane.port_events.Post(std::move(event));
    };
    lane.port->SetDeviceName(std::string(kDevicePrefix) + name);
    lane.port->OnError = [&lane, name](TComPort*, EComError&, TComAction& action) {
        lane.port_failure = PortErrorText(name);
        action = TComAction::caAbort;
    };
    try {
        lane.port->SetActive(true);
    } catch (const EAbort&) {
    }
    // From now on a failure of the port is the run's to report; outside the run it is said by
    // nobody (the run's ending has said what happened).
    lane.port->OnError = [](TComPort*, EComError&, TComAction& action) {
        action = TComAction::caAbort;
    };
    return lane.port->Active();
}

// A run's own task: the run, its record, and its row's outcome on the GUI thread.
void Tray::RunOn(Lane& lane) {
    RunRequest request{
        .port = *lane.port,
        .port_name = lane.converter.facts.port,
        .firmware_path = settings_.firmware_path,
        .view = *lane.view,
        .mode = settings_.mode,
        .expected_sha256 = settings_.expected_sha256,
    };
    const RunRecorder recorder(settings_.log_path,
                               RunSubject{settings_.program, lane.converter.facts, settings_.mode});
    request.settled = [&](const Outcome& outcome) { lane.recorded = recorder.Record(outcome); };
    try {
        lane.outcome = ProgramBoard(request);
    } catch (const ProcessHalt&) {
        lane.outcome.result = RunResult::kCancelled;
        lane.running = false;
        return;  // the halt closes the ports
    }
    OnGuiThread([this, &lane] { Ended(lane); });
}

void Tray::Ended(Lane& lane) {
    lane.running = false;
    ClosePort(*lane.port);
    std::string text = JoinedTexts(lane.outcome.texts);
    if (!lane.recorded) text += (text.empty() ? "" : "\n") + std::string(kNotRecorded);
    const bool succeeded = lane.outcome.Succeeded() && lane.recorded;
    ++(succeeded ? succeeded_ : failed_);
    lane.row->ShowOutcome(succeeded, text.empty() ? kCancelled : text);
}

// Watching: each converter that has appeared since is programmed once; one that has gone may
// be programmed again when it comes back.
void Tray::Rescan() {
    const std::vector<FoundConverter> found = ScanConverters(settings_.filter);
    std::set<std::string> present;
    for (const FoundConverter& c : found) present.insert(c.device_name);
    std::erase_if(taken_, [&](const std::string& name) { return !present.count(name); });
    for (const FoundConverter& c : found) {
        const bool busy = std::any_of(lanes_.begin(), lanes_.end(), [&](const auto& lane) {
            return lane->running && lane->converter.facts.port == c.facts.port;
        });
        if (!taken_.count(c.device_name) && !busy) Take(c);
    }
}

void Tray::CloseAll() {
    for (auto& lane : lanes_)
        if (lane->port) ClosePort(*lane->port);
}

void Tray::Layout() {
    form_.SetOuterSizeAt96(kWindowWidth96,
                           TrayRow::HeightOf(static_cast<int>(lanes_.size())) + kTitleAndBorder96);
}

}  // namespace bw
