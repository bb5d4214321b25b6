#include "ports/port_filter.h"

namespace bw {

namespace {
PortFilter current_filter;
}  // namespace

void SetPortFilter(PortFilter filter) {
    current_filter = std::move(filter);
}

const PortFilter& CurrentPortFilter() {
    return current_filter;
}

std::string PortFilterCaptionSuffix(const PortFilter& filter) {
    std::string suffix;
    for (const std::string* value : {&filter.serial, &filter.port}) {
        if (!value->empty()) suffix += " \u2013 " + *value;
    }
    return suffix;
}

}  // namespace bw
