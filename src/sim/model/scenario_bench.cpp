/*
 * Parses the "boards" map and checks the plug and unplug actions once the whole scenario is read.
 * ParseBoards gives each port its own board over the defaults. CheckBench replays the actions in
 * time order over a map keyed by lowercased port name and throws ScenarioError at the first
 * conflict. BoardFor picks the board that serves a port. Port names compare without letter case
 * throughout, so "com5" and "COM5" are one port.
 */
#include "sim/model/scenario_bench.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace bw::sim {

void ParseBoard(const Field& f, BoardConfig& board);  // scenario_board.cpp

namespace {

constexpr std::size_t kMaxNameLength = 32;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool SameName(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

std::string LettersAndDigits(const Field& f) {
    const std::string text = f.String();
    // An empty text, one longer than 32 characters, or one holding any other character (a space, a
    // dash) fails, naming the field.
    const bool ok = !text.empty() && text.size() <= kMaxNameLength &&
                    std::all_of(text.begin(), text.end(),
                                [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (!ok) f.Fail("expected 1 to 32 letters and digits");
    return text;
}

// What stands behind a port name at one moment of the walk through the actions.
struct PortNow {
    bool device = false;     // anything at all
    bool converter = false;  // a converter with its board
    std::string serial;      // a plugged converter's serial number
};

Field ActionField(const nlohmann::json& root, std::size_t index, const char* member) {
    return Field(root, "").Member("operator").Element(index).Member(member);
}

void CheckPlug(const nlohmann::json& root, std::size_t index, const OperatorAction& a,
               std::map<std::string, PortNow>& ports) {
    // operator[] creates an empty entry for a port not seen before, so a plug onto a port that is
    // not in "ports" passes.
    PortNow& port = ports[Lower(a.port)];
    if (port.device) ActionField(root, index, "port").Fail(a.port + " has a device at that time");
    // Every port that still holds a device is compared, so two converters with one serial number
    // are never plugged in at the same time.
    for (const auto& [name, other] : ports)
        if (other.device && other.serial == a.serial)
            ActionField(root, index, "serial")
                .Fail("a converter with this serial number is plugged in at that time");
    port = PortNow{true, true, a.serial};
}

void CheckUnplug(const nlohmann::json& root, std::size_t index, const OperatorAction& a,
                 std::map<std::string, PortNow>& ports) {
    PortNow& port = ports[Lower(a.port)];
    if (!port.converter)
        ActionField(root, index, "port").Fail("no converter on " + a.port + " at that time");
    port = PortNow{};
}

bool BoardPortNamed(const Scenario& s, const std::string& name) {
    // A "boards" entry may stand behind a board port listed in "ports", or behind any plug of that
    // name at any time.
    for (const PortEntry& p : s.ports)
        if (p.kind == PortKind::Board && SameName(p.name, name)) return true;
    for (const OperatorAction& a : s.operator_actions)
        if (a.what == OperatorDo::Plug && SameName(a.port, name)) return true;
    return false;
}

}  // namespace

std::string PortNameField(const Field& f) {
    return LettersAndDigits(f);
}

std::string SerialNumberField(const Field& f) {
    return LettersAndDigits(f);
}

std::vector<PortBoard> ParseBoards(const Field& f) {
    f.ExpectObject();
    std::vector<PortBoard> out;
    for (const auto& item : f.value().items()) {
        Field bf = f.Member(item.key());
        for (const PortBoard& b : out)
            if (SameName(b.port, item.key()))
                bf.Fail("the same port twice (port names ignore letter case)");
        PortBoard entry{item.key(), BoardConfig{}};
        ParseBoard(bf, entry.board);
        out.push_back(std::move(entry));
    }
    return out;
}

void CheckBench(const nlohmann::json& root, const Scenario& s) {
    for (const PortBoard& b : s.boards)
        if (!BoardPortNamed(s, b.port))
            Field(root, "").Member("boards").Member(b.port).Fail(
                "no \"board\" port of that name in \"ports\" and no plug of it");
    std::map<std::string, PortNow> ports;
    // The starting state: every listed port holds a device, and only ports of kind Board count as
    // converters that an unplug may remove.
    for (const PortEntry& p : s.ports)
        ports[Lower(p.name)] = PortNow{true, p.kind == PortKind::Board, ""};
    // The actions in the order of their times; those of one time in the order written.
    std::vector<std::size_t> order(s.operator_actions.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // stable_sort keeps actions of equal time in written order. For example, with COM9 a board
    // port in "ports", an unplug and then a plug of COM9 both at 500 pass, while a plug and then
    // an unplug at 500 fail at the plug.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return s.operator_actions[a].at < s.operator_actions[b].at;
    });
    // `i` stays the written index, so a failure names operator[i] even after sorting.
    for (std::size_t i : order) {
        const OperatorAction& a = s.operator_actions[i];
        if (a.what == OperatorDo::Plug) CheckPlug(root, i, a, ports);
        if (a.what == OperatorDo::Unplug) CheckUnplug(root, i, a, ports);
    }
}

const BoardConfig& BoardFor(const Scenario& s, const std::string& port) {
    return BoardFor(s.boards, s.board, port);
}

const BoardConfig& BoardFor(const std::vector<PortBoard>& boards, const BoardConfig& board,
                            const std::string& port) {
    // The first match wins; ParseBoards refuses duplicate names, so at most one entry of a parsed
    // scenario can match.
    for (const PortBoard& b : boards)
        if (SameName(b.port, port)) return b.board;
    return board;
}

}  // namespace bw::sim
