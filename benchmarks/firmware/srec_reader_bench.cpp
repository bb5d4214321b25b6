// Reading a full-size firmware file from memory: 32 KiB of code flash and 2 KiB of data flash
// in records of 32 bytes with CR LF line ends, about 85 KB of text.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "firmware/char_source.h"
#include "firmware/firmware_check.h"
#include "firmware/flash_pages.h"

namespace {

// Data bytes in each record. A line is "S2", a count, six address digits, 64 data digits and a
// checksum, so 76 characters plus CR LF.
constexpr int kRecordBytes = 32;

// The count covers the three address bytes, the data and the checksum byte, so 32 data bytes give
// 36 (hex 24). Only the two low address bytes are summed; the high one is zero for every address
// this file passes, all below 0x10000. The checksum is the one's complement of the sum's low byte.
std::string Record(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    const int count = static_cast<int>(data.size()) + 4;
    int sum = count + static_cast<int>((address >> 8) & 0xFF) + static_cast<int>(address & 0xFF);
    char text[8];
    std::snprintf(text, sizeof text, "S2%02X", count);
    std::string line = text;
    std::snprintf(text, sizeof text, "%06X", address);
    line += text;
    for (std::uint8_t b : data) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum += b;
    }
    std::snprintf(text, sizeof text, "%02X\r\n", ~sum & 0xFF);
    return line + text;
}

std::string FullFirmware() {
    // A fixed seed, so every run reads the same bytes.
    std::mt19937 rng(7300);
    std::string text = "S00F000068656C6C6F202020202000003C\r\n";
    auto flash = [&](std::uint32_t start, std::uint32_t end) {
        for (std::uint32_t a = start; a < end; a += kRecordBytes) {
            std::vector<std::uint8_t> data(kRecordBytes);
            for (auto& b : data) b = static_cast<std::uint8_t>(rng());
            text += Record(a, data);
        }
    };
    // 0x8000 to 0x10000 is 1024 records and 0x2400 to 0x2C00 is 64. That makes 1088 lines of 78
    // bytes, 84864 bytes, before the S0 header and the S8 end record.
    flash(0x8000, 0x10000);
    flash(0x2400, 0x2C00);
    return text + "S804000000FB\r\n";
}

void BM_ReadFullFirmware(benchmark::State& state) {
    const std::string text = FullFirmware();
    std::vector<std::uint8_t> code(bw::kCodeImageUsed), data(bw::kDataImageUsed),
        field(bw::kFieldBufferSize);
    const bw::ImageBuffers buffers{code, data, field};
    for (auto _ : state) {
        // Both images are refilled on each pass so that every iteration starts from the same
        // contents; the field buffer is left as the last read left it.
        std::fill(code.begin(), code.end(), 0xFF);
        std::fill(data.begin(), data.end(), 0xFF);
        bw::MemoryCharSource source(text);
        const bw::FirmwareLayout layout = bw::ReadFirmware(source, buffers);
        // A refused file marks the benchmark as failed instead of timing a read that stopped
        // early.
        if (layout.error != bw::FirmwareError::kNone) state.SkipWithError("file refused");
        benchmark::DoNotOptimize(code.data());
        benchmark::DoNotOptimize(data.data());
    }
    // Throughput is counted in bytes of file text, once per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadFullFirmware)->Unit(benchmark::kMicrosecond);

}  // namespace
