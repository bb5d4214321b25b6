#pragma once
// What to do after each of the program's error texts: one German line that the terminal face
// prints below the text (which stays exactly as the window shows it). Keyed by the texts
// themselves, so the run's code knows nothing of it; the read-me, the manual page and
// LIESMICH.txt carry the same table.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/program_options.h"

namespace bw {

// What the hint may name besides the text.
struct HintContext {
    std::string folder;                   // where Firmware.mot was looked for
    std::optional<std::string> serial;    // --serial as given
    std::optional<std::string> port;      // --port as given
    std::vector<std::string> converters;  // every converter there, as --list shows them
    // The program holding a port ("minicom, Prozess 812"), "" where nothing tells.
    std::function<std::string(const std::string& port)> holder;
};

// The line for `text` (a dialog's text as shown), "" when the text has none.
std::string MessageHint(const std::string& text, const HintContext& context);

// The context of this process now: its folder, the options given and the converters the
// installed platform lists. `holder` as given.
HintContext CurrentHintContext(const ProgramOptions& options,
                               std::function<std::string(const std::string&)> holder = {});

}  // namespace bw
