/*
 * Handles the command line of a program without a console. A parser answer (an error or
 * information) is shown in a box and ends the process, --list shows the converter lines in a box,
 * and any other command line runs the window.
 */
#include "app/windowed_start.h"

#include <optional>

#include "app/command_line.h"
#include "app/converter_listing.h"
#include "options/program_options.h"

namespace bw {

std::string ConverterListText(const std::vector<std::string>& lines) {
    const ConverterListing listing = AnswerConverterList(lines);
    // With no lines to show, the listing's error text is the whole text of the box.
    if (listing.out.empty()) return listing.err;
    std::string text;
    // Lines are joined with newlines, with none before the first line or after the last.
    for (const std::string& line : listing.out) text += (text.empty() ? "" : "\n") + line;
    return text;
}

int RunWindowedCommandLine(const std::vector<std::string>& arguments, const WindowedEntry& entry) {
    ProgramOptions options;
    const std::optional<CommandLineAnswer> answer =
        AnswerCommandLine(arguments, *entry.version, CommandLineSystem::Windows, options);
    if (answer) {
        const bool error = answer->kind == CommandLineAnswer::Kind::Error;
        entry.show_box(error, error ? kErrorBoxCaption : kInformationBoxCaption, answer->text);
        return answer->exit_code;
    }
    if (options.list) {
        const std::vector<std::string> lines = entry.list_converters(options);
        // No converter makes the box an error box. The exit code comes from AnswerConverterList,
        // so it matches the console listing.
        const bool none = lines.empty();
        entry.show_box(none, none ? kErrorBoxCaption : kInformationBoxCaption,
                       ConverterListText(lines));
        return AnswerConverterList(lines).exit_code;
    }
    return entry.run_window(options);
}

}  // namespace bw
