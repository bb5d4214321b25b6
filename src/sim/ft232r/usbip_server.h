#pragma once
// Serves one emulated device over USB/IP on a TCP socket: any number of short connections
// that list the device, and one connection that imports it and then carries its URBs. The
// server never blocks on its own: Step waits for input at most until the device has something
// to do, so one thread runs the sockets and the device's timing.

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eventlog/bytes.h"
#include "sim/ft232r/ft232r_device.h"
#include "sim/ft232r/usbip_protocol.h"

namespace bw::sim::usbip {

class Server {
  public:
    using Clock = std::function<double()>;  // milliseconds

    Server(ft232r::Device& device, DeviceInfo info, Clock clock);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on host:port (port 0: any free port); returns the port. Throws on failure.
    int Listen(const std::string& host, int port);
    // Serves a connected socket as if it had been accepted (the server owns it from now on).
    void AddConnection(int fd);
    // Handles what has arrived, waiting at most `max_wait_ms` for it (0: not at all), and
    // lets the device complete what is due. With `mask`, signals it leaves unblocked can
    // interrupt the wait.
    void Step(double max_wait_ms, const sigset_t* mask = nullptr);
    // The imported connection has ended (closed by the client, or the device unplugged).
    bool Finished() const { return finished_; }
    bool Imported() const { return imported_ != nullptr; }

  private:
    struct Connection {
        int fd = -1;
        bool imported = false;
        bool close_when_sent = false;
        bool dead = false;
        Bytes in;
        Bytes out;
        UrbReader urbs;
    };

    void Accept();
    void Read(Connection& c);
    void HandleOp(Connection& c);
    void HandleUrbs(Connection& c);
    void Flush(Connection& c);
    void Drop(Connection& c);

    ft232r::Device& device_;
    DeviceInfo info_;
    Clock clock_;
    int listen_fd_ = -1;
    std::vector<std::unique_ptr<Connection>> connections_;
    Connection* imported_ = nullptr;
    bool finished_ = false;
};

}  // namespace bw::sim::usbip
