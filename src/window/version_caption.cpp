#include <cstdio>

#include "options/program_options.h"
#include "platform/escaped_text.h"
#include "platform/platform.h"
#include "window/main_form.h"
#include "window/program_state.h"

namespace bw {

namespace {

// The file version's first two numbers as "a.b"; "0.0" when it cannot be read, "" when the
// executable has none.
std::string CaptionVersionText(const ExecutableVersion& version) {
    return version.state == ExecutableVersion::State::kNone ? "" : DottedVersion(version, 2);
}

// With --serial or --port the caption names the chosen converter: " – A6008isP" (an en dash
// between blanks), the serial number first when both are given; their control characters
// shown escaped.
std::string ConverterChoiceSuffix(const ProgramOptions& options) {
    std::string suffix;
    for (const auto* value : {&options.serial, &options.port})
        if (*value) suffix += " \u2013 " + EscapeControls(**value);
    return suffix;
}

}  // namespace

void ShowVersionCaption(MainWindow& form) {
    const VersionInfo* version = Services().version;
    form.VersionText = version ? CaptionVersionText(version->Read()) : "";

    char caption[300];
    std::snprintf(caption, sizeof caption, "Brennwerk v%s", form.VersionText.c_str());
    form.SetCaption(caption + ConverterChoiceSuffix(form.Options));

    // The whole folder, however long; nothing readable leaves it empty.
    const WorkingDirectory* cwd = Services().cwd;
    form.ProgramDirectory = cwd ? cwd->Current().value_or("") : "";
}

}  // namespace bw
