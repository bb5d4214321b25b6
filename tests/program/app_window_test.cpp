// Start-up and the main window: size, caption, the first tick, the close request.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim_fixture.h"
#include "window/main_form.h"
#include "window/program_state.h"

namespace bw::testing {
namespace {

// Screen density and the window width and height expected at it.
struct SizeCase {
    int ppi, width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.ppi << " ppi";
}

class WindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSize, FollowsTheScreenDensity) {
    const SizeCase c = GetParam();
    const sim::RunResult r = Simulate({{"ppi", c.ppi}, {"until", 500}});
    const auto windows = EventsOf(r, "window");
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows[0].at("width"), c.width);
    EXPECT_EQ(windows[0].at("height"), c.height);
}

// 584 × ppi / 96 and 170 × ppi / 96 with the fraction dropped: at 72, 170 × 0.75 = 127.5 gives
// 127, and at 120, 212.5 gives 212.
INSTANTIATE_TEST_SUITE_P(Densities, WindowSize,
                         ::testing::Values(SizeCase{72, 438, 127}, SizeCase{96, 584, 170},
                                           SizeCase{120, 730, 212}, SizeCase{144, 876, 255},
                                           SizeCase{192, 1168, 340}));

struct CaptionCase {
    json version;
    const char* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.version.dump();
}

class Caption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Caption, ShowsTheFileVersionsFirstTwoNumbers) {
    const sim::RunResult r = Simulate({{"version", GetParam().version}, {"until", 500}});
    const auto windows = EventsOf(r, "window");
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows[0].at("caption"), GetParam().caption);
}

// The caption takes the first two numbers. A null version leaves nothing after "v", and an
// unreadable one reads as 0.0.
INSTANTIATE_TEST_SUITE_P(Versions, Caption,
                         ::testing::Values(CaptionCase{"7.3.0.0", "Brennwerk v7.3"},
                                           CaptionCase{"1.12.0.0", "Brennwerk v1.12"},
                                           CaptionCase{"0.0.0.0", "Brennwerk v0.0"},
                                           CaptionCase{"65535.65535.9.9", "Brennwerk v65535.65535"},
                                           CaptionCase{nullptr, "Brennwerk v"},
                                           CaptionCase{"unreadable", "Brennwerk v0.0"}));

// With no devices, the window is reported hidden at t = 0 and visible at t = 1000. After its
// construction no event may come before 1000, and only one dialog text appears in the five
// seconds.
TEST(StartUp, TheWindowIsHiddenUntilTheFirstTickOneSecondLater) {
    const sim::RunResult r = Simulate({{"until", 5000}, {"device_names", json::array()}});
    const auto windows = EventsOf(r, "window");
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].at("t"), 0);
    EXPECT_FALSE(windows[0].at("visible").get<bool>());
    EXPECT_EQ(windows[1].at("t"), 1000);
    EXPECT_TRUE(windows[1].at("visible").get<bool>());
    // Once the window is constructed nothing happens before the tick, and the timer never
    // ticks again.
    bool constructed = false;
    for (const json& e : r.events) {
        if (constructed) {
            EXPECT_GE(e.at("t").get<double>(), 1000) << e.dump();
        }
        constructed = constructed || e.at("ev") == "window";
    }
    EXPECT_EQ(DialogTexts(r).size(), 1u);
}

// A folder path of exactly `length` characters, of names no longer than Windows allows.
std::string FolderOfLength(std::size_t length) {
    // 12 characters to start, plus an 11-character "\Serie-NNNN" for as long as it fits, then 'x'
    // padding. For 259: 12 + 22 × 11 = 254, so 5 x's.
    std::string folder = "C:\\Fertigung";
    for (int n = 1; folder.size() + 11 <= length; ++n) {
        // Adding 10000 and dropping the first digit gives four digits with leading zeros: n = 1
        // gives "0001".
        const std::string number = std::to_string(10000 + n % 10000).substr(1);  // four digits
        folder += "\\Serie-" + number;
    }
    return folder + std::string(length - folder.size(), 'x');
}

// The working folder as the system reports it, whole, however long; nothing readable: none.
TEST(StartUp, ProgramDirectoryIsTheWorkingDirectory) {
    const struct {
        json cwd;
        std::string folder;
    } cases[] = {
        {"D:\\Werk\\Platinen", "D:\\Werk\\Platinen"},
        {"C:\\", "C:\\"},
        {nullptr, ""},
        {FolderOfLength(259), FolderOfLength(259)},
        {FolderOfLength(260), FolderOfLength(260)},
        {FolderOfLength(300), FolderOfLength(300)},
        {FolderOfLength(4000), FolderOfLength(4000)},
    };
    for (const auto& c : cases) {
        Simulate({{"cwd", c.cwd}, {"until", 500}});
        EXPECT_EQ(MainForm->ProgramDirectory, c.folder) << c.folder.size() << " characters";
    }
}

// A folder longer than the classic 259 characters holds the Firmware.mot that is programmed:
// the program does not look for one in the root of the drive, nor refuse the longer path.
TEST(StartUp, TheFirmwareOfALongWorkingFolderIsTheOneProgrammed) {
    const sim::RunResult usual = Simulate(json::object());
    for (const std::size_t length : {280, 296, 1000}) {
        // Each long folder must end with exit code 0, the same dialogs and the same flash contents
        // as a run in the default folder.
        const sim::RunResult r = Simulate({{"cwd", FolderOfLength(length)}});
        EXPECT_EQ(r.exit_code, std::optional<int>(0)) << length;
        EXPECT_EQ(DialogTexts(r), DialogTexts(usual)) << length;
        EXPECT_TRUE(r.flash == usual.flash) << length << ": the board holds another firmware";
    }
}

TEST(StartUp, CloseWhileIdleClosesThePortAndEndsWithZero) {
    // The operator picks COM5 at 2 s and closes the window at 3 s. The port must be closed at the
    // end, with one exit event, code 0.
    const sim::RunResult r = Simulate(
        {{"until", 8000},
         {"registry", json::object()},
         {"operator",
          {{{"at", 2000}, {"do", "pick"}, {"entry", "COM5"}}, {{"at", 3000}, {"do", "close"}}}}});
    EXPECT_FALSE(PortOpenAtEnd(r));
    const auto exits = EventsOf(r, "exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].at("code"), 0);
    EXPECT_EQ(r.end_state, "ended");
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Feedback, BothPanelsStartInTheOffColour) {
    const sim::RunResult r = Simulate({{"until", 500}});
    for (const char* panel : {"ResetPanel", "ModePanel"}) {
        // The last colour reported for each panel within the first 500 ms.
        const auto last = LastWhere(r, "panel", "name", panel);
        ASSERT_TRUE(last) << panel;
        EXPECT_EQ(last->at("color"), "clGreen") << panel;
    }
}

}  // namespace
}  // namespace bw::testing
