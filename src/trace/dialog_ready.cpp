/*
 * Writes one trace line, timed by the event log, whenever a dialog becomes answerable.
 */
#include "trace/dialog_ready.h"

#include <nlohmann/json.hpp>

namespace bw {

void DialogReady::OnDialogReady(const std::string& caption) {
    nlohmann::ordered_json line;
    line["t"] = log_.Time();
    line["ev"] = "trace";
    line["box_ready"] = caption;
    out_ << line.dump() << '\n' << std::flush;
}

}  // namespace bw
