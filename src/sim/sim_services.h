#pragma once
// The simulated PC's operating-system services, each answering from the scenario: the
// registry, the device namespace, the version record, the working directory with its
// firmware file, the screen, the sound (silent) and the process.

#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/os_services.h"
#include "platform/window_system.h"
#include "sim/model/scenario.h"

namespace bw::sim {

// HKEY_LOCAL_MACHINE: the scenario's keys and the serial-port map.
class SimRegistry : public Registry {
  public:
    explicit SimRegistry(const Scenario& s);
    std::optional<std::vector<RegValue>> ReadKey(const std::string& path) const override;

    // A converter plugged in: the driver's key for its serial number gets "PortName" = `port`,
    // and the port joins the end of the serial-port map.
    void AddConverter(const std::string& serial, const std::string& port);
    // The port leaves the serial-port map. The driver's key stays, as Windows keeps it.
    void RemovePort(const std::string& port);
    // The port name the converter's key holds, as the program finds the key from a device
    // name; nothing when the name is no converter's or the key or value is missing.
    std::optional<std::string> PortNameOfConverter(const std::string& device_name) const;

  private:
    std::vector<RegValue>& Key(const std::string& path);
    std::vector<RegistryKey> keys_;
    int plugged_ = 0;  // serial-port map entries added by plugs, for their value names
};

class SimDeviceNamespace : public DeviceNamespace {
  public:
    explicit SimDeviceNamespace(const Scenario& s) : names_(s.device_names) {}
    std::optional<std::vector<std::string>> Names() const override { return names_; }

    // A converter plugged in: its port's name and the converter's own name join the end. A
    // namespace whose query fails goes on failing.
    void AddConverter(const std::string& serial, const std::string& port);
    // The port's name and the names of the converters whose key gives it as the port go.
    void RemovePort(const std::string& port, const SimRegistry& registry);

  private:
    std::optional<std::vector<std::string>> names_;
};

// The name the converter driver gives a converter with this USB serial number (its first
// interface): "FTDIBUS#VID_0403+PID_6001+<serial>A#0000#{...}".
std::string ConverterDeviceName(const std::string& serial);

class SimVersionInfo : public VersionInfo {
  public:
    explicit SimVersionInfo(const Scenario& s) : scenario_(s) {}
    ExecutableVersion Read() const override;

  private:
    const Scenario& scenario_;
};

class SimWorkingDirectory : public WorkingDirectory {
  public:
    explicit SimWorkingDirectory(const Scenario& s) : cwd_(s.cwd) {}
    std::optional<std::string> Current() const override { return cwd_; }

  private:
    std::optional<std::string> cwd_;
};

// The file system holds one file: "Firmware.mot" in the working directory. It is refused as
// a file service refuses it: as the scenario's file was, or as too large for its contents.
class SimFiles : public Files {
  public:
    explicit SimFiles(const Scenario& s);
    OpenedFile Open(const std::string& path) override;
    std::unique_ptr<ByteSource> OpenRead(const std::string& path) override;
    char PathSeparator() const override { return '\\'; }
    // Records go to the host's file system, relative to the simulator's working directory.
    std::unique_ptr<AppendFile> OpenAppend(const std::string& path,
                                           WriteRefusal* why = nullptr) override;
    // The host user's state folder, as the Linux program keeps it.
    StateLog StateRunLog() override;

  private:
    std::optional<std::string> firmware_path_;  // normalised
    std::optional<Bytes> firmware_;
    FileRefusal refusal_;
};

// Nothing is heard: the tone and the beep reach the event log through the observers.
class SimSound : public Sound {
  public:
    void PlayAsync(const std::uint8_t*, std::size_t) override {}
    void Beep() override {}
};

class SimProcess : public ProcessControl {
  public:
    explicit SimProcess(const Clock& clock) : clock_(clock) {}
    std::string ExecutablePath() const override { return "C:\\Flash\\Brennwerk.exe"; }
    std::string HostName() const override { return "SIM"; }
    // The simulated PC's calendar reads 2026-01-01T00:00:00.000Z when its clock reads 0.
    std::int64_t UtcNowMs() const override;

  private:
    const Clock& clock_;
};

class SimScreen : public Screen {
  public:
    explicit SimScreen(int ppi) : ppi_(ppi) {}
    int PixelsPerInch() const override { return ppi_; }

  private:
    int ppi_;
};

// A Windows path as the file system compares it: letter case ignored, '/' taken as '\',
// runs of separators taken as one.
std::string NormalisePath(const std::string& path);

}  // namespace bw::sim
