// A registry value as the converter discovery reads it: by a name in any letter case, into a
// buffer of 200 bytes, its text up to the first zero.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports/converter_key.h"

namespace bw {
namespace {

// Builds a RegValue from raw bytes, one byte per char of the string. A string made as
// std::string("COM5\0", 5) keeps its zero because the length is given, so rows can say exactly
// which zeros the stored value holds. The type defaults to REG_SZ, so only the row that tests
// another type passes one.
RegValue Value(const std::string& name, const std::string& bytes, std::uint32_t type = REG_SZ) {
    return RegValue{name, type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// One row of the table: name also becomes the test's name, and text is what ValueText must return,
// where std::nullopt means that no text is expected.
struct ValueCase {
    const char* name;
    std::vector<RegValue> values;
    const char* asked;
    std::optional<std::string> text;
};

// Lets googletest print a failing row by its name rather than dumping the value bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ValueCase> ValueCases() {
    // 199 letters plus the zero that the row appends make exactly 200 bytes, the buffer's size;
    // the 200 letters below plus their zero make 201, and that row expects no text at all rather
    // than a cut-off one.
    const std::string exactly_200(199, 'C');
    const std::string over_200(200, 'C');
    // clang-format off
    return {
        {"TextUpToItsZero", {Value("PortName", std::string("COM5\0", 5))}, "PortName", "COM5"},
        {"NameInOtherLetterCase", {Value("portname", std::string("COM5\0", 5))}, "PortName",
         "COM5"},
        {"WithoutItsZero", {Value("PortName", "COM5")}, "PortName", "COM5"},
        {"AnEmbeddedZeroEndsTheText", {Value("PortName", std::string("CO\0M5\0", 6))},
         "PortName", "CO"},
        {"TheFirstOfTheName", {Value("PortName", "COM5"), Value("PORTNAME", "COM7")},
         "PortName", "COM5"},
        {"Missing", {Value("Other", "COM5")}, "PortName", std::nullopt},
        {"TwoHundredBytesFit", {Value("PortName", exactly_200 + '\0')}, "PortName",
         exactly_200},
        {"MoreThanTwoHundredBytesAreNotRead", {Value("PortName", over_200 + '\0')}, "PortName",
         std::nullopt},
        {"AnyTypeIsReadAsText", {Value("PortName", "COM5", REG_DWORD)}, "PortName", "COM5"},
    };
    // clang-format on
}

class RegistryValueText : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RegistryValueText, AsTheDiscoveryReadsIt) {
    EXPECT_EQ(ValueText(GetParam().values, GetParam().asked), GetParam().text);
}

// The lambda names each instance after its row, so a new row needs a name of its own made only of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, RegistryValueText, ::testing::ValuesIn(ValueCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw
