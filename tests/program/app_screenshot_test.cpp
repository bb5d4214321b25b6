// Renders the window in the middle of a programming run (offscreen) and saves it as a PNG.
// It writes into the build folder (or where BRENNWERK_SCREENSHOT says); the README's pictures
// come from a real screen instead (scripts/screenshot).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/observer.h"
#include "platform/qt/qt_backend.h"
#include "sim_fixture.h"
#include "window/main_form.h"

namespace bw::testing {
namespace {

// Takes one picture once the code-flash progress has reached a third.
class Photographer : public EventObserver {
  public:
    explicit Photographer(std::string path) : path_(std::move(path)) {}
    void OnLabel(const std::string&, const std::string& text) override {
        in_code_phase_ = text == "Code-Flash programmieren";
    }
    void OnProgress(const std::string&, int position) override {
        if (saved_ || !in_code_phase_ || position < 33) return;
        saved_ = SaveWindowScreenshot(*MainForm, path_);
    }
    bool saved() const { return saved_; }

  private:
    std::string path_;
    bool in_code_phase_ = false;
    bool saved_ = false;
};

TEST(Screenshot, TheWindowRendersDuringARun) {
    const char* wanted = std::getenv("BRENNWERK_SCREENSHOT");
    const std::string path = wanted ? wanted : BW_BINARY_DIR "/window.png";
    std::filesystem::remove(path);
    Photographer photographer(path);
    Observers::Add(&photographer);
    const sim::RunResult r = Simulate({{"until", 60000}});
    Observers::Remove(&photographer);
    ASSERT_TRUE(photographer.saved());
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    EXPECT_EQ(r.end_state, "running");
}

}  // namespace
}  // namespace bw::testing
