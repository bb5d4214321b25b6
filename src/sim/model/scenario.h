#pragma once
// A scenario: the simulated PC, its board and its operator, read from JSON. Every field has
// the default of a PC with one healthy board attached and a valid firmware file.

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eventlog/bytes.h"
#include "platform/os_services.h"

namespace bw::sim {

enum class EchoMode { Follows, Off, On, Sticks };
enum class BoardId { First, Second, Neither };
enum class FaultKind { Unplug, LineError, Stall };
enum class PortKind { Board, Free, Held, Broken };
enum class OperatorDo { Suchen, Close, Pick, Plug, Unplug };
enum class VersionKind { Present, Absent, Unreadable };

struct Fault {
    std::uint64_t after_tx_bytes = 0;  // bytes the board has received since the port opened
    FaultKind kind = FaultKind::Unplug;
};

struct BoardConfig {
    EchoMode dsr = EchoMode::Follows;
    EchoMode cts = EchoMode::Follows;
    BoardId id = BoardId::First;
    Bytes baud_reply = {0xB0};
    Bytes noise_during_sync;
    std::map<std::uint64_t, Bytes> status_replies;  // k-th read status (from 1) -> answer
    double reply_delay_ms = 0;
    double page_program_ms = 0;  // busy after a page frame; 0: written at once
    double erase_ms = 0;         // busy after the erase confirmation; 0: erased at once
    double echo_delay_ms = 0;    // the reset and mode inputs follow DTR and RTS this late
    std::vector<Fault> faults;
};

struct RegistryKey {
    std::string path;
    std::vector<RegValue> values;
};

struct PortEntry {
    std::string name;
    PortKind kind = PortKind::Free;
};

struct OperatorAction {
    double at = 0;
    OperatorDo what = OperatorDo::Suchen;
    std::string entry;   // pick only
    std::string port;    // plug and unplug: the converter's port name ("COM9")
    std::string serial;  // plug only: the converter's USB serial number ("FTZZ0002")
};

// The board behind one port ("boards"), its fields over the board defaults.
struct PortBoard {
    std::string port;
    BoardConfig board;
};

struct Scenario {
    int ppi = 96;
    VersionKind version_kind = VersionKind::Present;
    std::array<std::uint16_t, 4> version = {7, 3, 0, 0};
    std::optional<std::string> cwd = std::string("C:\\Flash");
    std::optional<Bytes> firmware;  // the contents of "Firmware.mot"; nothing: no such file
    // "Firmware.mot" is there but refused, as the scenario's file was (not a regular file, or
    // too large); its contents are then never read.
    FileRefusal firmware_refusal = FileRefusal::kNone;
    std::vector<RegValue> serial_ports;
    std::optional<std::vector<std::string>> device_names;
    std::vector<RegistryKey> registry;
    std::vector<PortEntry> ports;
    BoardConfig board;
    std::vector<PortBoard> boards;
    std::vector<OperatorAction> operator_actions;
    double dialog_ms = 0;
    double until = 600000;
    // The program's command-line options ("args"); a refused one is the program's usage
    // error, which the run shows (exit 2 before the window).
    std::vector<std::string> args;
};

// The key of the serial-port map in HKEY_LOCAL_MACHINE.
inline constexpr const char* kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The board behind `port`: its "boards" entry, else "board". Port names ignore letter case.
const BoardConfig& BoardFor(const Scenario& s, const std::string& port);
const BoardConfig& BoardFor(const std::vector<PortBoard>& boards, const BoardConfig& board,
                            const std::string& port);

// Reads a scenario; throws ScenarioError naming the first unusable field. A relative
// "firmware" path is taken from `base_dir`.
Scenario ParseScenario(const nlohmann::json& j, const std::string& base_dir);
// Reads only the scenario's "board" (every other field is left unread), for a converter that
// serves the board to a real PC; throws ScenarioError naming the first unusable field.
BoardConfig ParseScenarioBoard(const nlohmann::json& j);

// Reads a scenario file; relative paths in it are taken from the file's folder.
nlohmann::json LoadScenarioFile(const std::string& path);

// The project's sample firmware file (examples/Firmware.mot), for the default scenario.
std::string DefaultFirmwarePath();

}  // namespace bw::sim
