// A record file read line by line in chunks: lines across the chunks' edges, Windows line ends,
// a byte-order mark, a last line without its line break, a line longer than any record (skipped
// and counted, never held), and files that are not opened at all.

#include "yield/record_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "yield/record_file_reading.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class RecordFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bw-yield-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& bytes) {
        const fs::path path = dir_ / "runs.jsonl";
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    struct Read {
        std::vector<std::string> lines;  // "<number>:<text>", "<number>:too long"
        bool opened = false;
    };

    Read ReadAll(const std::string& path) {
        Read out;
        RecordFileReader reader(path);
        out.opened = reader.IsOpen();
        RecordLine line;
        while (reader.Next(line))
            out.lines.push_back(std::to_string(line.number) + ":" +
                                (line.too_long ? "too long" : std::string(line.text)));
        EXPECT_FALSE(reader.Failed());
        return out;
    }

    fs::path dir_;
};

TEST_F(RecordFile, GivesEachLineWithItsNumber) {
    using Lines = std::vector<std::string>;
    const std::pair<std::string, Lines> kCases[] = {
        {"", {}},
        {"a\n", {"1:a"}},
        {"a\nb", {"1:a", "2:b"}},  // the last line without its line break
        {"a\r\nb\r\n", {"1:a", "2:b"}},
        {"\xEF\xBB\xBF"
         "a\n",
         {"1:a"}},
        {"\n\nc\n", {"1:", "2:", "3:c"}},
        {"x\xEF\xBB\xBF\n", {"1:x\xEF\xBB\xBF"}},  // a mark after the start is the line's own
    };
    for (const auto& [bytes, lines] : kCases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(ReadAll(Write(bytes)).lines, lines);
    }
}

// Lines of every length around the chunk's edge (1 MiB) arrive whole; a line longer than any
// record is skipped, wherever it lies, and the next one is read again.
TEST_F(RecordFile, LinesAcrossChunksAndOverlongLines) {
    std::string bytes;
    std::vector<std::string> expected;
    std::size_t number = 0;
    const auto add = [&](const std::string& text, bool too_long) {
        bytes += text + "\n";
        ++number;
        expected.push_back(std::to_string(number) + ":" + (too_long ? "too long" : text));
    };
    for (int i = 0; bytes.size() < 3 * (1 << 20); ++i) {
        add(std::string(100 + (i * 7919) % 5000, static_cast<char>('a' + i % 26)), false);
        if (i % 150 == 0) add(std::string(kMaxRecordLineBytes + 1 + i, 'L'), true);
    }
    add(std::string(kMaxRecordLineBytes, 'M'), false);  // just within the bound
    const std::string last(2 * kMaxRecordLineBytes, 'Z');
    bytes += last;  // too long, and without its line break
    expected.push_back(std::to_string(++number) + ":too long");
    EXPECT_EQ(ReadAll(Write(bytes)).lines, expected);
}

TEST_F(RecordFile, WhatIsNoRegularFileIsNotOpened) {
    EXPECT_FALSE(ReadAll((dir_ / "missing.jsonl").string()).opened);
    EXPECT_FALSE(ReadAll(dir_.string()).opened);
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadAll(fifo.string()).opened);  // opened, it would wait for a writer
    EXPECT_TRUE(ReadAll(Write("")).opened);
}

TEST_F(RecordFile, DamagedLinesAreNamedAndSkippedEmptyOnesPass) {
    const std::string path = Write(
        "{\"result\":\"ok\",\"started\":\"2026-03-02T06:00:00.000Z\"}\n"
        "\n"
        "{\"result\":\"fai\n"
        "   \n"
        "{\"result\":\"failed\",\"started\":\"2026-03-02T07:00:00.000Z\"}\n" +
        std::string(kMaxRecordLineBytes + 1, ' ') + "\n");
    YieldSummary summary;
    std::vector<std::uint64_t> damaged;
    EXPECT_EQ(
        ReadRecordFile(path, summary, [&](const DamagedLine& d) { damaged.push_back(d.number); }),
        RecordFileOutcome::kRead);
    EXPECT_EQ(damaged, (std::vector<std::uint64_t>{3, 6}));
    EXPECT_EQ(summary.Total().runs, 2u);
    EXPECT_EQ(summary.Total().failed, 1u);
    EXPECT_EQ(ReadRecordFile((dir_ / "none").string(), summary, [](const DamagedLine&) {}),
              RecordFileOutcome::kCannotOpen);
}

}  // namespace
}  // namespace bw
