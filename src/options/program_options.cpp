#include "options/program_options.h"

#include <array>
#include <cctype>

#include "platform/escaped_text.h"

namespace bw {
namespace {

ParsedOptions Refuse(std::string why) {
    ParsedOptions parsed;
    parsed.action = ParsedOptions::Action::Refuse;
    parsed.refusal = "brennwerk: " + std::move(why);
    return parsed;
}

std::string Quoted(const std::string& option) {
    return "\"" + EscapeControls(option) + "\"";  // as given, its control characters escaped
}

// One option as it may be spelled; `name` is the spelling its refusals give.
struct Spelling {
    const char* spelled;
    const char* name;
};

constexpr std::array kFlags = {
    Spelling{"--fast", "--fast"},       Spelling{"--text", "--text"},
    Spelling{"--list", "--list"},       Spelling{"--all", "--all"},
    Spelling{"--watch", "--watch"},     Spelling{"-v", "--verbose"},
    Spelling{"--verbose", "--verbose"}, Spelling{"-q", "--quiet"},
    Spelling{"--quiet", "--quiet"},     Spelling{"--summary", "--summary"},
};
constexpr std::array kValued = {"--serial", "--port", "--log",  "--label",
                                "--sha256", "--html", "--since"};
// A label goes into every record of the process: short enough for a report's column.
constexpr std::size_t kLongestLabel = 64;

// Options that make no sense beside --list, which only names the converters and ends: it
// opens no port, runs nothing and shows no face.
constexpr std::array kNotWithList = {"--fast",  "--text",  "--log",   "--all",
                                     "--watch", "--label", "--sha256"};

const char* FlagName(const std::string& spelled) {
    for (const Spelling& s : kFlags)
        if (spelled == s.spelled) return s.name;
    return nullptr;
}

bool& FlagOf(ProgramOptions& o, const std::string& name) {
    if (name == "--fast") return o.fast;
    if (name == "--text") return o.text;
    if (name == "--list") return o.list;
    if (name == "--all") return o.all;
    if (name == "--watch") return o.watch;
    if (name == "--quiet") return o.quiet;
    if (name == "--summary") return o.summary;
    return o.verbose;
}

std::optional<std::string>* ValueOf(ProgramOptions& o, const std::string& name) {
    if (name == "--serial") return &o.serial;
    if (name == "--port") return &o.port;
    if (name == "--log") return &o.log;
    if (name == "--label") return &o.label;
    if (name == "--sha256") return &o.sha256;
    if (name == "--html") return &o.html;
    if (name == "--since") return &o.since;
    return nullptr;
}

bool IsValued(const std::string& name) {
    for (const char* v : kValued)
        if (name == v) return true;
    return false;
}

// A SHA-256 as --sha256 takes it: 64 hex digits, either case; kept in lower case, as the
// program spells its own fingerprints. Nothing when `value` is no such digest.
std::optional<std::string> Sha256Digest(const std::string& value) {
    if (value.size() != 64) return std::nullopt;
    std::string digest;
    for (const char c : value) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digest;
}

// Empty when the options go together, else the refusal's reason.
std::string ClashWithList(const std::vector<std::string>& seen) {
    for (const std::string& name : seen)
        for (const char* clash : kNotWithList)
            if (name == clash)
                return "--list zeigt nur die Wandler und endet; " + Quoted(name) +
                       " passt nicht dazu.";
    return "";
}

// A label is printable text (UTF-8 beyond ASCII allowed) of 1 to kLongestLabel characters:
// it stands in records that reports and scripts read.
bool IsLabel(const std::string& text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // C1 controls are U+0080 to U+009F: 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false;
        characters += (c & 0xC0) != 0x80;
    }
    return characters >= 1 && characters <= kLongestLabel;
}

// --summary reads record files and ends: it finds no converter and runs nothing, so it takes
// only the options of its own. Empty when the options go together, else the refusal's reason.
std::string ClashWithSummary(const ProgramOptions& o, const std::vector<std::string>& seen) {
    if (!o.summary) {
        for (const char* own : {"--html", "--since"})
            for (const std::string& name : seen)
                if (name == own) return Quoted(name) + " gibt es nur mit --summary.";
        return "";
    }
    for (const std::string& name : seen)
        if (name != "--summary" && name != "--html" && name != "--since")
            return "--summary zählt nur die Protokolle; " + Quoted(name) + " passt nicht dazu.";
    return "";
}

}  // namespace

ParsedOptions ParseProgramOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    std::vector<std::string> seen;  // the options given, by the names their refusals give
    auto first_time = [&](const std::string& option) {
        for (const std::string& s : seen)
            if (s == option) return false;
        seen.push_back(option);
        return true;
    };
    bool options_ended = false;
    // --help or --version, answered once the rest of the line has passed.
    ParsedOptions::Action answer = ParsedOptions::Action::Run;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (options_ended || a.empty() || a[0] != '-' || a == "-") {
            parsed.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            options_ended = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            if (answer == ParsedOptions::Action::Run) answer = ParsedOptions::Action::ShowHelp;
            continue;
        }
        if (a == "--version" || a == "-V") {
            if (answer == ParsedOptions::Action::Run) answer = ParsedOptions::Action::ShowVersion;
            continue;
        }
        // "--serial=S": the value after the first "=".
        const std::size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string spelled = a.substr(0, equals);
        const char* flag = FlagName(spelled);
        if (!flag && !IsValued(spelled))
            return Refuse("unbekannte Option " + Quoted(spelled) +
                          " (brennwerk --help zeigt den Aufruf).");
        const std::string name = flag ? flag : spelled;
        if (!first_time(name)) return Refuse("Option " + Quoted(name) + " ist doppelt angegeben.");
        if (flag) {
            if (equals != std::string::npos)
                return Refuse("Option " + Quoted(name) + " nimmt keinen Wert.");
            FlagOf(parsed.options, name) = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = a.substr(equals + 1);
        } else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
            // A following option is never taken for the value: "--serial --fast" lacks one.
            value = arguments[++i];
        }
        if (value.empty()) return Refuse("Option " + Quoted(name) + " braucht einen Wert.");
        if (name == "--label" && !IsLabel(value))
            return Refuse("--label braucht 1 bis 64 druckbare Zeichen, nicht " + Quoted(value) +
                          ".");
        if (name == "--sha256") {
            const std::optional<std::string> digest = Sha256Digest(value);
            if (!digest)
                return Refuse("Option \"--sha256\" braucht 64 Hexadezimalziffern, nicht " +
                              Quoted(value) + ".");
            value = *digest;
        }
        *ValueOf(parsed.options, name) = value;
    }
    if (parsed.options.list)
        if (std::string clash = ClashWithList(seen); !clash.empty()) return Refuse(clash);
    if (std::string clash = ClashWithSummary(parsed.options, seen); !clash.empty())
        return Refuse(clash);
    if (parsed.options.quiet && parsed.options.verbose)
        return Refuse("\"--quiet\" und \"--verbose\" passen nicht zusammen.");
    parsed.action = answer;
    return parsed;
}

}  // namespace bw
