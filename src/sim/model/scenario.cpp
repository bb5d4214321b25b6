/*
 * Turns a scenario's JSON into a Scenario. ParseScenario starts from Defaults and lets each
 * top-level member that is present replace or edit its part, each read through a Field that names
 * the member in its Fail messages. Names that ignore letter case are compared through Lower, and
 * duplicates are refused. The firmware comes last, after CheckBench has seen the parsed setup,
 * because it is the only part that reads a file of this machine.
 */
#include "sim/model/scenario.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "options/program_options.h"
#include "sim/model/scenario_bench.h"
#include "sim/model/scenario_error.h"
#include "sim/model/scenario_fields.h"
#include "sim/model/scenario_files.h"

namespace bw::sim {

void ParseBoard(const Field& f, BoardConfig& board);  // scenario_board.cpp

namespace {

const char* const kDefaultConverter =
    "FTDIBUS#VID_0403+PID_6001+A6008isPA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
const char* const kDefaultConverterKey =
    "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+A6008isPA\\0000\\Device "
    "Parameters";

std::string Lower(std::string s) {
    // The unsigned char cast keeps tolower defined for bytes above 0x7F; only ASCII letters
    // change.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

RegValue StringValue(const std::string& name, const std::string& text) {
    // REG_SZ data carries its terminating zero: "COM5" becomes 5 bytes.
    RegValue v{name, REG_SZ, Bytes(text.begin(), text.end())};
    v.data.push_back(0);
    return v;
}

RegValue DwordValue(const std::string& name, std::uint32_t n) {
    // REG_DWORD data is little-endian: 0x12345678 is stored as 78 56 34 12.
    return RegValue{name, REG_DWORD,
                    Bytes{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                          static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)}};
}

// A registry value: a string, or {"type": "REG_SZ" | "REG_DWORD", "data": ...}.
RegValue ParseValue(const Field& f, const std::string& name) {
    if (f.value().is_string()) return StringValue(name, f.String());
    f.ExpectObject({"type", "data"});
    if (!f.value().contains("type")) f.Fail("missing \"type\"");
    if (!f.value().contains("data")) f.Fail("missing \"data\"");
    // OneOf gives the position of the matched word: 0 is REG_SZ, 1 is REG_DWORD.
    std::size_t type = f.Member("type").OneOf({"REG_SZ", "REG_DWORD"});
    Field data = f.Member("data");
    if (type == 0) return StringValue(name, data.String());
    // Read as 64 bits so a value past 32 bits is refused rather than cut.
    std::uint64_t n = data.NonNegativeInteger();
    if (n > 0xFFFFFFFFu) data.Fail("expected a 32-bit number");
    return DwordValue(name, static_cast<std::uint32_t>(n));
}

std::vector<RegValue> ParseSerialPorts(const Field& f) {
    f.ExpectArray();
    std::vector<RegValue> out;
    for (std::size_t i = 0; i < f.value().size(); ++i)
        out.push_back(ParseValue(f.Element(i), "\\Device\\Serial" + std::to_string(i)));
    return out;
}

std::vector<RegistryKey> ParseRegistry(const Field& f) {
    f.ExpectObject();
    std::vector<RegistryKey> out;
    std::vector<std::string> seen_keys;
    for (const auto& key : f.value().items()) {
        Field kf = f.Member(key.key());
        kf.ExpectObject();
        std::string lower = Lower(key.key());
        // Each key is compared with every earlier one in lowercase, so two spellings of one path
        // are refused.
        for (const auto& s : seen_keys)
            if (s == lower) kf.Fail("the same key twice (key paths ignore letter case)");
        seen_keys.push_back(lower);
        // The key keeps its spelling as written; lowercase serves only the duplicate check.
        RegistryKey rk{key.key(), {}};
        std::vector<std::string> seen_values;
        for (const auto& value : key.value().items()) {
            Field vf = kf.Member(value.key());
            std::string vlower = Lower(value.key());
            for (const auto& s : seen_values)
                if (s == vlower) vf.Fail("the same value twice (value names ignore letter case)");
            seen_values.push_back(vlower);
            rk.values.push_back(ParseValue(vf, value.key()));
        }
        out.push_back(std::move(rk));
    }
    return out;
}

std::vector<PortEntry> ParsePorts(const Field& f) {
    f.ExpectObject();
    std::vector<PortEntry> out;
    for (const auto& item : f.value().items()) {
        Field pf = f.Member(item.key());
        for (const auto& p : out)
            if (Lower(p.name) == Lower(item.key()))
                pf.Fail("the same port twice (port names ignore letter case)");
        // The cast takes the matched word's position as the PortKind, so this list's order is what
        // it maps.
        auto kind = static_cast<PortKind>(pf.OneOf({"board", "free", "held", "broken"}));
        out.push_back(PortEntry{item.key(), kind});
    }
    return out;
}

std::optional<std::vector<std::string>> ParseStringList(const Field& f) {
    // null gives no list at all, which is not the same as an empty array.
    if (f.IsNull()) return std::nullopt;
    f.ExpectArray();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < f.value().size(); ++i) out.push_back(f.Element(i).String());
    return out;
}

void ParseVersion(const Field& f, Scenario& s) {
    if (f.IsNull()) {
        s.version_kind = VersionKind::Absent;
        return;
    }
    std::string text = f.String();
    if (text == "unreadable") {
        s.version_kind = VersionKind::Unreadable;
        return;
    }
    std::array<std::uint16_t, 4> parts{};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t start = pos;
        unsigned long n = 0;
        // At most six digits are taken, so n cannot overflow; a longer run leaves a digit where a
        // separator belongs and fails.
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
               pos - start < 6)
            n = n * 10 + static_cast<unsigned long>(text[pos++] - '0');
        bool separator_ok = i == 3 ? pos == text.size() : pos < text.size() && text[pos] == '.';
        if (pos == start || n > 65535 || !separator_ok)
            f.Fail("expected \"a.b.c.d\" with numbers from 0 to 65535, null or \"unreadable\"");
        parts[i] = static_cast<std::uint16_t>(n);
        // Steps over the dot; after the fourth part this passes the end, which is not read again.
        ++pos;
    }
    s.version_kind = VersionKind::Present;
    s.version = parts;
}

// A JSON string whose characters U+0000..U+00FF stand for one byte each.
Bytes Latin1Bytes(const Field& f) {
    std::string utf8 = f.String();
    Bytes out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && c <= 0xC3 && i + 1 < utf8.size()) {
            out.push_back(static_cast<std::uint8_t>(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F)));
            i += 2;
        } else {
            f.Fail("only characters U+0000 to U+00FF can stand for bytes");
        }
    }
    return out;
}

// "Firmware.mot" as the scenario describes it. A path names a file of this machine that stands
// for it: one that cannot be opened or is too large stands for such a "Firmware.mot", which
// the simulated program is then refused as it would be; a path to nothing is a mistake.
void ParseFirmware(const Field& f, const std::string& base_dir, Scenario& s) {
    // Set first, so null or inline text leaves no refusal; only a path can set one.
    s.firmware_refusal = FileRefusal::kNone;
    if (f.IsNull()) {
        s.firmware.reset();
        return;
    }
    if (f.value().is_object()) {
        f.ExpectObject({"text"});
        if (!f.value().contains("text")) f.Fail("missing \"text\"");
        s.firmware = Latin1Bytes(f.Member("text"));
        return;
    }
    std::string path = f.String();
    if (path.empty()) f.Fail("expected a file path");
    // A relative path is taken from the scenario's folder; with an empty base_dir it is used as
    // written.
    if (path[0] != '/' && !base_dir.empty()) path = base_dir + "/" + path;
    HostFile file = ReadHostFile(path, kMaxReadFileSize);
    // A missing file fails the scenario; other failures to read become the refusal the simulated
    // program meets.
    if (file.kind == HostFile::Kind::kMissing)
        f.Fail(HostFileProblem(file.kind, path, kMaxReadFileSize));
    s.firmware_refusal = RefusalOf(file.kind);
    if (file.kind == HostFile::Kind::kRead)
        s.firmware = std::move(file.bytes);
    else
        s.firmware.reset();
}

// The converter a plug or an unplug names: "port" for both, "serial" for a plug only.
void ParsePlug(const Field& a, OperatorAction& action) {
    const bool plug = action.what == OperatorDo::Plug;
    const bool unplug = action.what == OperatorDo::Unplug;
    // Only members actually present are checked against the action kind.
    if (a.value().contains("port")) {
        if (!plug && !unplug) a.Member("port").Fail("only a plug or an unplug names a port");
        action.port = PortNameField(a.Member("port"));
    }
    if (a.value().contains("serial")) {
        if (!plug) a.Member("serial").Fail("only a plug names a serial number");
        action.serial = SerialNumberField(a.Member("serial"));
    }
    if (plug && (action.port.empty() || action.serial.empty()))
        a.Fail("a plug needs a \"port\" and a \"serial\"");
    if (unplug && action.port.empty()) a.Fail("an unplug needs a \"port\"");
}

std::vector<OperatorAction> ParseOperator(const Field& f) {
    f.ExpectArray();
    std::vector<OperatorAction> out;
    for (std::size_t i = 0; i < f.value().size(); ++i) {
        Field a = f.Element(i);
        // "entry" is accepted for any action but required only for a pick.
        a.ExpectObject({"at", "do", "entry", "port", "serial"});
        if (!a.value().contains("at")) a.Fail("missing \"at\"");
        if (!a.value().contains("do")) a.Fail("missing \"do\"");
        OperatorAction action;
        action.at = a.Member("at").NonNegativeNumber();
        // The matched word's position becomes the OperatorDo value, so this order is what the cast
        // maps.
        action.what = static_cast<OperatorDo>(
            a.Member("do").OneOf({"suchen", "close", "pick", "plug", "unplug"}));
        if (a.value().contains("entry")) action.entry = a.Member("entry").String();
        if (action.what == OperatorDo::Pick && !a.value().contains("entry"))
            a.Fail("a pick needs an \"entry\"");
        ParsePlug(a, action);
        // Actions keep their array order; "at" values are not sorted here.
        out.push_back(action);
    }
    return out;
}

// The options as the program's command line gives them. A refused option is the program's own
// usage error and stays for the run to show; what the simulated process cannot be given (a
// folder to start in, a question answered without starting) makes the scenario unusable.
std::vector<std::string> ParseArgs(const Field& f) {
    f.ExpectArray();
    std::vector<std::string> args;
    for (std::size_t i = 0; i < f.value().size(); ++i) args.push_back(f.Element(i).String());
    // Only the parse result is checked; the strings themselves are returned, not the parsed
    // options.
    const ParsedOptions parsed = ParseProgramOptions(args);
    if (parsed.action == ParsedOptions::Action::ShowHelp ||
        parsed.action == ParsedOptions::Action::ShowVersion)
        f.Fail("--help and --version are not modelled");
    if (parsed.action == ParsedOptions::Action::Run && parsed.options.summary)
        f.Fail("--summary is not modelled: it reads record files and runs nothing");
    if (parsed.action == ParsedOptions::Action::Run && !parsed.positional.empty())
        f.Fail("a positional argument (a folder) is not modelled: \"" + parsed.positional[0] +
               "\"");
    return args;
}

Scenario Defaults() {
    Scenario s;
    // COM1 is free and COM5 the board's port; the converter's registry key names COM5 as its
    // PortName, and both ports are among the device names.
    s.serial_ports = {StringValue("\\Device\\Serial0", "COM1"),
                      StringValue("\\Device\\Serial1", "COM5")};
    s.device_names = std::vector<std::string>{"C:", "COM1", "COM5", kDefaultConverter};
    s.registry = {RegistryKey{kDefaultConverterKey, {StringValue("PortName", "COM5")}}};
    s.ports = {PortEntry{"COM1", PortKind::Free}, PortEntry{"COM5", PortKind::Board}};
    return s;
}

}  // namespace

nlohmann::json LoadScenarioFile(const std::string& path) {
    // Anything but a full read, a file over the scenario size cap included, is a ScenarioError.
    const HostFile file = ReadHostFile(path, kMaxScenarioFileSize);
    if (file.kind != HostFile::Kind::kRead)
        throw ScenarioError("scenario",
                            "scenario: " + HostFileProblem(file.kind, path, kMaxScenarioFileSize));
    return ParseScenarioText(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()),
        path);
}

std::string DefaultFirmwarePath() {
    // BW_SOURCE_DIR is fixed when the program is built.
    return std::string(BW_SOURCE_DIR) + "/examples/Firmware.mot";
}

Scenario ParseScenario(const nlohmann::json& j, const std::string& base_dir) {
    Field root(j, "");
    root.ExpectObject({"ppi", "version", "cwd", "firmware", "serial_ports", "device_names",
                       "registry", "ports", "board", "boards", "operator", "dialog_ms", "until",
                       "args"});
    Scenario s = Defaults();
    // has tests the raw JSON, so a member given as null counts as present and is parsed as null.
    auto has = [&](const char* name) { return j.contains(name); };
    if (has("ppi")) s.ppi = root.Member("ppi").PositiveInt();
    if (has("version")) ParseVersion(root.Member("version"), s);
    if (has("cwd")) {
        Field f = root.Member("cwd");
        // null clears the default working folder rather than keeping it.
        s.cwd = f.IsNull() ? std::nullopt : std::optional<std::string>(f.String());
    }
    if (has("serial_ports")) s.serial_ports = ParseSerialPorts(root.Member("serial_ports"));
    if (has("device_names")) s.device_names = ParseStringList(root.Member("device_names"));
    if (has("registry")) s.registry = ParseRegistry(root.Member("registry"));
    if (has("ports")) s.ports = ParsePorts(root.Member("ports"));
    // ParseBoard edits the default board in place, unlike the members replaced whole.
    if (has("board")) ParseBoard(root.Member("board"), s.board);
    if (has("boards")) s.boards = ParseBoards(root.Member("boards"));
    if (has("operator")) s.operator_actions = ParseOperator(root.Member("operator"));
    // Runs once ports, board, boards and operator are parsed, so it sees their final values.
    CheckBench(j, s);
    if (has("dialog_ms")) s.dialog_ms = root.Member("dialog_ms").NonNegativeNumber();
    if (has("until")) s.until = root.Member("until").NonNegativeNumber();
    if (has("args")) s.args = ParseArgs(root.Member("args"));
    // The file last: a scenario with a bad field is refused before any file is read.
    if (has("firmware")) {
        ParseFirmware(root.Member("firmware"), base_dir, s);
    } else {
        // Without a "firmware" member the sample file is parsed as if named, with no base folder;
        // its failures are reported under "firmware".
        const nlohmann::json sample = DefaultFirmwarePath();
        ParseFirmware(Field(sample, "firmware"), "", s);
    }
    return s;
}

}  // namespace bw::sim
