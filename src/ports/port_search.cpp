/*
 * Lists the PC's serial ports, asks ChooseFirstConverter for the converter, and finds its port
 * among them. Each way to fail sets one text, checked in order. The order is: no ports, nothing
 * listed, no converter passing the filter, the converter's own read failure, and its port missing
 * from the list. The converter is kept only when no failure was set.
 */
#include "ports/port_search.h"

#include <cstring>

#include "platform/comport.h"
#include "ports/converter_key.h"
#include "ports/converter_name.h"

namespace bw {
namespace {

constexpr const char* kNoPorts = "Keinen ComPort auf dem PC gefunden!";
constexpr const char* kNoConverter = "USB-Port der LCD-Platine nicht gefunden!";
constexpr const char* kSearchFailed = "PortSuche nicht erfolgreich !";

// The entry whose text is the port name, compared as zero-terminated texts.
int EntryOf(const std::vector<std::string>& ports, const std::string& port_name) {
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (std::strcmp(ports[i].c_str(), port_name.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::optional<std::string> ConverterPortNameOf(const std::string& device_name) {
    const std::optional<ConverterParts> converter = ConverterPartsOf(device_name);
    return converter ? ReadConverterPortNameOf(*converter).name : std::nullopt;
}

PortSearch SearchPort(const PortFilter& filter) {
    PortSearch search;
    search.ports = SerialPortNames();
    // Checked before any converter is read, so a PC without ports reports only kNoPorts.
    if (search.ports.empty()) {
        search.failure = kNoPorts;
        return search;
    }
    // Without --serial or --port: the first converter in the list.
    const ConverterChoice choice = ChooseFirstConverter(filter);
    if (!choice.listed) {
        search.failure = kSearchFailed;
    } else if (!choice.converter) {
        search.failure = kNoConverter;
    } else if (!choice.converter->failure.empty()) {
        search.failure = choice.converter->failure;
    } else {
        search.entry = EntryOf(search.ports, choice.converter->facts.port);
        // A converter whose port is not among the PC's ports counts as a failed search.
        if (search.entry < 0) search.failure = kSearchFailed;
    }
    // A converter with any failure is dropped, so callers see a converter only together with a
    // valid entry.
    if (search.failure.empty()) search.converter = choice.converter;
    return search;
}

}  // namespace bw
