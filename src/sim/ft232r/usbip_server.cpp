/*
 * Runs a single-threaded USB/IP server around one emulated device. Step is the whole loop: it
 * polls the listener and every connection, reads and dispatches what arrived, pumps the device
 * into the imported connection's output, writes pending output, then closes and removes
 * connections marked dead. A connection starts in the operation phase (HandleOp) and, once an
 * import is granted, carries URBs to HandleUrbs. Drop only marks a connection, so the vector never
 * changes while Step walks it.
 */
#include "sim/ft232r/usbip_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace bw::sim::usbip {
namespace {

void NonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int one = 1;
    // URBs are small and their timing is the point: no Nagle delay (fails harmlessly on a
    // socket pair).
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

Server::Server(ft232r::Device& device, DeviceInfo info, Clock clock)
    : device_(device), info_(std::move(info)), clock_(std::move(clock)) {}

// Closes whichever sockets are still open, the listener's included.
Server::~Server() {
    for (auto& c : connections_)
        if (c->fd >= 0) close(c->fd);
    if (listen_fd_ >= 0) close(listen_fd_);
}

int Server::Listen(const std::string& host, int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + host);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + strerror(errno));
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
        std::string why = strerror(errno);
        close(fd);
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                 why);
    }
    socklen_t len = sizeof addr;
    // With port 0 the kernel picks the port; getsockname reads back which one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    NonBlocking(fd);
    // A second Listen replaces the earlier listener.
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = fd;
    return ntohs(addr.sin_port);
}

void Server::AddConnection(int fd) {
    NonBlocking(fd);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    connections_.push_back(std::move(c));
}

void Server::Step(double max_wait_ms, const sigset_t* mask) {
    double now = clock_();
    double wait = max_wait_ms;
    // While a device is imported, the wait ends no later than the time NextDue reports, and never
    // below zero.
    if (imported_) wait = std::min(wait, std::max(0.0, device_.NextDue(now) - now));

    std::vector<pollfd> fds;
    if (listen_fd_ >= 0) fds.push_back(pollfd{listen_fd_, POLLIN, 0});
    for (auto& c : connections_)
        fds.push_back(
            pollfd{c->fd, static_cast<short>(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
    timespec ts{};
    // Rounds up to whole microseconds so ppoll does not wake just before the due time: 2.0004 ms
    // becomes 2.001 ms, tv_sec 0 and tv_nsec 2001000.
    double ms = std::ceil(std::max(0.0, wait) * 1000.0) / 1000.0;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms - ts.tv_sec * 1000.0) * 1e6);
    int ready = ppoll(fds.data(), fds.size(), &ts, mask);
    // On EINTR no revents are set, so nothing is read, but the device is still pumped.
    if (ready < 0 && errno != EINTR)
        throw std::runtime_error(std::string("poll: ") + strerror(errno));

    std::size_t i = 0;
    // Accepted connections are appended after the polled ones, so k still pairs fds[i] with
    // connections_[k].
    if (listen_fd_ >= 0 && (fds[i++].revents & POLLIN)) Accept();
    for (std::size_t k = 0; i < fds.size(); ++i, ++k) {
        Connection& c = *connections_[k];
        if (!c.dead && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) Read(c);
    }

    if (imported_) {
        // Pumped after reading, so URBs of this step have reached the device; imported_ is tested
        // again because Read may have dropped it.
        device_.Pump(clock_());
        Bytes out = device_.TakeOutput();
        imported_->out.insert(imported_->out.end(), out.begin(), out.end());
        if (device_.Unplugged()) {
            // The converter is gone: the connection ends as a pulled cable ends it.
            Drop(*imported_);
        }
    }
    // Flush may Drop a connection, which the next loop then closes within the same step.
    for (auto& c : connections_)
        if (!c->dead) Flush(*c);
    for (auto& c : connections_)
        if (c->dead && c->fd >= 0) {
            close(c->fd);
            c->fd = -1;
        }
    // Drop has already cleared imported_ for any removed connection, so no pointer to it remains.
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const auto& c) { return c->fd < 0; }),
                       connections_.end());
}

void Server::Accept() {
    for (;;) {
        // The listener is non-blocking, so the loop ends once the queue is empty or accept4 fails
        // otherwise.
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        AddConnection(fd);
    }
}

void Server::Read(Connection& c) {
    std::uint8_t buffer[65536];
    for (;;) {
        // Reads until the socket is drained; 0 bytes means the client closed.
        ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (c.imported)
                c.urbs.Feed(buffer, static_cast<std::size_t>(n));
            else
                c.in.insert(c.in.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        Drop(c);  // closed by the client, or broken
        return;
    }
    if (c.imported)
        HandleUrbs(c);
    else
        HandleOp(c);
}

void Server::HandleOp(Connection& c) {
    // Parsed from the start of `in` on every call, so a request arriving in pieces is answered
    // once complete.
    if (c.in.size() < kOpHeaderSize) return;
    OpHeader h = ReadOpHeader(c.in.data());
    if (h.code == kOpReqDevlist) {
        // A device list closes the connection once sent; bytes after the request are discarded.
        c.out = DevlistReply({info_});
        c.close_when_sent = true;
        c.in.clear();
        return;
    }
    if (h.code != kOpReqImport) {
        Drop(c);
        return;
    }
    if (c.in.size() < kOpHeaderSize + kBusIdSize) return;
    std::string busid = ReadBusId(c.in.data() + kOpHeaderSize);
    // Bytes after the import request are URBs the client sent without waiting for the reply.
    Bytes rest(c.in.begin() + kOpHeaderSize + kBusIdSize, c.in.end());
    c.in.clear();
    // Refused for another busid, while a connection holds the device, or after an imported
    // connection ended: the device is imported at most once per server.
    if (busid != info_.busid || imported_ || finished_) {
        c.out = ImportReply(nullptr);
        c.close_when_sent = true;
        return;
    }
    c.out = ImportReply(&info_);
    c.imported = true;
    imported_ = &c;
    if (!rest.empty()) {
        c.urbs.Feed(rest.data(), rest.size());
        HandleUrbs(c);
    }
}

void Server::HandleUrbs(Connection& c) {
    try {
        while (auto m = c.urbs.Next()) {
            if (auto* s = std::get_if<Submit>(&*m))
                device_.Submit(*s, clock_());
            else
                device_.Unlink(std::get<Unlink>(*m));
        }
    } catch (const UrbReader::Malformed&) {
        // Messages before the malformed one have already reached the device.
        Drop(c);
    }
}

void Server::Flush(Connection& c) {
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE.
        ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(c.out.begin(), c.out.begin() + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        Drop(c);
        return;
    }
    if (c.close_when_sent) Drop(c);
}

void Server::Drop(Connection& c) {
    c.dead = true;
    if (&c == imported_) {
        imported_ = nullptr;
        // Finished turns true and every later import is refused.
        finished_ = true;
    }
}

}  // namespace bw::sim::usbip
