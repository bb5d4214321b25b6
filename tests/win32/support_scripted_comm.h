#pragma once
// A serial device on the Win32 backend whose driver the test scripts: one that never
// completes a request, cancelled or not, one whose device has gone, one that reports a code
// for its line-event wait. Free of the Windows headers, like the tests that include it.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial_device.h"

namespace bw {
class Clock;
}

namespace bw::wintest {

struct CommScript {
    // The driver.
    bool never_complete = false;  // reads, writes and line-event waits stay in flight for good
    unsigned gone_code = 0;       // non-zero: ClearCommError fails with it
    unsigned watch_code = 0;      // non-zero: the line-event wait completes failing with it
    unsigned io_code = 0;         // non-zero: reads and writes fail with it at once
    // The line-event waits complete at once with these event masks, one a wait, before they
    // go on as above.
    std::vector<unsigned> masks;
    // Then every wait completes at once with no event; these waits and the line-error
    // queries between them are counted here, not recorded.
    bool no_event_forever = false;
    std::atomic<unsigned long> empty_waits{0};
    bool real_waits = false;  // waits of the device last as long as asked, not no time
    // The first `open_refusals` openings fail with `open_code`.
    unsigned open_refusals = 0;
    unsigned open_code = 5;      // ERROR_ACCESS_DENIED
    unsigned waiting_input = 0;  // bytes the driver says it holds
    unsigned queued_output = 0;  // bytes it says it has not sent (a stalled converter)

    // What the device asked of it: "open", "read", "write", "wait event", "cancel", "await <ms>",
    // "await forever", "result", "result waiting forever", "clear error", "set DTR",
    // "clear RTS" (and the like), "close".
    std::vector<std::string> Calls();
    bool Called(const std::string& call);
    std::size_t Count(const std::string& call);
    void Record(const std::string& call);

  private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

// The backend's device over the scripted driver (the handle is a made-up one), on `clock`
// (null: a real one).
std::unique_ptr<SerialDevice> ScriptedCommDevice(std::shared_ptr<CommScript> script,
                                                 Clock* clock = nullptr);

// The backend's opening of a device, over the scripted driver and on `clock`: throws the
// DeviceError the backend throws when the device cannot be opened.
void ScriptedOpen(std::shared_ptr<CommScript> script, Clock& clock);

// The backend's own judgement of a Win32 error code.
DeviceError DeviceErrorOfCode(unsigned code);

}  // namespace bw::wintest
