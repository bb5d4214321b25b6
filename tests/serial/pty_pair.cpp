/*
 * Opens a pseudo-terminal master without blocking and keeps its slave's path, which the code under
 * test opens as its device. Send and Receive move bytes through the master, and the destructor or
 * CloseMaster closes it once.
 */
#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>

namespace bw::test {

PtyPair::PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Any failure leaves slave_path_ empty, and a failed grantpt or unlockpt still leaves master_
    // open.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name) slave_path_ = name;
}

PtyPair::~PtyPair() {
    CloseMaster();
}

std::string PtyPair::device_name() const {
    return slave_path_;
}

void PtyPair::Send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        // The master does not block, so a full buffer makes write fail; Send then waits up to a
        // second for room and gives up quietly, having written only part.
        if (n < 0) {
            pollfd p{master_, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0) return;
        }
    }
}

std::vector<std::uint8_t> PtyPair::Receive(std::size_t count, int ms) {
    std::vector<std::uint8_t> got;
    WaitFor(
        [&] {
            std::uint8_t buf[4096];
            // An empty master makes this read fail, so the predicate just tries again a
            // millisecond later; Receive can return more than `count`, or fewer on timeout.
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
            return got.size() >= count;
        },
        ms);
    return got;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

}  // namespace bw::test
