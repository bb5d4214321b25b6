#include "app/windowed_start.h"

#include <optional>

#include "app/command_line.h"
#include "options/program_options.h"

namespace bw {

std::string ConverterListText(const std::vector<std::string>& lines) {
    if (lines.empty()) return "Kein USB-Seriell-Wandler gefunden.";
    std::string text = "USB-Seriell-Wandler (Seriennummer, Port, USB-Ort):";
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

int RunWindowedCommandLine(const std::vector<std::string>& arguments, const WindowedEntry& entry) {
    const std::optional<CommandLineAnswer> answer =
        AnswerCommandLine(arguments, *entry.version, *entry.process, CommandLineSystem::Windows);
    if (answer) {
        const bool error = answer->kind == CommandLineAnswer::Kind::Error;
        entry.show_box(error, error ? kErrorBoxCaption : kInformationBoxCaption, answer->text);
        return answer->exit_code;
    }
    if (ConverterListAsked()) {
        entry.show_box(false, kInformationBoxCaption, ConverterListText(entry.list_converters()));
        return 0;
    }
    return entry.run_window();
}

}  // namespace bw
