/*
 * Joins at most the four stored numbers: a count above four gives all four, and zero gives an
 * empty string.
 */
#include "executable_version.h"

#include <algorithm>

namespace bw {

std::string DottedVersion(const ExecutableVersion& version, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < std::min(count, version.numbers.size()); ++i) {
        if (i > 0) text += '.';
        text += std::to_string(version.numbers[i]);
    }
    return text;
}

}  // namespace bw
