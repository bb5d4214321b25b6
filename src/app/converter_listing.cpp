/*
 * Builds the --list answer from the converter lines and prints it: the heading and the lines on
 * standard output with status 0, or, for an empty list, one line on standard error and status 1.
 */
#include "app/converter_listing.h"

#include <cstdio>

#include "ports/converter_list.h"
#include "ports/port_filter.h"

namespace bw {

ConverterListing AnswerConverterList(const std::vector<std::string>& lines) {
    ConverterListing listing;
    if (lines.empty()) {
        listing.err = kNoConverterListed;
        listing.exit_code = kExitNoConverterListed;
        return listing;
    }
    listing.out.push_back(kConverterListHeading);
    listing.out.insert(listing.out.end(), lines.begin(), lines.end());
    return listing;
}

int PrintConverterList(const ProgramOptions& options,
                       const std::function<void(PlatformBackends&)>& add_discovery) {
    PlatformBackends b;
    add_discovery(b);
    // The platform is installed before ListConverters so that the listing reads the port directory
    // that add_discovery set.
    InstallPlatform(b.View());
    const ConverterListing listing = AnswerConverterList(ListConverters(FilterOf(options)));
    for (const std::string& line : listing.out) std::puts(line.c_str());
    if (!listing.err.empty()) std::fprintf(stderr, "brennwerk: %s\n", listing.err.c_str());
    return listing.exit_code;
}

}  // namespace bw
