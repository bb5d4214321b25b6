#include "app/converter_listing.h"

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

}  // namespace bw
