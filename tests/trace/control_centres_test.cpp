// The trace's line with the centres of the operator's controls: what the rig clicks. It comes
// once, when the window is first shown, in the window's client pixels at its density.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/program_window.h"
#include "support/fake_platform.h"
#include "trace/program_trace.h"
#include "window/main_form.h"

namespace bw {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Case {
    int ppi;
    json suchen, combo;  // the centres expected
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.ppi << " ppi";
}

class ControlCentresTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        MainForm = nullptr;
        path = fs::temp_directory_path() / ("bw-centres-" + std::to_string(::getpid()) + ".jsonl");
    }
    void TearDown() override {
        MainForm = nullptr;
        fs::remove(path);
    }
    std::vector<json> ControlLines() const {
        std::vector<json> found;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            const json e = json::parse(line);
            if (e["ev"] == "trace" && e.contains("controls")) found.push_back(e);
        }
        return found;
    }

    fake::FakePlatform platform;
    fs::path path;
};

TEST_P(ControlCentresTest, GivenOnceWhenTheWindowIsShown) {
    platform.screen.ppi = GetParam().ppi;
    auto trace = ProgramTrace::ToFile(*platform.clock, path.string());
    ASSERT_NE(trace, nullptr);
    MessageLoop app;
    app.CreateForm(MainForm);
    EXPECT_TRUE(ControlLines().empty()) << "the window is not shown yet";
    MainForm->Show();
    MainForm->SetVisible(false);
    MainForm->Show();
    const std::vector<json> lines = ControlLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["controls"]["SuchenButton"], GetParam().suchen);
    EXPECT_EQ(lines[0]["controls"]["ComboBox"], GetParam().combo);
}

// At 96 pixels per inch the layout's own figures: the button at 16,56 (137 by 25) and the
// list at 16,24 (137 by 26) in the port group at 376,24.
INSTANTIATE_TEST_SUITE_P(Densities, ControlCentresTest,
                         ::testing::Values(Case{96, {460, 92}, {460, 61}},
                                           Case{144, {690, 138}, {690, 92}}),
                         [](const auto& info) { return std::to_string(info.param.ppi) + "ppi"; });

}  // namespace
}  // namespace bw
