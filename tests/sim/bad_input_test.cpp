// Bad input of the kinds an operator's machine or a scenario can hold, each with its neighbours:
// screen densities from 1 to 100000 pixels per inch, and a "Firmware.mot" that is a FIFO, a
// device, a directory, a link, or a file at and just over the size bound. One table runs on the
// simulated platform (brennwerk-sim's runner) and on the real one (the Linux file service and
// the Qt window, offscreen). Every case ends with its message or a normal run; none is timed:
// one that hangs or reads without end runs into ctest's timeout.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/program_window.h"
#include "firmware/flash_pages.h"
#include "platform/exceptions.h"
#include "platform/linux/linux_services.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_peers.h"
#include "platform/window_bounds.h"
#include "run/file_stage.h"
#include "sim/simulation.h"
#include "support/fake_platform.h"
#include "support/path_kinds.h"
#include "window/main_form.h"
#include "window/program_state.h"
#include "window/window_run_view.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kCannotOpen = "Datei \"Firmware.mot\" kann nicht geöffnet werden!";
const char* const kFaulty = "Fehlerhafte Firmware-Datei!";
const char* const kSuccess = "Programmierung erfolgreich beendet!";

using test::PathKind;

constexpr auto kBound = static_cast<std::size_t>(kMaxReadFileSize);

struct BadInput {
    const char* name;
    int ppi;
    PathKind firmware;    // "Firmware.mot" of this kind; its content (or its link's) the sample
    const char* message;  // the error dialog; nullptr: a normal run
    // brennwerk-sim refuses the scenario itself (exit 2, naming "firmware"): a path to nothing
    // is a mistake in the scenario, not a file of the simulated PC.
    bool scenario_refused = false;
    std::size_t padded_to = 0;  // else: the sample after blank lines, this many bytes in all
};

std::ostream& operator<<(std::ostream& os, const BadInput& c) {
    return os << c.name;
}

const BadInput kCases[] = {
    {"ppi_1", 1, PathKind::kFile, nullptr},
    {"ppi_96", 96, PathKind::kFile, nullptr},
    {"ppi_600", 600, PathKind::kFile, nullptr},
    {"ppi_2000", 2000, PathKind::kFile, nullptr},
    {"ppi_100000", 100000, PathKind::kFile, nullptr},
    {"fifo", 96, PathKind::kFifo, kCannotOpen},
    {"dev_zero", 96, PathKind::kDevZero, kCannotOpen},
    {"dev_null", 96, PathKind::kDevNull, kCannotOpen},
    {"directory", 96, PathKind::kDirectory, kCannotOpen},
    {"link_to_a_file", 96, PathKind::kLinkToFile, nullptr},
    {"at_the_bound", 96, PathKind::kFile, nullptr, false, kBound},
    {"one_byte_over", 96, PathKind::kFile, kFaulty, false, kBound + 1},
    {"missing", 96, PathKind::kMissing, kCannotOpen, true},
};

std::string SampleText() {
    std::ifstream in(BW_SOURCE_DIR "/examples/Firmware.mot", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own per case, holding "Firmware.mot" of the case's kind.
class FirmwareFolder : public test::TempFolder {
  public:
    explicit FirmwareFolder(const BadInput& c) : TempFolder(std::string("bw-bad-input-") + c.name) {
        const std::string sample = SampleText();
        const std::string text =
            c.padded_to ? std::string(c.padded_to - sample.size(), '\n') + sample : sample;
        test::MakePath(c.firmware, *this, File(), text);
    }
    fs::path File() const { return Dir() / "Firmware.mot"; }
};

// The main window's outer size at `ppi`, as the program computes it.
PixelSize ComputedSize(int ppi) {
    const float f = static_cast<float>(ppi) * (1.0f / 96.0f);
    return PixelSize{static_cast<int>(584 * f), static_cast<int>(170 * f)};
}

// ---- The simulated platform -----------------------------------------------------------------

std::vector<std::string> DialogTexts(const sim::RunResult& r) {
    std::vector<std::string> out;
    for (const json& e : r.events)
        if (e.at("ev") == "dialog") out.push_back(e.at("text").get<std::string>());
    return out;
}

class SimulatedBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(SimulatedBadInput, EndsWithItsMessageOrANormalRun) {
    const BadInput& c = GetParam();
    FirmwareFolder folder(c);
    const json scenario = {{"ppi", c.ppi}, {"firmware", folder.File().string()}};
    if (c.scenario_refused) {
        try {
            sim::RunScenario(scenario, folder.Dir().string());
            ADD_FAILURE() << "the scenario ran";
        } catch (const sim::ScenarioError& e) {
            EXPECT_EQ(e.field, "firmware");
        }
        return;
    }
    const sim::RunResult r = sim::RunScenario(scenario, folder.Dir().string());

    EXPECT_EQ(r.end_state, "ended");
    EXPECT_EQ(r.exit_code, c.message ? 1 : 0);
    EXPECT_EQ(DialogTexts(r), std::vector<std::string>{c.message ? c.message : kSuccess});
    const PixelSize computed = ComputedSize(c.ppi);
    for (const json& e : r.events) {
        if (e.at("ev") == "window") {
            EXPECT_EQ(e.at("width"), computed.width);
            EXPECT_EQ(e.at("height"), computed.height);
        }
        // A refused file ends the run before the board is touched.
        if (c.message) {
            EXPECT_NE(e.at("ev"), "tx");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SimulatedBadInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The real platform ----------------------------------------------------------------------

// The fake platform's services, but the real Linux file service and real Qt windows.
struct RealFilesAndWindows : fake::FakePlatform {
    std::unique_ptr<Files> linux_files = MakeLinuxFiles();
    std::unique_ptr<WindowSystem> qt_windows = MakeQtWindowSystem();
    RealFilesAndWindows() {
        Platform p = Wiring();
        p.files = linux_files.get();
        p.windows = qt_windows.get();
        InstallPlatform(p);
    }
};

class RealBadInput : public ::testing::TestWithParam<BadInput> {
  protected:
    void SetUp() override { MainForm = nullptr; }
    void TearDown() override { MainForm = nullptr; }
};

// The main window at the case's density, shown and painted; then the file stage on the case's
// "Firmware.mot".
TEST_P(RealBadInput, EndsWithItsMessageOrANormalRun) {
    const BadInput& c = GetParam();
    FirmwareFolder folder(c);
    RealFilesAndWindows platform;
    platform.screen.ppi = c.ppi;
    MessageLoop app;
    app.CreateForm(MainForm);
    ASSERT_NE(MainForm, nullptr);
    MainForm->Show();
    app.ProcessMessages();
    MainForm->Repaint();

    const PixelSize computed = ComputedSize(c.ppi);
    EXPECT_EQ(MainForm->Width(), computed.width);
    EXPECT_EQ(MainForm->Height(), computed.height);
    auto* peer = dynamic_cast<QtPeer*>(MainForm->Peer());
    ASSERT_TRUE(peer && peer->Widget());
    const QSize area = peer->Widget()->screen()->availableGeometry().size();
    const PixelSize asked = BoundedWindowSize(computed, {area.width(), area.height()});
    // A window asked smaller than its own frame keeps a client area of one pixel.
    const QSize frame = peer->Widget()->frameGeometry().size();
    const QSize margins = frame - peer->Widget()->size();
    EXPECT_EQ(frame, QSize(asked.width, asked.height).expandedTo(margins + QSize(1, 1)));

    WindowRunView view(*MainForm);
    const RunRequest request{.port = *MainForm->serial_port,
                             .port_name = "COM5",
                             .firmware_path = (folder.Dir() / "Firmware.mot").string(),
                             .view = view};
    RunContext run(request);
    if (LoadFirmwareFile(run)) {
        EXPECT_EQ(c.message, nullptr) << "the file was read";
        EXPECT_EQ(run.image.code_base, 0x8000);
        EXPECT_TRUE(platform.dialogs.shown.empty());
    } else {
        EXPECT_EQ(run.outcome.result, RunResult::kFailed);
        ASSERT_EQ(platform.dialogs.shown.size(), 1u);
        EXPECT_EQ(platform.dialogs.shown[0].text, c.message ? c.message : "(none)");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RealBadInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw
