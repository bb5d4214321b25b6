// Opening a serial device on Windows: exclusively, overlapped, with the driver's queues, the
// line settings (DTR and RTS disabled, no flow control) and no time-outs.

#include "win32_backend.h"
#include "win32_serial_device.h"

namespace bw {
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
    explicit Win32SerialDevices(Clock* clock) : clock_(clock) {}
    std::unique_ptr<SerialDevice> Open(const std::string& path,
                                       const SerialSettings& settings) override {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) throw win32::LastDeviceError();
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
    Clock* clock_;
};

}  // namespace

std::unique_ptr<SerialDevices> MakeWin32SerialDevices(Clock* clock) {
    return std::make_unique<Win32SerialDevices>(clock);
}

}  // namespace bw
