// Text others wrote, made safe to show: control characters and broken UTF-8 escaped, all else
// kept, umlauts and other scripts included.

#include "platform/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

TEST(EscapedText, ControlCharactersAndBrokenUtf8AreEscapedAndAllElseKept) {
    const struct {
        std::string given, shown;
    } kCases[] = {
        {"A6008isP", "A6008isP"},
        {"Łódź Praha-Žižkov 東京 😀", "Łódź Praha-Žižkov 東京 😀"},
        {"a\\b", "a\\b"},  // a backslash stays: escaping twice changes nothing
        {"\x1b[2J", "\\x1b[2J"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {std::string("A\0B", 3), "A\\x00B"},
        {"\t\r\n\x7f", "\\x09\\x0d\\x0a\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},         // C1 CSI
        {"\xc2\xa0", "\xc2\xa0"},  // no-break space: printable
        {"\x9b"
         "31m",
         "\\x9b31m"},                                  // a stray byte: CSI on 8-bit terminals
        {"\xc3", "\\xc3"},                             // cut short
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(EscapeControls(c.given), c.shown) << c.given;
        EXPECT_EQ(EscapeControls(c.shown), c.shown) << "escaped twice: " << c.given;
    }
}

}  // namespace
}  // namespace bw
