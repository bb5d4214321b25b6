// The line watch: the device reports modem-line changes, line errors and its own failure,
// possibly from a thread of its own; each event is handed over to the GUI thread and runs
// there as a handler of its own, between the program's other work.

#include "application.h"
#include "comport.h"
#include "comport_codes.h"
#include "observer.h"
#include "platform.h"

namespace bw {

void SerialPort::StartWatch() {
    std::weak_ptr<bool> token = alive_;
    WatchSink sink = [this, token, hand_over = WatchHandOver](const WatchEvent& e) {
        // A closed or reopened port no longer wants the events of its earlier device.
        auto event = [this, token, e] {
            if (!token.expired()) OnWatchEvent(e);
        };
        if (hand_over) {
            hand_over(std::move(event));
            return;
        }
        // The hand-over runs as a handler of its own on the GUI thread, inside the guard.
        Application->Post(std::move(event));
    };
    try {
        device_->StartWatch(std::move(sink));
    } catch (const DeviceError& e) {
        // A port that cannot be watched is not usable: it stays closed. The indicators have
        // not been told of the opening, so they are not told of this closing either.
        alive_.reset();
        device_->Close();
        device_.reset();
        Observers::Notify([&](EventObserver& o) { o.OnPort(PortAction::Close, device_name_); });
        Fail(e.code, e.what());
    }
}

void SerialPort::OnWatchEvent(const WatchEvent& e) {
    switch (e.kind) {
        case WatchEvent::ModemChange: {
            std::weak_ptr<bool> token = alive_;
            ReportModemChange(e.changed);
            // The look that saw the lines change may have counted a line error as well. Its
            // own event follows this one, and a watch that waits for each hand-over would
            // bring it only at the program's next message step (an erase step later): the
            // device holds the error already, so it is reported now.
            if (!token.expired()) ReportWatchedLineErrors();
            break;
        }
        case WatchEvent::LineError:
            ReportWatchedLineErrors();
            break;
        case WatchEvent::Failure:
            ReportWatchFailure(e.code, e.text, e.vanished);
            break;
    }
}

bool SerialPort::CallForWatch(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const DeviceError& failure) {
        ReportWatchFailure(failure.code, failure.what(), failure.vanished);
        return false;
    }
}

void SerialPort::ReportWatchedLineErrors() {
    std::uint32_t bits = 0;
    if (!CallForWatch([&] { bits = device_->TakeLineErrors(); })) return;
    // Taken already by a call of the program: reported there, once.
    if (bits != 0 && OnLineError) OnLineError(this, comport_codes::ToLineErrors(bits));
}

void SerialPort::ReportModemChange(std::uint32_t changed) {
    std::uint32_t lines = 0;
    if (!CallForWatch([&] { lines = device_->ModemStatus(); })) return;
    // A handler may close the port: the second event goes out only while it is still open.
    std::weak_ptr<bool> token = alive_;
    if ((changed & kDsr) && OnDSRChange) OnDSRChange(this, (lines & kDsr) != 0);
    if (token.expired()) return;
    if ((changed & kCts) && OnCTSChange) OnCTSChange(this, (lines & kCts) != 0);
}

void SerialPort::ReportWatchFailure(int code, const std::string& text, bool vanished) {
    std::weak_ptr<bool> token = alive_;
    if (!failure_reported_) {
        failure_reported_ = true;
        // Reported like any failure, but nothing is aborted: no call of the program failed,
        // and the GUI thread's work goes on.
        Observers::Notify([&](EventObserver& o) { o.OnPortError(device_name_, text); });
        SerialPortError error(code, text);
        PortErrorAction action = PortErrorAction::caFail;
        if (OnError) OnError(this, error, action);
        // The handler's dialog lets messages through; the port may have been closed there.
        if (token.expired()) return;
        device_->StopWatch();
        if (vanished) Close();
        return;
    }
    // A call of the program met this failure first and reported it; the watch stays silent.
    device_->StopWatch();
}

}  // namespace bw
