/*
 * Drives the emulator's USB/IP server from inside a test. Each test owns a board, chip, device and
 * server, and talks to the server over one end of a Unix socket pair. The server is stepped by
 * hand after every send and while the test waits for replies. Time is the fixture's `now`, which
 * the server reads through a lambda and which only AdvanceTo moves. Control builds a setup packet
 * and Submit sends it; NextRet parses the 48-byte reply header and reads IN data only for seqnums
 * that Submit recorded as IN. Replies that arrive before the one Control waits for are kept in
 * `stash` for later NextRet calls.
 */
#pragma once
// A USB/IP client for the tests: one end of a socket pair whose other end the emulator
// serves, on a virtual clock that only moves when the test says so.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <set>
#include <sstream>

#include "sim/ft232r/ft232r_chip.h"
#include "sim/ft232r/ft232r_descriptors.h"
#include "sim/ft232r/ft232r_device.h"
#include "sim/ft232r/timing_log.h"
#include "sim/ft232r/usbip_protocol.h"
#include "sim/ft232r/usbip_server.h"
#include "sim/model/sim_board.h"

namespace bw::sim::ft232r {

// One parsed reply. Command, seqnum and status come from fixed header offsets, length only for
// RET_SUBMIT, and data only when the seqnum was submitted as IN.
struct Ret {
    std::uint32_t command = 0, seqnum = 0;
    std::int32_t status = 0;
    std::uint32_t length = 0;
    Bytes data;
};

class EmulatorTest : public ::testing::Test {
  protected:
    // The initializers rely on declaration order: timing comes before log, board before chip, and
    // now before server, so each is built before the member that takes it. The server's clock
    // lambda captures this and reads now on every call.
    explicit EmulatorTest(BoardConfig config = {}, ChipOptions options = {},
                          const std::string& serial = kDefaultSerial)
        : board(config),
          log(&timing),
          chip(board, config.faults, log, options),
          device(chip, serial),
          server(device, ExportInfo("1-1"), [this] { return now; }) {
        // Every test starts with one client connection already added to the server.
        client = Connect();
    }
    ~EmulatorTest() override {
        if (client >= 0) close(client);
    }

    // The server gets fds[1] and the caller keeps fds[0]; each call adds one more connection, so a
    // test can open a second client next to `client`.
    int Connect() {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        server.AddConnection(fds[1]);
        return fds[0];
    }
    // A negative fd means the fixture's own client. The single Step(0) after sending lets the
    // server read and handle the bytes before the test looks for an answer.
    void Send(const Bytes& b, int fd = -1) {
        ASSERT_EQ(send(fd < 0 ? client : fd, b.data(), b.size(), 0),
                  static_cast<ssize_t>(b.size()));
        server.Step(0);
    }
    // Exactly n bytes the server has sent; fewer if it sent fewer.
    Bytes Receive(std::size_t n, int fd = -1) {
        Bytes out;
        // Gives up after four rounds in a row that read nothing, stepping the server after each
        // empty read; a successful read sets round to -1 so the count starts again at 0. For
        // example, asking for 48 bytes when 20 are queued takes the 20, then runs four empty
        // rounds with steps, and returns the 20. MSG_DONTWAIT keeps recv from blocking, and the
        // min keeps it from reading past n.
        for (int round = 0; round < 4 && out.size() < n; ++round) {
            std::uint8_t buf[4096];
            ssize_t got =
                recv(fd < 0 ? client : fd, buf, std::min(sizeof buf, n - out.size()), MSG_DONTWAIT);
            if (got > 0) {
                out.insert(out.end(), buf, buf + got);
                round = -1;
                continue;
            }
            server.Step(0);
        }
        return out;
    }
    // recv returns 0 only when the peer has shut its end; an open but empty socket returns -1
    // under MSG_DONTWAIT, so this is false while the connection lives. A byte read here is lost to
    // later Receive calls.
    bool Closed(int fd = -1) {
        server.Step(0);
        std::uint8_t b;
        return recv(fd < 0 ? client : fd, &b, 1, MSG_DONTWAIT) == 0;
    }
    // Steps the server at each due time the device reports up to t, then sets now to t and steps
    // once more. The loop stops when the next due time lies past t, or when it is not after now
    // and the server was already stepped at now; this keeps a device that reports a current or
    // past time from looping forever. Example: now 0, the device reporting 5 and then 12, t 10.
    // The server steps at 5, stops at 12, then now becomes 10 and the server steps once more.
    void AdvanceTo(double t) {
        // The server is stepped at every instant the device asks for, as its loop would be.
        for (;;) {
            double next = device.NextDue(now);
            if (next > t || (next <= now && stepped_at == now)) break;
            now = std::max(now, next);
            server.Step(0);
            stepped_at = now;
        }
        now = t;
        server.Step(0);
    }

    // Expects the 8-byte reply header plus the 0x138-byte device record, with a zero status in the
    // header's second word.
    void Import() {
        Send(usbip::ImportRequest("1-1"));
        Bytes r = Receive(8 + 0x138);
        ASSERT_EQ(r.size(), 8u + 0x138);
        ASSERT_EQ(usbip::Get32(r.data() + 4), 0u);
    }
    // Next URB answer: RET_SUBMIT or RET_UNLINK, with the IN data; none if nothing came.
    std::optional<Ret> NextRet() {
        if (!stash.empty()) {
            Ret r = stash.front();
            stash.pop_front();
            return r;
        }
        // The fixed 48-byte header: command at 0, seqnum at 4, status at 20, and for RET_SUBMIT
        // the actual length at 24.
        Bytes h = Receive(48);
        if (h.size() < 48) return std::nullopt;
        Ret r;
        r.command = usbip::Get32(h.data());
        r.seqnum = usbip::Get32(h.data() + 4);
        r.status = static_cast<std::int32_t>(usbip::Get32(h.data() + 20));
        if (r.command == usbip::kRetSubmit) {
            r.length = usbip::Get32(h.data() + 24);
            // Data follows the header only for IN transfers, so reading it after an OUT answer
            // would swallow the next header; in_seqnums tells the two apart.
            if (in_seqnums.count(r.seqnum)) r.data = Receive(r.length);
        }
        return r;
    }
    void Submit(std::uint32_t seq, std::uint32_t ep, std::uint32_t dir, std::uint32_t length,
                const Bytes& setup = Bytes(8, 0), const Bytes& data = {}) {
        usbip::Submit s;
        s.seqnum = seq;
        // The same devid the unlink tests put into their requests.
        s.devid = 0x10002;
        s.ep = ep;
        s.direction = dir;
        s.length = length;
        std::copy(setup.begin(), setup.end(), s.setup);
        s.data = data;
        // Recorded so that NextRet reads data after this seqnum's RET_SUBMIT.
        if (dir == usbip::kDirIn) in_seqnums.insert(seq);
        Send(usbip::SubmitBytes(s));
    }
    // A control transfer; returns its answer.
    Ret Control(std::uint8_t type, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                std::uint16_t length) {
        // The 8-byte setup packet: request type, request, then value, index and length, each
        // little-endian.
        Bytes setup = {type,
                       request,
                       static_cast<std::uint8_t>(value),
                       static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(index),
                       static_cast<std::uint8_t>(index >> 8),
                       static_cast<std::uint8_t>(length),
                       static_cast<std::uint8_t>(length >> 8)};
        // Numbers start at 1 and rise with each control transfer; seqnums that tests pass to
        // Submit themselves don't move this counter.
        std::uint32_t seq = ++seqnum;
        // Bit 7 of the request type sets the direction, so 0xC0 is IN and 0x40 is OUT.
        Submit(seq, 0, (type & 0x80) ? usbip::kDirIn : usbip::kDirOut, length, setup);
        // Answers to earlier transfers that come first are kept for NextRet.
        std::deque<Ret> earlier;
        std::optional<Ret> r;
        while ((r = NextRet()) && r->seqnum != seq) earlier.push_back(*r);
        // Replies read past are put back at the front in arrival order, so later NextRet calls
        // return them as if they had not been read.
        stash.insert(stash.begin(), earlier.begin(), earlier.end());
        EXPECT_TRUE(r) << "no answer to control transfer " << seq;
        // With no answer the check fails and an all-zero Ret comes back, so the calling test can
        // carry on.
        return r.value_or(Ret{});
    }
    Ret Vendor(std::uint8_t request, std::uint16_t value, std::uint16_t index = 0) {
        return Control(0x40, request, value, index, 0);
    }
    // A 2-byte IN vendor request.
    Bytes ModemStatus() { return Control(0xC0, kReqGetModemStatus, 0, 0, 2).data; }

    // The timing log's events of one kind.
    std::vector<nlohmann::json> Timing(const std::string& ev) const {
        // Each line of the timing stream is parsed as one JSON object; a line that is not JSON
        // makes parse throw.
        std::vector<nlohmann::json> out;
        std::istringstream in(timing.str());
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            if (j["ev"] == ev) out.push_back(j);
        }
        return out;
    }

    double now = 0;
    // Starts at -1 so the first AdvanceTo never takes time 0 for an instant that has already been
    // stepped.
    double stepped_at = -1;
    std::ostringstream timing;
    Board board;
    TimingLog log;
    Chip chip;
    Device device;
    usbip::Server server;
    int client = -1;
    std::uint32_t seqnum = 0;
    std::set<std::uint32_t> in_seqnums;
    // Replies that Control read before its own answer, handed out first by NextRet.
    std::deque<Ret> stash;
};

}  // namespace bw::sim::ft232r
