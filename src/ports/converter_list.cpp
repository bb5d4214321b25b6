#include "ports/converter_list.h"

#include <optional>

#include "platform/escaped_text.h"
#include "ports/converter_scan.h"

namespace bw {
namespace {

// A value as the device reports it, its control characters escaped for the terminal.
std::string Shown(const std::optional<std::string>& value) {
    return value && !value->empty() ? EscapeControls(*value) : "-";
}

}  // namespace

std::vector<std::string> ListConverters(const PortFilter& filter) {
    std::vector<std::string> lines;
    for (const FoundConverter& c : ScanConverters(filter))
        lines.push_back(Shown(c.facts.serial) + "\t" + Shown(c.facts.port) + "\t" +
                        Shown(c.facts.location));
    return lines;
}

}  // namespace bw
