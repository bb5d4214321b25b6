// Several boards on one bench: the port search takes only the converter that --serial and
// --port name, passes over the others, and shows the choice in the caption.

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "platform/platform.h"
#include "ports/converter_list.h"
#include "ports/converter_scan.h"
#include "ports/port_filter.h"
#include "sim_fixture.h"

namespace bw::testing {
namespace {

const std::string kGuid = "#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
const std::string kPrefix = "FTDIBUS#VID_0403+PID_6001+";

std::string Key(const std::string& serial_part) {
    return "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" + serial_part +
           "\\0000\\Device Parameters";
}

// A bench: a board on COM5 behind converter A6008isP, nothing on COM7 behind B1234567 and
// COM8 behind C7654321, listed in this order.
json Bench() {
    return {{"serial_ports", {"COM1", "COM5", "COM7", "COM8"}},
            {"device_names",
             {"C:", "COM1", "COM5", "COM7", "COM8", kPrefix + "A6008isPA" + kGuid,
              kPrefix + "B1234567A" + kGuid, kPrefix + "C7654321A" + kGuid}},
            {"registry",
             {{Key("A6008isPA"), {{"PortName", "COM5"}}},
              {Key("B1234567A"), {{"PortName", "COM7"}}},
              {Key("C7654321A"), {{"PortName", "COM8"}}}}},
            {"ports", {{"COM1", "free"}, {"COM5", "board"}, {"COM7", "free"}, {"COM8", "free"}}},
            {"until", 3000}};
}

// The filter given as the program's own options, through the scenario's "args".
sim::RunResult SimulateWith(json scenario, const PortFilter& filter) {
    json args = json::array();
    if (!filter.serial.empty()) args.insert(args.end(), {"--serial", filter.serial});
    if (!filter.port.empty()) args.insert(args.end(), {"--port", filter.port});
    scenario["args"] = args;
    return sim::RunScenario(scenario, BW_SOURCE_DIR "/examples", sim::RunOptions{});
}

// The device the search test-opened, or "" when it opened none.
std::string Probed(const sim::RunResult& r) {
    const auto tests = EventsOf(r, "test_open");
    return tests.empty() ? "" : tests.front().at("device").get<std::string>();
}

// The search's own boxes: those before the run set its first line (a converter without a
// board then fails the run, which is not the search's business here).
std::vector<std::string> SearchDialogs(const sim::RunResult& r) {
    std::vector<std::string> out;
    for (const json& e : r.events) {
        if (e.at("ev") == "line") break;
        if (e.at("ev") == "dialog") out.push_back(e.at("text"));
    }
    return out;
}

constexpr const char* kNotFound = "USB-Port der LCD-Platine nicht gefunden!";

TEST(PortFilter, TheSearchTakesTheConverterTheOptionsName) {
    const json bench = Bench();
    json no_key_a = bench;  // the first converter's key cannot be read
    no_key_a["registry"].erase(Key("A6008isPA"));
    json no_value_a = bench;
    no_value_a["registry"][Key("A6008isPA")] = {{"Other", "COM5"}};
    json dual = bench;  // a dual converter: its second interface, then the single one
    dual["device_names"] = {kPrefix + "D1111111B" + kGuid, kPrefix + "D1111111A" + kGuid};
    dual["registry"] = {{Key("D1111111B"), {{"PortName", "COM8"}}},
                        {Key("D1111111A"), {{"PortName", "COM7"}}}};
    json long_serial = bench;  // the key is named by the 9 characters after the prefix
    long_serial["device_names"] = {kPrefix + "FT9ABCDEFGA" + kGuid};
    long_serial["registry"] = {{Key("FT9ABCDEF"), {{"PortName", "COM7"}}}};
    json no_key_b = bench;
    no_key_b["registry"].erase(Key("B1234567A"));
    json empty = bench;
    empty["device_names"] = json::array();

    const struct {
        const char* name;
        json pc;
        PortFilter filter;
        std::string probed;  // the port test-opened
        std::vector<std::string> dialogs;
    } kCases[] = {
        {"no options: the first converter", bench, {}, "\\\\.\\COM5", {}},
        {"serial of the second", bench, {"B1234567", ""}, "\\\\.\\COM7", {}},
        {"serial of the first", bench, {"A6008isP", ""}, "\\\\.\\COM5", {}},
        {"serial of the last", bench, {"C7654321", ""}, "\\\\.\\COM8", {}},
        {"serial with its interface letter", bench, {"A6008isPA", ""}, "", {kNotFound}},
        {"serial cut short", bench, {"A6008is", ""}, "", {kNotFound}},
        {"serial in another case", bench, {"a6008isp", ""}, "", {kNotFound}},
        {"serial of no converter", bench, {"Z9999999", ""}, "", {kNotFound}},
        {"port", bench, {"", "COM7"}, "\\\\.\\COM7", {}},
        {"port in another case", bench, {"", "com8"}, "\\\\.\\COM8", {}},
        {"port as its device", bench, {"", "\\\\.\\COM7"}, "\\\\.\\COM7", {}},
        {"port of no converter", bench, {"", "COM1"}, "", {kNotFound}},
        {"both, one converter", bench, {"B1234567", "COM7"}, "\\\\.\\COM7", {}},
        {"both, two converters", bench, {"A6008isP", "COM7"}, "", {kNotFound}},
        {"port passes over a converter without key", no_key_a, {"", "COM7"}, "\\\\.\\COM7", {}},
        {"port passes over a key without PortName", no_value_a, {"", "COM8"}, "\\\\.\\COM8", {}},
        {"port: none readable", no_key_a, {"", "COM5"}, "", {kNotFound}},
        {"serial: the first interface listed", dual, {"D1111111", ""}, "\\\\.\\COM8", {}},
        {"serial longer than the key's part", long_serial, {"FT9ABCDEFG", ""}, "\\\\.\\COM7", {}},
        {"serial: its key missing",
         no_key_b,
         {"B1234567", ""},
         "",
         {"RegSchlüssel nicht gefunden !"}},
        {"no device names", empty, {"A6008isP", ""}, "", {"PortSuche nicht erfolgreich !"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const sim::RunResult r = SimulateWith(c.pc, c.filter);
        EXPECT_EQ(Probed(r), c.probed);
        EXPECT_EQ(SearchDialogs(r), c.dialogs);
        if (!c.probed.empty()) {
            const json combo = EventsOf(r, "combo").back();
            const std::string port = c.probed.substr(4);
            EXPECT_EQ(combo.at("items").at(combo.at("selected").get<int>()), port);
        }
    }
}

// "suchen" applies the same options; a port picked by hand is taken as it is.
TEST(PortFilter, EverySearchAppliesTheOptionsAndAPickIsTakenAsItIs) {
    json pc = Bench();
    pc["ports"]["COM7"] = "held";
    pc["until"] = 8000;
    pc["operator"] = {{{"at", 2000}, {"do", "suchen"}},
                      {{"at", 4000}, {"do", "pick"}, {"entry", "COM5"}}};
    const sim::RunResult r = SimulateWith(pc, {"B1234567", ""});
    std::vector<std::string> probed;
    for (const json& e : EventsOf(r, "test_open")) probed.push_back(e.at("device"));
    EXPECT_EQ(probed, (std::vector<std::string>{"\\\\.\\COM7", "\\\\.\\COM7", "\\\\.\\COM5"}));
    EXPECT_TRUE(PortOpenAtEnd(r));
    EXPECT_TRUE(EventsOf(r, "tone").empty()) << "a pick plays no tone";
}

TEST(PortFilter, TheCaptionShowsTheChoice) {
    const struct {
        PortFilter filter;
        const char* caption;
    } kCases[] = {
        {{}, "Brennwerk v7.3"},
        {{"A6008isP", ""}, "Brennwerk v7.3 \u2013 A6008isP"},
        {{"", "/dev/ttyUSB1"}, "Brennwerk v7.3 \u2013 /dev/ttyUSB1"},
        {{"A6008isP", "COM5"}, "Brennwerk v7.3 \u2013 A6008isP \u2013 COM5"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.caption);
        const sim::RunResult r = SimulateWith({{"until", 500}}, c.filter);
        const auto windows = EventsOf(r, "window");
        ASSERT_FALSE(windows.empty());
        EXPECT_EQ(windows.front().at("caption"), c.caption);
    }
}

TEST(PortFilter, ARunWithoutOptionsForgetsTheLastRunsFilter) {
    SimulateWith({{"until", 500}}, {"Z9999999", ""});
    const sim::RunResult r = Simulate({{"until", 3000}});
    EXPECT_EQ(Probed(r), "\\\\.\\COM5");
}

// --list reads the device names and the registry only: the serial number --serial takes, the
// port --port takes, the USB location; one line per converter the search would consider.
class ListedPc : public Registry, public DeviceNamespace {
  public:
    std::optional<std::vector<RegValue>> ReadKey(const std::string& path) const override {
        for (const auto& [key, name, text] : values) {
            if (key != path) continue;
            RegValue v{name, REG_SZ, std::vector<std::uint8_t>(text.begin(), text.end())};
            v.data.push_back(0);
            return std::vector<RegValue>{v};
        }
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> Names() const override { return names; }

    std::vector<std::tuple<std::string, std::string, std::string>> values;
    std::vector<std::string> names;
};

TEST(PortFilter, ListNamesEveryConverterTheSearchWouldConsider) {
    ListedPc pc;
    pc.names = {"COM1", kPrefix + "A6008isPA" + kGuid, kPrefix + "B1234567A" + kGuid,
                kPrefix + "6&34b56dd7&0&4" + kGuid};
    pc.values = {
        {Key("A6008isPA"), "PortName", "ttyUSB1"},
        {Key("B1234567A"), "PortName", "ttyUSB0"},
        {ConverterUsbKeyPath("A6008isP"), "LocationInformation", "1-1.2"},
    };
    const Platform saved = Services();
    Platform listing;
    listing.registry = &pc;
    listing.devices = &pc;
    InstallPlatform(listing);
    const auto all = ListConverters({});
    const auto by_port = ListConverters({"", "ttyUSB0"});
    const auto by_serial = ListConverters({"A6008isP", ""});
    InstallPlatform(saved);

    EXPECT_EQ(all, (std::vector<std::string>{"A6008isP\tttyUSB1\t1-1.2", "B1234567\tttyUSB0\t-",
                                             "-\t-\t6&34b56dd7&0&4"}));
    EXPECT_EQ(by_port, (std::vector<std::string>{"B1234567\tttyUSB0\t-"}));
    EXPECT_EQ(by_serial, (std::vector<std::string>{"A6008isP\tttyUSB1\t1-1.2"}));
}

// A system that describes its converters itself (Linux's device tree): they are taken as it
// lists them, its order kept, the filter applied to the facts; no registry is read.
class ListedDirectory : public PortDirectory {
  public:
    std::optional<std::vector<std::string>> Ports() const override { return ports; }
    std::optional<std::vector<ConverterFacts>> Converters() const override { return converters; }

    std::optional<std::vector<std::string>> ports;
    std::optional<std::vector<ConverterFacts>> converters;
};

TEST(PortFilter, ADirectorysConvertersAreTakenAsTheSystemDescribesThem) {
    ListedDirectory directory;
    directory.ports = {{"ttyS0", "ttyUSB0", "ttyUSB1", "ttyUSB2"}};
    directory.converters = {{
        {"B1234567", "1-1.2", "ttyUSB2"},
        {std::nullopt, "1-1.3", "ttyUSB0"},
        {"A6008isP", "2-1", "ttyUSB1"},
    }};
    const Platform saved = Services();
    Platform listing;
    listing.port_directory = &directory;
    InstallPlatform(listing);
    const auto all = ListConverters({});
    const auto by_device = ListConverters({"", "/dev/TTYUSB0"});
    const auto by_serial = ListConverters({"A6008isP", ""});
    const auto by_short_serial = ListConverters({"A6008is", ""});
    const ConverterChoice first = ChooseFirstConverter({});
    const ConverterChoice by_both = ChooseFirstConverter({"A6008isP", "ttyUSB1"});
    const ConverterChoice none = ChooseFirstConverter({"A6008isP", "ttyUSB2"});
    directory.converters.reset();
    const ConverterChoice unreadable = ChooseFirstConverter({});
    InstallPlatform(saved);

    EXPECT_EQ(all, (std::vector<std::string>{"B1234567\tttyUSB2\t1-1.2", "-\tttyUSB0\t1-1.3",
                                             "A6008isP\tttyUSB1\t2-1"}));
    EXPECT_EQ(by_device, (std::vector<std::string>{"-\tttyUSB0\t1-1.3"}));
    EXPECT_EQ(by_serial, (std::vector<std::string>{"A6008isP\tttyUSB1\t2-1"}));
    EXPECT_TRUE(by_short_serial.empty());
    ASSERT_TRUE(first.listed && first.converter);
    EXPECT_EQ(first.converter->facts.port, "ttyUSB2");
    EXPECT_EQ(first.converter->device_name, "/dev/ttyUSB2");
    EXPECT_TRUE(first.converter->failure.empty());
    ASSERT_TRUE(by_both.converter);
    EXPECT_EQ(by_both.converter->facts.serial, "A6008isP");
    // No converter passes: "USB-Port der LCD-Platine nicht gefunden!"; the system unreadable:
    // "PortSuche nicht erfolgreich !", as with device names that cannot be read.
    EXPECT_TRUE(none.listed);
    EXPECT_FALSE(none.converter);
    EXPECT_FALSE(unreadable.listed);
}

}  // namespace
}  // namespace bw::testing
