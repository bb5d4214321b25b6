/*
 * Stands in for the Win32 serial driver calls under the backend's real Win32SerialDevice. Every
 * call goes to a ScriptedComm, which answers from the CommScript a test filled in and records most
 * calls by name in that shared script. A mutex guards the recorded calls, so the test can read
 * them while the device's threads keep adding to them. ScriptedOpen runs the backend's opening
 * over a fresh ScriptedComm, so its refusal count starts from zero on each call.
 */
#include "support_scripted_comm.h"

#include <algorithm>

#include "platform/win32/win32_serial_device.h"

namespace bw::wintest {

namespace {

// A made-up handle: every call on it goes to the script.
const HANDLE kHandle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x5E41));

// Sets the thread's last error as a failing Win32 call would, then reports failure.
BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

class ScriptedComm : public win32::CommCalls {
  public:
    explicit ScriptedComm(std::shared_ptr<CommScript> script) : s_(std::move(script)) {}

    HANDLE Create(const char*) override {
        s_->Record("open");
        // With open_refusals 2, the first two calls return INVALID_HANDLE_VALUE with open_code and
        // the third returns kHandle.
        if (refusals_given_ < s_->open_refusals) {
            ++refusals_given_;
            SetLastError(s_->open_code);
            return INVALID_HANDLE_VALUE;
        }
        return kHandle;
    }

    BOOL Read(HANDLE, void* buffer, DWORD, DWORD* done, OVERLAPPED*) override {
        s_->Record("read");
        if (s_->io_code != 0) return Fail(s_->io_code);
        if (s_->never_complete) return Fail(ERROR_IO_PENDING);
        *static_cast<std::uint8_t*>(buffer) = 0x5A;
        *done = 1;
        return TRUE;
    }
    BOOL Write(HANDLE, const void*, DWORD size, DWORD* done, OVERLAPPED*) override {
        s_->Record("write");
        if (s_->io_code != 0) return Fail(s_->io_code);
        if (s_->never_complete) return Fail(ERROR_IO_PENDING);
        *done = size;
        return TRUE;
    }
    BOOL WaitEvent(HANDLE, DWORD* mask, OVERLAPPED* ov) override {
        // Checked before the masks: in this mode the wait is counted, not recorded, and reports no
        // event.
        if (s_->no_event_forever) {
            ++s_->empty_waits;
            *mask = 0;
            return TRUE;
        }
        s_->Record("wait event");
        if (masks_given_ < s_->masks.size()) {
            *mask = s_->masks[masks_given_++];
            return TRUE;
        }
        // Remembers this request and signals its event, so the device's await finds it ready.
        // Result then fails it with watch_code.
        if (s_->watch_code != 0) {
            failing_ = ov;
            SetEvent(ov->hEvent);
        }
        return Fail(ERROR_IO_PENDING);
    }
    BOOL SetMask(HANDLE, DWORD) override { return TRUE; }
    BOOL Result(HANDLE, OVERLAPPED* ov, DWORD*, BOOL wait) override {
        // A wait here would never end; the call stands for it and returns.
        s_->Record(wait ? "result waiting forever" : "result");
        // Every other request is only ever incomplete, so pending reads and writes never finish.
        if (ov == failing_) return Fail(s_->watch_code);
        return Fail(ERROR_IO_INCOMPLETE);
    }
    BOOL Cancel(HANDLE, OVERLAPPED*) override {
        s_->Record("cancel");
        return TRUE;  // and yet the request never completes
    }
    DWORD Await(HANDLE event, DWORD ms) override {
        s_->Record(ms == INFINITE ? "await forever" : "await " + std::to_string(ms));
        // The time passes at once: what is not signalled now never will be.
        return WaitForSingleObject(event, s_->real_waits ? ms : 0);
    }
    BOOL ClearError(HANDLE, DWORD* errors, COMSTAT* status) override {
        if (!s_->no_event_forever) s_->Record("clear error");
        if (s_->gone_code != 0) return Fail(s_->gone_code);
        *errors = 0;
        *status = COMSTAT{};
        status->cbInQue = s_->waiting_input;
        status->cbOutQue = s_->queued_output;
        return TRUE;
    }
    // Only these four line changes are recorded. Any other function succeeds silently.
    BOOL Escape(HANDLE, DWORD function) override {
        if (function == CLRDTR) s_->Record("clear DTR");
        if (function == CLRRTS) s_->Record("clear RTS");
        if (function == SETDTR) s_->Record("set DTR");
        if (function == SETRTS) s_->Record("set RTS");
        return TRUE;
    }
    BOOL ModemStatus(HANDLE, DWORD* lines) override {
        *lines = 0;
        return TRUE;
    }
    BOOL Purge(HANDLE, DWORD) override { return TRUE; }
    BOOL CloseDevice(HANDLE) override {
        s_->Record("close");
        return TRUE;
    }

  private:
    std::shared_ptr<CommScript> s_;
    OVERLAPPED* failing_ = nullptr;
    std::size_t masks_given_ = 0;
    unsigned refusals_given_ = 0;
};

}  // namespace

std::vector<std::string> CommScript::Calls() {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller never reads the list while it is being
    // extended.
    return calls_;
}

bool CommScript::Called(const std::string& call) {
    std::lock_guard lock(mutex_);
    return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
}

std::size_t CommScript::Count(const std::string& call) {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
}

void CommScript::Record(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

std::unique_ptr<SerialDevice> ScriptedCommDevice(std::shared_ptr<CommScript> script, Clock* clock) {
    // The script is shared, so the test keeps reading the calls after handing it over.
    return std::make_unique<win32::Win32SerialDevice>(
        kHandle, 9600, 10, std::make_shared<ScriptedComm>(script), clock);
}

void ScriptedOpen(std::shared_ptr<CommScript> script, Clock& clock) {
    ScriptedComm calls(std::move(script));
    // The opened result is discarded; only the calls made and any DeviceError thrown matter here.
    win32::OpenDevice(calls, "\\\\.\\COM5", clock);
}

DeviceError DeviceErrorOfCode(unsigned code) {
    return win32::DeviceErrorOf(code);
}

}  // namespace bw::wintest
