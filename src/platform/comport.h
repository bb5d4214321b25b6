#pragma once
// The serial-port component and its line-state indicator, as the program uses them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls.h"
#include "exceptions.h"
#include "serial_device.h"

namespace bw {

enum class PortErrorAction { caFail, caAbort };

enum LineFault {
    leBreak,
    leDeviceNotSelected,
    leFrame,
    leIO,
    leMode,
    leOutOfPaper,
    leOverrun,
    leDeviceTimeOut,
    leRxOverflow,
    leParity,
    leTxFull
};
using LineFaults = std::uint32_t;  // a set: bit n stands for LineFault n
constexpr LineFaults LineErrorSet(LineFault e) {
    return 1u << e;
}

using ModemStatusBits = std::uint32_t;  // a set of the bits below
constexpr ModemStatusBits msCTS = 1u << 0;
constexpr ModemStatusBits msDSR = 1u << 1;
constexpr ModemStatusBits msRing = 1u << 2;
constexpr ModemStatusBits msRLSD = 1u << 3;

// A failure inside the component: the system's error code and its text.
class SerialPortError : public Exception {
  public:
    SerialPortError(int win_code, const std::string& text) : Exception(text), WinCode(win_code) {}
    int WinCode;
};

class SerialPort;
using PortErrorEvent =
    std::function<void(SerialPort* serial_port, SerialPortError& E, PortErrorAction& Action)>;
using LineErrorEvent = std::function<void(EventSource* Sender, LineFaults LineErrors)>;
using RxCharEvent = std::function<void(EventSource* Sender, int Count)>;

enum class PortPriority { pcNormal, pcRealTime };

// The PC's serial ports: the system's port directory where it has one, else the registry's
// serial-port map (string values, registry order).
std::vector<std::string> SerialPortNames();

class SerialPort : public Component {
  public:
    explicit SerialPort(std::string name);
    ~SerialPort() override;

    // Line settings (fixed for this tool).
    int BaudRate = 9600;
    int DataBits = 8;
    bool Parity = false;
    int StopBits = 1;
    int InputBufferSize = 64000;
    int OutputBufferSize = 2048;
    PortPriority PriorityClass = PortPriority::pcRealTime;
    bool SynchronizeEvents = true;

    bool Active() const { return device_ != nullptr; }
    // true: opens DeviceName exclusively, empties the queues, applies the settings with DTR
    // and RTS off, starts the line watch and raises the process priority; a failure goes
    // through OnError and leaves the port closed. false: stops the watch, closes the device,
    // restores the priority. Setting the state the port is in does nothing.
    void SetActive(bool on);
    const std::string& DeviceName() const { return device_name_; }
    void SetDeviceName(const std::string& name);  // refused through OnError while open

    // Waits for an earlier write to complete (bounded), then starts writing one byte.
    void WriteByte(std::uint8_t b);
    // Writes `count` bytes; with WaitOnCompletion it returns when they have left the wire
    // (bounded: their wire time plus 1000 ms, then it returns with them still pending).
    void Write(const std::uint8_t* buffer, int count, bool WaitOnCompletion);
    bool WritePending();
    int InputCount();  // reports pending line errors first
    std::uint8_t ReadByte();
    void PurgeInput();
    void SetDTR();
    void ClearDTR();
    void SetRTS();
    void ClearRTS();
    ModemStatusBits GetModemStatus();
    // Asks the driver to pass input on at once (see SerialDevice::SetLowLatency): true when
    // it did. Reports nothing: a port without the setting works all the same, only later.
    bool SetLowLatency(bool on);
    // The input lines without any report: false when the port is closed or the device fails
    // (the line indicators read through this, so they never raise errors of their own).
    bool PeekModemStatus(ModemStatusBits& status);

    PortErrorEvent OnError;
    LineErrorEvent OnLineError;
    // Notifications for the line indicators (chained by EchoLamp).
    NotifyEvent OnAfterOpen;
    NotifyEvent OnAfterClose;
    // Where the line watch hands its events over (from any thread): by default to the GUI
    // thread's message loop. A run on a thread of its own takes them at its own processing of
    // messages instead, as a run on the GUI thread does. Set before the port is opened.
    std::function<void(std::function<void()>)> WatchHandOver;
    std::function<void(EventSource* Sender, bool OnOff)> OnDSRChange;
    std::function<void(EventSource* Sender, bool OnOff)> OnCTSChange;

  private:
    SerialDevice& OpenDevice(const char* operation);  // refuses a closed port
    [[noreturn]] void Fail(int code,
                           const std::string& text);  // OnError, then EAbort or SerialPortError
    [[noreturn]] void FailDevice(const DeviceError& e);
    void ReportLineErrors();
    // The start of every reading, writing and counting call: refuses a closed port, reports
    // pending line errors, and refuses the call if the line-error handler closed the port.
    SerialDevice& DeviceAfterLineErrors(const char* operation);
    void OnWatchEvent(const WatchEvent& e);
    void Open();
    void Close();
    void StartWatch();
    void ChangeModemLine(const char* operation, ModemLine line, bool on);
    void ReportModemChange(std::uint32_t changed);
    void ReportWatchedLineErrors();
    void ReportWatchFailure(int code, const std::string& text, bool vanished);
    // A device call made for the watch; its failure is reported as the watch's. False then.
    bool CallForWatch(const std::function<void()>& call);
    double ByteTimeMs() const;

    std::string device_name_ = "COM1";
    std::unique_ptr<SerialDevice> device_;
    std::unique_ptr<SerialDevice> closed_device_;  // the last device closed, kept (see Close)
    bool failure_reported_ = false;
    std::shared_ptr<bool> alive_;
};

enum class EchoLine { siCTS, siDSR, siRing, siRLSD };

class EchoLamp : public Component {
  public:
    explicit EchoLamp(std::string name);
    ~EchoLamp() override;

    void SetComPort(SerialPort* port);  // hooks the port's open, close and own-line notifications
    SerialPort* serial_port() const { return port_; }
    void SetSignal(EchoLine s);  // hooks the new line's change notification
    EchoLine Signal() const { return signal_; }
    Control* Lamp = nullptr;  // coloured with ColorOn / ColorOff (a Panel)
    int Delay = 10;
    PaintColor ColorOn = clLime;
    PaintColor ColorOff = clGreen;
    bool SignalValue() const { return value_; }
    NotifyEvent OnSignal;
    // Colours the control once from the current value (after the window's layout is loaded).
    void Loaded();

  private:
    void Update();  // re-reads the line; on a change stores, colours, fires OnSignal
    bool ReadLine();
    void Hook(SerialPort& port);
    void ShowValue();
    // Shared with the handlers installed on the port: they stop calling this component once it
    // is gone or watches another port, and keep passing events on to the earlier handlers.
    std::shared_ptr<EchoLamp*> hook_token_;
    SerialPort* port_ = nullptr;
    EchoLine signal_ = EchoLine::siCTS;
    bool value_ = false;
};

}  // namespace bw
