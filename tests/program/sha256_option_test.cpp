// --sha256 HEX on the command line: 64 hex digits of either case, kept in lower case as the
// program spells its own digests; anything else, and --sha256 beside --list, is refused.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "options/program_options.h"

namespace bw {
namespace {

using Action = ParsedOptions::Action;

// A 64-digit lower-case digest. The refused cases drop its first digit (63 digits), add a digit
// (65), or swap the first digit for a non-hex letter.
const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
// The same digest in upper case, which must come back as kDigest.
const std::string kUpper = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

TEST(Sha256Option, TakesADigestOfEitherCase) {
    // Each case holds the arguments, the sha256 expected when they are accepted, and a fragment of
    // the refusal text. An empty fragment means the arguments are accepted.
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> sha256;  // none: refused
        const char* refusal;
    } cases[] = {
        {{"--sha256", kDigest}, kDigest, ""},
        {{"--sha256=" + kUpper, "--fast"}, kDigest, ""},
        {{}, std::nullopt, ""},
        {{"--sha256", kDigest.substr(1)}, std::nullopt, "64 Hexadezimalziffern"},
        {{"--sha256", kDigest + "0"}, std::nullopt, "64 Hexadezimalziffern"},
        {{"--sha256", "g" + kDigest.substr(1)}, std::nullopt, "64 Hexadezimalziffern"},
        {{"--sha256", "\x1b[2J" + kDigest.substr(4)}, std::nullopt, "\\x1b[2J"},
        {{"--sha256"}, std::nullopt, "\"--sha256\" braucht einen Wert"},
        {{"--sha256", kDigest, "--sha256", kDigest}, std::nullopt, "\"--sha256\" ist doppelt"},
        {{"--list", "--sha256", kDigest}, std::nullopt, "\"--sha256\" passt nicht dazu"},
    };
    for (const auto& c : cases) {
        const ParsedOptions parsed = ParseProgramOptions(c.args);
        // A case counts as refused only when its fragment is non-empty, so the empty-arguments
        // case expects Run with no sha256.
        const bool refused = *c.refusal != '\0';
        ASSERT_EQ(parsed.action, refused ? Action::Refuse : Action::Run) << parsed.refusal;
        if (refused) {
            EXPECT_NE(parsed.refusal.find(c.refusal), std::string::npos) << parsed.refusal;
            // The escape byte from the "\x1b[2J" case may appear only spelled out as text, as that
            // case's fragment expects, never as the raw byte.
            EXPECT_EQ(parsed.refusal.find('\x1b'), std::string::npos) << "shown raw";
            continue;
        }
        EXPECT_EQ(parsed.options.sha256, c.sha256);
    }
}

// Every system's --help names it.
TEST(Sha256Option, TheUsageNamesIt) {
    // The two leading spaces and the trailing space put the option at the start of a usage line,
    // with HEX as its value.
    for (const CommandLineSystem system :
         {CommandLineSystem::Linux, CommandLineSystem::Windows, CommandLineSystem::WindowsConsole})
        EXPECT_NE(UsageText(system).find("  --sha256 HEX "), std::string::npos);
}

}  // namespace
}  // namespace bw
