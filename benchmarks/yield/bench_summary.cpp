// brennwerk --summary on a year of a busy line: a million records (about 450 MB) made up into a
// temporary file, read, counted, and both reports made from them. Reports the time, the records
// per second, and the process's peak memory, which stays that of the groups, not of the lines.
//   bench_yield [--records=N] [benchmark flags]

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "yield/html_report.h"
#include "yield/record_file_reading.h"
#include "yield/text_report.h"

namespace {

namespace fs = std::filesystem;

// Set from --records= before the file is made. Summary also uses it to check that every record was
// counted.
long g_records = 1000000;

// Records as the program writes them: 16 converters on four PCs, two shifts on 250 days, three
// firmware files, about 3 % failures.
std::string MakeRecords(long count) {
    // The process id in the name keeps two benchmark runs from sharing one file.
    const fs::path path =
        fs::temp_directory_path() / ("bw-bench-yield-" + std::to_string(::getpid()) + ".jsonl");
    std::ofstream out(path, std::ios::binary);
    // A fixed seed gives the same file on every run.
    std::mt19937 random(42);
    const char* const kCodes[] = {"baud_timeout", "line_error", "port_error", "id_rejected"};
    // Spreads the records over 250 days. For 1,000,000 records that is 4001 per day, and the last
    // record falls on day 249.
    const long per_day = count / 250 + 1;
    char line[1024];
    for (long i = 0; i < count; ++i) {
        const long day = i / per_day;
        // Spreads a day's records over 16 hours from 06:00. With 4001 a day the last one is at 6 h
        // + 4000 × 57600 / 4001 s = 21:59:45.
        const long second = 6 * 3600 + (i % per_day) * (16 * 3600) / per_day;
        // One of 16 converters: the host is position / 4 (four PCs) and the port is position % 4.
        const int position = static_cast<int>(random() % 16);
        const bool failed = random() % 100 < 3;
        // Failed runs last 2 to 62 s and good ones 45 to 48 s.
        const int duration = failed ? 2000 + static_cast<int>(random() % 60000)
                                    : 45000 + static_cast<int>(random() % 3000);
        // 21 days to a month, so 250 days fill months 1 to 12. Day / 84 picks one of three
        // firmware folders, 0 to 2, and also fills the zero-padded hash field.
        std::snprintf(
            line, sizeof line,
            "{\"started\":\"2026-%02ld-%02ldT%02ld:%02ld:%02ld.%03dZ\",\"ended\":\"2026-01-01T00:"
            "00:00.000Z\",\"duration_ms\":%d,\"program\":\"7.3\",\"host\":\"bench-%d\","
            "\"converter\":{\"serial\":\"A60%02disP\",\"location\":\"1-1.%d\",\"port\":\"ttyUSB%"
            "d\"},"
            "\"firmware\":{\"path\":\"/srv/firmware/lcd-2.%ld/Firmware.mot\",\"bytes\":85210,"
            "\"sha256\":\"%064ld\"},\"mode\":\"fast\",\"result\":\"%s\",\"message\":\"%s\","
            "\"pages\":136,\"code\":\"%s\",\"label\":null}\n",
            1 + day / 21, 1 + day % 21, second / 3600, second / 60 % 60, second % 60,
            static_cast<int>(random() % 1000), duration, position / 4, position, position % 4,
            position % 4, day / 84, day / 84, failed ? "failed" : "ok",
            failed ? "Zeitüberschreitung beim Baudrate ermitteln!"
                   : "Programmierung erfolgreich beendet!",
            failed ? kCodes[random() % 4] : "ok");
        out << line;
    }
    return path.string();
}

// On Linux ru_maxrss is the process's high-water mark in KiB. It includes the memory used while
// the file was made.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each iteration starts from an empty summary and reading facts. Damaged lines are counted through
// the callback, and both reports are built from the same summary.
void Summary(benchmark::State& state, const std::string& path) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        bw::YieldSummary summary;
        bw::ReadingFacts reading{{path}, 0};
        bw::ReadRecordFile(path, summary, [&](const bw::DamagedLine&) { ++reading.damaged_lines; });
        const std::string text = bw::TextReport(summary, reading);
        const std::string page = bw::HtmlReport(summary, reading);
        bytes = text.size() + page.size();
        benchmark::DoNotOptimize(bytes);
        // The total number of runs must equal the number of records written; any other count marks
        // the benchmark as failed.
        if (summary.Total().runs != static_cast<std::uint64_t>(g_records))
            state.SkipWithError("records lost");
    }
    // Items are records, so the report shows records per second; bytes are the file's size.
    state.SetItemsProcessed(state.iterations() * g_records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    // This is the process-wide peak after every iteration, not the peak of one iteration alone.
    state.counters["peak_KiB"] = static_cast<double>(PeakKiB());
    state.counters["reports_bytes"] = static_cast<double>(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--records=", 10) == 0) g_records = std::atol(argv[i] + 10);
    benchmark::Initialize(&argc, argv);
    const std::string path = MakeRecords(g_records);
    std::printf("%ld records, %.0f MB, peak memory before reading: %ld KiB\n", g_records,
                static_cast<double>(fs::file_size(path)) / 1e6, PeakKiB());
    // Three fixed iterations timed by the wall clock, as each one reads the whole file.
    benchmark::RegisterBenchmark("summary_of_records_file", Summary, path)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    // The temporary file is removed once the benchmarks have run, before the library shuts down.
    fs::remove(path);
    benchmark::Shutdown();
}
