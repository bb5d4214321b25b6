// The file stage of the programming run on the fake platform: the path it opens, the images
// and anchoring it leaves, and how each failure is reported before the process ends.

#include "firmware/firmware_stage.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "firmware/run_buffers.h"
#include "platform/exceptions.h"
#include "srec_text.h"
#include "support/fake_platform.h"
#include "window/program_state.h"

namespace bw::test {
namespace {

// Files in memory that count how many are open, so that a test can see when one is closed.
class CountingFiles : public Files {
  public:
    OpenedFile Open(const std::string& path) override {
        opened.push_back(path);
        if (auto it = refused.find(path); it != refused.end()) return {nullptr, it->second};
        auto it = files.find(path);
        if (it == files.end()) return {nullptr, FileRefusal::kCannotOpen};
        return {std::make_unique<Source>(it->second, open), FileRefusal::kNone};
    }
    std::unique_ptr<ByteSource> OpenRead(const std::string& path) override {
        return Open(path).source;
    }
    char PathSeparator() const override { return separator; }

    std::map<std::string, std::string> files;
    std::map<std::string, FileRefusal> refused;  // files the service will not open
    std::vector<std::string> opened;
    char separator = '\\';
    int open = 0;

  private:
    class Source : public ByteSource {
      public:
        Source(const std::string& text, int& open) : text_(text), open_(open) { ++open_; }
        ~Source() override { --open_; }
        int Next() override {
            return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1;
        }

      private:
        std::string text_;
        std::size_t pos_ = 0;
        int& open_;
    };
};

class FirmwareStage : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRunBuffers();
        ProgramDirectory = "C:\\Flash";
        Platform wiring = platform_.Wiring();
        wiring.files = &files_;
        InstallPlatform(wiring);
        platform_.dialogs.while_open = [this](const fake::RecordingDialogs::Shown&) {
            open_during_dialog_ = files_.open;
        };
    }
    void TearDown() override { ResetRunBuffers(); }

    void PutFirmware(const std::string& text) { files_.files["C:\\Flash\\Firmware.mot"] = text; }

    // Runs the stage expecting it to end the process; returns the error dialog's text.
    std::string FailingStage() {
        try {
            LoadFirmwareFile();
        } catch (const ProcessHalt& halt) {
            EXPECT_EQ(halt.code, 0);
            EXPECT_EQ(platform_.sound.beeps, 1);
            EXPECT_EQ(files_.open, 0) << "the file stays open";
            if (platform_.dialogs.shown.size() != 1) return "(no single dialog)";
            EXPECT_EQ(platform_.dialogs.shown[0].caption, "Fehler");
            return platform_.dialogs.shown[0].text;
        }
        ADD_FAILURE() << "the stage returned";
        return {};
    }

    fake::FakePlatform platform_;
    CountingFiles files_;
    int open_during_dialog_ = -1;
};

const std::string kValid =
    S2(0x8000, "AB") + "\r\n" + S2(0x2400, "CD") + "\r\n" + std::string(kEndRecord) + "\r\n";

TEST_F(FirmwareStage, LoadsTheImagesAndReleasesThePath) {
    PutFirmware(kValid);
    LoadFirmwareFile();
    EXPECT_EQ(files_.opened, std::vector<std::string>{"C:\\Flash\\Firmware.mot"});
    EXPECT_EQ(files_.open, 0);
    EXPECT_EQ(FirmwarePath, nullptr);
    ASSERT_NE(CommandBuffer, nullptr);
    ASSERT_NE(CodeImage, nullptr);
    ASSERT_NE(DataImage, nullptr);
    EXPECT_EQ(CodeBaseAddress, 0x8000);
    EXPECT_TRUE(DataFlashPresent);
    EXPECT_EQ(DataBaseAddress, 0x2400);
    EXPECT_EQ(CodeImage[0], 0xAB);
    EXPECT_EQ(CodeImage[1], 0xFF);
    EXPECT_EQ(CodeImage[kCodeImageUsed - 1], 0xFF);
    EXPECT_EQ(DataImage[0], 0xCD);
    EXPECT_EQ(DataImage[kDataImageUsed - 1], 0xFF);
    EXPECT_TRUE(platform_.dialogs.shown.empty());
}

TEST_F(FirmwareStage, WithoutDataFlashLeavesItsBaseUntaken) {
    PutFirmware(S2(0x8000, "AB") + "\n" + std::string(kEndRecord));
    LoadFirmwareFile();
    EXPECT_FALSE(DataFlashPresent);
    EXPECT_EQ(DataBaseAddress, 0);
}

TEST_F(FirmwareStage, JoinsDirectoryAndNameWithTheSystemsSeparator) {
    files_.separator = '/';
    ProgramDirectory = "/home/flash";
    files_.files["/home/flash/Firmware.mot"] = kValid;
    LoadFirmwareFile();
    EXPECT_EQ(files_.opened, std::vector<std::string>{"/home/flash/Firmware.mot"});
}

struct FailureCase {
    const char* name;
    std::string text;
    const char* message;
};

class FirmwareStageFailure : public FirmwareStage,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FirmwareStageFailure, ReportsClosesAndEnds) {
    PutFirmware(GetParam().text);
    EXPECT_EQ(FailingStage(), GetParam().message);
    EXPECT_EQ(open_during_dialog_, 1) << "the file is closed only after the dialog";
}

INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareStageFailure,
    ::testing::Values(FailureCase{"Empty", "", "Unerwartetes Dateiende!"},
                      FailureCase{"CtrlZBeforeEnd",
                                  S2(0x8000, "AB") + "\r\n\x1A" + std::string(kEndRecord),
                                  "Unerwartetes Dateiende!"},
                      FailureCase{"Checksum", "S205008000ABCE\n" + std::string(kEndRecord),
                                  "Checksummen-Fehler!"},
                      FailureCase{"NoCodeFlash", S2(0x2400, "CD") + "\n" + std::string(kEndRecord),
                                  "Fehlerhafte Firmware-Datei!"},
                      FailureCase{"CodeBelow8000",
                                  S2(0x7000, "CD") + "\n" + std::string(kEndRecord),
                                  "Fehlerhafte Firmware-Datei!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareStage, MissingFileCannotBeOpened) {
    EXPECT_EQ(FailingStage(), "Datei \"Firmware.mot\" kann nicht geöffnet werden!");
}

// What the file service says of a file it will not open picks the message: a file that is
// not a regular one cannot be opened; one far larger than any firmware is a faulty file.
TEST_F(FirmwareStage, RefusedFilesGetTheirServicesReason) {
    const struct {
        FileRefusal refusal;
        const char* message;
    } cases[] = {
        {FileRefusal::kCannotOpen, "Datei \"Firmware.mot\" kann nicht geöffnet werden!"},
        {FileRefusal::kTooLarge, "Fehlerhafte Firmware-Datei!"},
    };
    for (const auto& c : cases) {
        ResetRunBuffers();
        platform_.dialogs.shown.clear();
        platform_.sound.beeps = 0;
        files_.refused["C:\\Flash\\Firmware.mot"] = c.refusal;
        EXPECT_EQ(FailingStage(), c.message);
        EXPECT_EQ(open_during_dialog_, 0) << "nothing was opened";
    }
}

TEST_F(FirmwareStage, PathTooLongForItsBufferCannotBeOpened) {
    ProgramDirectory = "C:\\" + std::string(290, 'd');
    files_.files[ProgramDirectory + "\\Firmware.mot"] = kValid;
    EXPECT_EQ(FailingStage(), "Datei \"Firmware.mot\" kann nicht geöffnet werden!");
    EXPECT_TRUE(files_.opened.empty());
}

TEST_F(FirmwareStage, LongestWorkingDirectoryFits) {
    ProgramDirectory = "C:\\" + std::string(256, 'd');
    files_.files[ProgramDirectory + "\\Firmware.mot"] = kValid;
    LoadFirmwareFile();
    EXPECT_EQ(CodeBaseAddress, 0x8000);
}

}  // namespace
}  // namespace bw::test
