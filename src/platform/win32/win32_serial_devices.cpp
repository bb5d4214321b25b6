// Opening a serial device on Windows: exclusively, overlapped, with the driver's queues, the
// line settings (DTR and RTS disabled, no flow control) and no time-outs.

#include <algorithm>

#include "platform/clock.h"
#include "win32_backend.h"
#include "win32_serial_device.h"

namespace bw {

namespace win32 {

HANDLE OpenDevice(CommCalls& calls, const std::string& path, Clock& clock) {
    const double start = clock.Now();
    for (;;) {
        HANDLE h = calls.Create(path.c_str());
        if (h != INVALID_HANDLE_VALUE) return h;
        const DWORD code = GetLastError();
        const double now = clock.Now();
        if (code != ERROR_ACCESS_DENIED || now - start >= kAccessDeniedRetryMs)
            throw DeviceErrorOf(code);
        clock.AdvanceTo(std::min(now + kAccessDeniedStepMs, start + kAccessDeniedRetryMs));
    }
}

}  // namespace win32

namespace {

int BitsPerByte(const SerialSettings& s) {
    return 1 + s.data_bits + (s.parity ? 1 : 0) + s.stop_bits;
}

void Configure(HANDLE h, const SerialSettings& settings) {
    if (!SetupComm(h, static_cast<DWORD>(settings.input_queue),
                   static_cast<DWORD>(settings.output_queue)))
        throw win32::LastDeviceError();
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) throw win32::LastDeviceError();
    dcb.BaudRate = static_cast<DWORD>(settings.baud);
    dcb.ByteSize = static_cast<BYTE>(settings.data_bits);
    dcb.Parity = settings.parity ? EVENPARITY : NOPARITY;
    dcb.StopBits = settings.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = settings.parity ? TRUE : FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(h, &dcb)) throw win32::LastDeviceError();
    // All zero: a read waits until the requested bytes have arrived; writes never time out.
    COMMTIMEOUTS timeouts{};
    if (!SetCommTimeouts(h, &timeouts)) throw win32::LastDeviceError();
    if (!PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        throw win32::LastDeviceError();
}

class Win32SerialDevices : public SerialDevices {
  public:
    explicit Win32SerialDevices(Clock* clock)
        : clock_(clock), own_clock_(clock ? nullptr : MakeRealClock()) {}
    std::unique_ptr<SerialDevice> Open(const std::string& path,
                                       const SerialSettings& settings) override {
        HANDLE h =
            win32::OpenDevice(*win32::SystemCommCalls(), path, clock_ ? *clock_ : *own_clock_);
        try {
            Configure(h, settings);
        } catch (...) {
            CloseHandle(h);
            throw;
        }
        return std::make_unique<win32::Win32SerialDevice>(h, settings.baud, BitsPerByte(settings),
                                                          win32::SystemCommCalls(), clock_);
    }

  private:
    Clock* clock_;  // handed to the devices, which take a real clock of their own for null
    std::unique_ptr<Clock> own_clock_;  // the openings' retries when no clock is given
};

}  // namespace

std::unique_ptr<SerialDevices> MakeWin32SerialDevices(Clock* clock) {
    return std::make_unique<Win32SerialDevices>(clock);
}

}  // namespace bw
