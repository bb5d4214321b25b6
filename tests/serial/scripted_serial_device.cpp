/*
 * Implements the scripted device over a DeviceScript shared with the test. Most calls first throw
 * the scripted failure, log themselves to `calls`, then read or change the script. Writes push
 * `output_done_at` forward on the virtual clock, and waits move that clock to it.
 * ScriptedDevices::Open gives every device the same script, so its log and written bytes carry
 * across openings.
 */
#include "scripted_serial_device.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/platform.h"

namespace bw::test {

namespace {
double Now() {
    return Services().clock->Now();
}
}  // namespace

void ScriptedDevice::ThrowIfFailed() {
    if (s_->failure) throw *s_->failure;
}

void ScriptedDevice::Write(const std::uint8_t* data, std::size_t size) {
    ThrowIfFailed();
    std::string hex;
    char buf[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", data[i]);
        hex += buf;
    }
    s_->calls.push_back("write " + hex);
    s_->written.insert(s_->written.end(), data, data + size);
    // Bytes queue behind any still in flight. At 9600 baud byte_ms is about 1.0417 ms, so 3 bytes
    // written at time 5 with nothing queued finish at 8.125; another byte written at 6 finishes at
    // about 9.17.
    s_->output_done_at = std::max(s_->output_done_at, Now()) + s_->byte_ms * size;
}

bool ScriptedDevice::WaitWritten(double slack_ms) {
    ThrowIfFailed();
    char buf[32];
    std::snprintf(buf, sizeof buf, "wait %g", slack_ms);
    s_->calls.push_back(buf);
    if (!OutputPending()) return true;
    // A stalled line lets the wait run out: the clock jumps to the later of now and the done time,
    // plus the slack, and the wait reports failure.
    if (s_->stalled) {
        Services().clock->AdvanceTo(std::max(Now(), s_->output_done_at) + slack_ms);
        return false;
    }
    Services().clock->AdvanceTo(s_->output_done_at);
    return true;
}

bool ScriptedDevice::OutputPending() {
    ThrowIfFailed();
    // When stalled, output stays pending as long as anything was ever written; otherwise it is
    // pending until the clock reaches the done time.
    return s_->stalled ? !s_->written.empty() : Now() < s_->output_done_at;
}

std::size_t ScriptedDevice::InputCount() {
    ThrowIfFailed();
    return s_->input.size();
}

std::uint8_t ScriptedDevice::ReadByte() {
    ThrowIfFailed();
    std::uint8_t b = s_->input.front();
    s_->input.pop_front();
    return b;
}

void ScriptedDevice::PurgeInput() {
    if (s_->failure) return;
    s_->calls.push_back("purge");
    s_->input.clear();
}

void ScriptedDevice::SetModemLine(ModemLine line, bool on) {
    ThrowIfFailed();
    if (s_->modem_failure) throw *s_->modem_failure;
    s_->calls.push_back(std::string(line == ModemLine::DTR ? "dtr " : "rts ") + (on ? "1" : "0"));
}

std::uint32_t ScriptedDevice::ModemStatus() {
    ThrowIfFailed();
    if (s_->modem_failure) throw *s_->modem_failure;
    return s_->lines;
}

std::uint32_t ScriptedDevice::TakeLineErrors() {
    ThrowIfFailed();
    // Errors are taken once: they are returned and the script's bits are reset to zero.
    return std::exchange(s_->line_errors, 0);
}

void ScriptedDevice::StartWatch(WatchSink sink) {
    ThrowIfFailed();
    if (s_->watch_failure) throw *s_->watch_failure;
    s_->calls.push_back("watch");
    s_->sink = std::move(sink);
    s_->watching = true;
}

void ScriptedDevice::StopWatch() {
    if (s_->watching) s_->calls.push_back("stop watch");
    s_->watching = false;
}

void ScriptedDevice::Close() {
    s_->calls.push_back("close");
    s_->closed = true;
}

std::unique_ptr<SerialDevice> ScriptedDevices::Open(const std::string& path,
                                                    const SerialSettings& settings) {
    if (open_error) throw *open_error;
    opened.push_back(path);
    last_settings = settings;
    // Reopening starts not closed, while the earlier calls and written bytes stay in the script.
    script->closed = false;
    return std::make_unique<ScriptedDevice>(script);
}

}  // namespace bw::test
