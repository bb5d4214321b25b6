#include "platform.h"

namespace bw {

Platform& Services() {
    static Platform installed;
    return installed;
}

void InstallPlatform(const Platform& p) {
    Services() = p;
}

}  // namespace bw
