// The background watch of a serial line: WaitCommEvent for CTS and DSR changes, line errors
// and breaks, overlapped so that stopping the watch can end the wait at once. A device whose
// driver cannot wait for line events (a pseudo-terminal behind a COM name) is polled every
// 10 ms for its line errors instead, as the Linux backend does. A driver that never completes
// the cancelled wait cannot keep the watch from ending: its end waits a bounded time. A driver
// that keeps ending the wait with no event cannot make it spin: the watch then asks for line
// errors and waits a little before it waits for events again.

#include <algorithm>

#include "win32_serial_device.h"

namespace bw::win32 {

namespace {

constexpr DWORD kWatchMask = EV_CTS | EV_DSR | EV_ERR | EV_BREAK;
constexpr DWORD kPollMs = 10;
// After a wait that ended with no event the watch pauses 1 ms, twice as long after each
// further one, at most as long as the poll's step.
constexpr DWORD kFirstPauseMs = 1;
constexpr DWORD kLongestPauseMs = kPollMs;

bool NotSupported(DWORD code) {
    return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION ||
           code == ERROR_INVALID_PARAMETER || code == ERROR_CALL_NOT_IMPLEMENTED;
}

WatchEvent Event(WatchEvent::Kind kind) {
    WatchEvent e{};
    e.kind = kind;
    return e;
}

WatchEvent Failure(const DeviceError& failure) {
    WatchEvent e = Event(WatchEvent::Failure);
    e.code = failure.code;
    e.vanished = failure.vanished;
    e.text = failure.what();
    return e;
}

// One WaitCommEvent in flight: the driver writes the mask when it completes.
struct EventRequest {
    EventRequest() { overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~EventRequest() { CloseHandle(overlapped.hEvent); }
    EventRequest(const EventRequest&) = delete;
    EventRequest& operator=(const EventRequest&) = delete;
    DWORD mask = 0;
    OVERLAPPED overlapped{};
};

class Watch {
  public:
    Watch(std::shared_ptr<LineState> state, WatchSink sink)
        : state_(std::move(state)),
          calls_(*state_->calls),
          sink_(std::move(sink)),
          request_(std::make_unique<EventRequest>()) {}

    void Run() {
        HANDLE h = Handle();
        if (h == INVALID_HANDLE_VALUE) return;
        if (!calls_.SetMask(h, kWatchMask)) {
            const DWORD code = GetLastError();
            if (NotSupported(code)) return Poll();
            Deliver(Failure(DeviceErrorOf(code)));
            return;
        }
        while (WaitOnce(h)) {
        }
    }

  private:
    HANDLE Handle() {
        std::lock_guard lock(state_->mutex);
        return state_->stop ? INVALID_HANDLE_VALUE : state_->handle;
    }

    // Hands one event over; false when the watch is to end.
    bool Deliver(const WatchEvent& e) {
        std::unique_lock lock(state_->mutex);
        if (state_->stop) return false;
        return HandOver(lock, *state_, sink_, e);
    }

    // One WaitCommEvent and what it reported; false when the watch is to end.
    bool WaitOnce(HANDLE h) {
        EventRequest& r = *request_;
        DWORD n = 0;
        r.mask = 0;
        ResetEvent(r.overlapped.hEvent);
        if (!calls_.WaitEvent(h, &r.mask, &r.overlapped)) {
            DWORD code = GetLastError();
            if (code == ERROR_IO_PENDING) {
                // Until a line event or the stop: the stop's own wait is bounded.
                HANDLE both[2] = {r.overlapped.hEvent, state_->stop_event};
                if (WaitForMultipleObjects(2, both, FALSE, INFINITE) != WAIT_OBJECT_0) {
                    if (!CancelAndAwait(calls_, h, &r.overlapped)) LetGo(request_);
                    return false;
                }
                if (calls_.Result(h, &r.overlapped, &n, FALSE)) return Report(r.mask);
                code = GetLastError();
            }
            if (NotSupported(code)) {
                Poll();
                return false;
            }
            if (code == ERROR_OPERATION_ABORTED && Handle() == INVALID_HANDLE_VALUE) return false;
            Deliver(Failure(DeviceErrorOf(code)));
            return false;
        }
        return Report(r.mask);
    }

    bool Report(DWORD mask) {
        if ((mask & kWatchMask) == 0) return Pause();
        pause_ms_ = 0;
        std::uint32_t changed = 0;
        if (mask & EV_CTS) changed |= kCts;
        if (mask & EV_DSR) changed |= kDsr;
        if (changed) {
            WatchEvent e = Event(WatchEvent::ModemChange);
            e.changed = changed;
            if (!Deliver(e)) return false;
        }
        if (mask & (EV_ERR | EV_BREAK))
            return LookForErrors((mask & EV_BREAK) ? std::uint32_t{kLeBreak} : 0u);
        return true;
    }

    // Gathers the line errors the driver holds; reports them if there are any.
    bool LookForErrors(std::uint32_t seen) {
        try {
            std::lock_guard lock(state_->mutex);
            if (state_->stop || state_->handle == INVALID_HANDLE_VALUE) return false;
            state_->pending_errors |= seen;
            CollectLineErrors(*state_, nullptr);
            if (state_->pending_errors == 0) return true;
        } catch (const DeviceError& failure) {
            Deliver(Failure(failure));
            return false;
        }
        return Deliver(Event(WatchEvent::LineError));
    }

    // A wait that ended with no event of the mask: Windows ends one so when the mask is set
    // anew, and some drivers keep doing it. Going straight back into the wait would spin a
    // core at the run's raised priority. False when the watch is to end.
    bool Pause() {
        if (!LookForErrors(0)) return false;
        pause_ms_ = pause_ms_ == 0 ? kFirstPauseMs : std::min(2 * pause_ms_, kLongestPauseMs);
        return calls_.Await(state_->stop_event, pause_ms_) != WAIT_OBJECT_0;
    }

    void Poll() {
        while (WaitForSingleObject(state_->stop_event, kPollMs) == WAIT_TIMEOUT) {
            if (!LookForErrors(0)) return;
        }
    }

    std::shared_ptr<LineState> state_;
    CommCalls& calls_;
    WatchSink sink_;
    std::unique_ptr<EventRequest> request_;
    DWORD pause_ms_ = 0;  // the last pause after waits with no event; 0 after an event
};

}  // namespace

void WatchLine(std::shared_ptr<LineState> state, WatchSink sink) {
    Watch watch(std::move(state), std::move(sink));
    watch.Run();
}

}  // namespace bw::win32
