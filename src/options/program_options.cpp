#include "options/program_options.h"

#include "platform/escaped_text.h"

namespace bw {
namespace {

ProgramOptions g_options;

ParsedOptions Refuse(std::string why) {
    ParsedOptions parsed;
    parsed.action = ParsedOptions::Action::Refuse;
    parsed.refusal = "brennwerk: " + std::move(why);
    return parsed;
}

std::string Quoted(const std::string& option) {
    return "\"" + EscapeControls(option) + "\"";  // as given, its control characters escaped
}

}  // namespace

ParsedOptions ParseProgramOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    std::vector<std::string> seen;
    auto first_time = [&](const std::string& option) {
        for (const std::string& s : seen)
            if (s == option) return false;
        seen.push_back(option);
        return true;
    };
    bool options_ended = false;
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
            parsed.action = ParsedOptions::Action::ShowHelp;
            return parsed;
        }
        if (a == "--version") {
            parsed.action = ParsedOptions::Action::ShowVersion;
            return parsed;
        }
        bool* flag = a == "--fast"   ? &parsed.options.fast
                     : a == "--text" ? &parsed.options.text
                     : a == "--list" ? &parsed.options.list
                                     : nullptr;
        std::optional<std::string>* value = a == "--serial" ? &parsed.options.serial
                                            : a == "--port" ? &parsed.options.port
                                                            : nullptr;
        if (!flag && !value)
            return Refuse("unbekannte Option " + Quoted(a) +
                          " (brennwerk --help zeigt den Aufruf).");
        if (!first_time(a)) return Refuse("Option " + Quoted(a) + " ist doppelt angegeben.");
        if (flag) {
            *flag = true;
            continue;
        }
        // A following option is never taken for the value: "--serial --fast" lacks one.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty() ||
            arguments[i + 1].rfind("--", 0) == 0)
            return Refuse("Option " + Quoted(a) + " braucht einen Wert.");
        *value = arguments[++i];
    }
    return parsed;
}

const ProgramOptions& CurrentOptions() {
    return g_options;
}

void SetCurrentOptions(const ProgramOptions& options) {
    g_options = options;
}

}  // namespace bw
