// The converter key the search opens for converters whose names carry a serial number of
// another length than 8 characters, or a USB location: the key of the 9 characters after the
// prefix when it exists, else the key of the whole part up to the next '#'.

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace bw::testing {
namespace {

const std::string kPrefix = "FTDIBUS#VID_0403+PID_6001+";
const std::string kTail = "#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
const char* kKeyMissing = "RegSchlüssel nicht gefunden !";

std::string Converter(const std::string& part) {
    return kPrefix + part + kTail;
}

std::string Key(const std::string& part) {
    return "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" + part +
           "\\0000\\Device Parameters";
}

struct KeyCase {
    const char* name;
    std::vector<std::string> device_names;
    json registry;
    std::string test_opened;  // the device of the test opening; "" for none
    std::string dialog;       // the search's dialog; "" for none
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

json PortNameKey(const std::string& part, const std::string& port) {
    return {{Key(part), {{"PortName", port}}}};
}

std::vector<KeyCase> KeyCases() {
    const std::string com5 = "\\\\.\\COM5";
    const std::string com1 = "\\\\.\\COM1";
    json both = PortNameKey("FT1234567", "COM5");
    both.update(PortNameKey("FT12345678ABA", "COM1"));
    json two = PortNameKey("6&34b56dd7&0&4", "COM5");
    two.update(PortNameKey("A6008isPA", "COM1"));
    // clang-format off
    return {
        {"EightCharacterSerial", {"C:", Converter("A6008isPA")},
         PortNameKey("A6008isPA", "COM5"), com5, ""},
        {"EightCharacterSerialKeyMissing", {Converter("A6008isPA")},
         PortNameKey("B6008isPA", "COM5"), "", kKeyMissing},
        {"FourCharacterSerial", {Converter("AB12A")}, PortNameKey("AB12A", "COM5"), com5, ""},
        {"TwelveCharacterSerial", {Converter("FT12345678ABA")},
         PortNameKey("FT12345678ABA", "COM5"), com5, ""},
        // Where the 9 characters name a key, that key answers, as it always did.
        {"NineCharacterKeyWinsOverTheWholePart", {Converter("FT12345678ABA")}, both, com5, ""},
        {"UsbLocation", {Converter("6&34b56dd7&0&4")}, PortNameKey("6&34b56dd7&0&4", "COM5"),
         com5, ""},
        {"UsbLocationKeyInOtherLetterCase", {Converter("6&34B56DD7&0&4")},
         PortNameKey("6&34b56dd7&0&4", "COM5"), com5, ""},
        {"UsbLocationKeyMissing", {Converter("6&34b56dd7&0&4")},
         PortNameKey("6&34b56dd7&0&5", "COM5"), "", kKeyMissing},
        {"WholePartEndsWithTheName", {kPrefix + "XY12345678Z"},
         PortNameKey("XY12345678Z", "COM5"), com5, ""},
        {"WholePartKeyWithoutPortName", {Converter("AB12A")},
         {{Key("AB12A"), {{"Other", "COM5"}}}}, "", "RegWert (PortName) nicht gefunden !"},
        {"TwoConvertersTheFirstListedCounts",
         {"COM5", Converter("6&34b56dd7&0&4"), Converter("A6008isPA")}, two, com5, ""},
        {"TwoConvertersTheFirstsKeyMissing",
         {Converter("6&34b56dd7&0&4"), Converter("A6008isPA")},
         PortNameKey("A6008isPA", "COM1"), "", kKeyMissing},
    };
    // clang-format on
}

class ConverterKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConverterKey, TheSearchOpensTheKeyOfItsConverter) {
    const KeyCase& c = GetParam();
    const sim::RunResult r =
        Simulate({{"until", 3000}, {"device_names", c.device_names}, {"registry", c.registry}});
    const auto tests = EventsOf(r, "test_open");
    EXPECT_EQ(tests.empty() ? "" : tests.front().at("device").get<std::string>(), c.test_opened);
    const auto dialogs = DialogTexts(r);
    EXPECT_EQ(dialogs.empty() ? "" : dialogs.front(), c.dialog);
    EXPECT_EQ(EventsOf(r, "tone").size(), c.test_opened.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Search, ConverterKey, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw::testing
