// The file stage of the programming run on the fake platform: the path it opens, the images
// and anchoring it leaves, and how each failure is reported before the run ends.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "eventlog/sha256.h"
#include "firmware/flash_pages.h"
#include "platform/alerts.h"
#include "platform/application.h"
#include "platform/exceptions.h"
#include "record/run_record.h"
#include "record/run_recorder.h"
#include "run/file_stage.h"
#include "srec_text.h"
#include "support/fake_platform.h"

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
    // Records appended land in `appended`.
    std::unique_ptr<AppendFile> OpenAppend(const std::string&, WriteRefusal*) override {
        return std::make_unique<Appended>(appended);
    }

    std::map<std::string, std::string> files;
    std::string appended;
    std::map<std::string, FileRefusal> refused;  // files the service will not open
    std::vector<std::string> opened;
    char separator = '\\';
    int open = 0;

  private:
    class Appended : public AppendFile {
      public:
        explicit Appended(std::string& into) : into_(into) {}
        bool Append(const std::string& bytes) override {
            into_ += bytes;
            return true;
        }

      private:
        std::string& into_;
    };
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

// A view that reports as the window does: the beep and the modal message.
class DialogView : public RunView {
  public:
    void Begin() override {}
    void SetStage(const std::string&) override {}
    void ShowStageNow() override {}
    void SetProgress(int) override {}
    void SetLamp(Lamp, bool) override {}
    void ShowLampNow(Lamp) override {}
    void BetweenSteps() override {}
    void ComeToFront() override {}
    void Beep() override { RingBell(); }
    void ShowError(const std::string& text) override { MessageDlg(text, mtError, mbOK, 0); }
    void ShowInformation(const std::string&) override {}
    void Finish() override {}
};

class FirmwareStage : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform wiring = platform_.Wiring();
        wiring.files = &files_;
        InstallPlatform(wiring);
        platform_.dialogs.while_open = [this](const fake::RecordingDialogs::Shown&) {
            open_during_dialog_ = files_.open;
        };
    }

    void PutFirmware(const std::string& text) { files_.files[path_] = text; }

    // Runs the stage with --sha256 `expected`; the outcome it leaves (the file it read, and
    // how it failed if it did), and in `read` whether the image was read.
    Outcome PinnedStage(std::optional<std::string> expected, bool& read) {
        const RunRequest request{.port = port_,
                                 .port_name = "COM5",
                                 .firmware_path = path_,
                                 .view = view_,
                                 .expected_sha256 = std::move(expected)};
        RunContext run(request);
        read = LoadFirmwareFile(run);
        return run.outcome;
    }

    // Runs the stage; the run's image when it was read.
    std::optional<FlashImage> Stage() {
        const RunRequest request{
            .port = port_, .port_name = "COM5", .firmware_path = path_, .view = view_};
        RunContext run(request);
        if (!LoadFirmwareFile(run)) return std::nullopt;
        EXPECT_FALSE(run.Settled());
        return run.image;
    }

    // Runs the stage expecting it to fail; returns the error dialog's text.
    std::string FailingStage() {
        const RunRequest request{
            .port = port_, .port_name = "COM5", .firmware_path = path_, .view = view_};
        RunContext run(request);
        if (LoadFirmwareFile(run)) {
            ADD_FAILURE() << "the stage read the file";
            return {};
        }
        EXPECT_TRUE(run.ended) << "a file that cannot be read ends the run at once";
        EXPECT_EQ(run.outcome.result, RunResult::kFailed);
        EXPECT_EQ(run.outcome.stage, RunStage::kFile);
        EXPECT_EQ(platform_.sound.beeps, 1);
        EXPECT_EQ(files_.open, 0) << "the file stays open";
        if (platform_.dialogs.shown.size() != 1) return "(no single dialog)";
        EXPECT_EQ(run.outcome.texts, std::vector<std::string>{platform_.dialogs.shown[0].text});
        EXPECT_EQ(platform_.dialogs.shown[0].caption, "Fehler");
        return platform_.dialogs.shown[0].text;
    }

    std::string path_ = "C:\\Flash\\Firmware.mot";
    SerialPort port_{"ComPort"};
    DialogView view_;
    fake::FakePlatform platform_;
    CountingFiles files_;
    int open_during_dialog_ = -1;
};

const std::string kValid =
    S2(0x8000, "AB") + "\r\n" + S2(0x2400, "CD") + "\r\n" + std::string(kEndRecord) + "\r\n";

TEST_F(FirmwareStage, LoadsTheImagesAndClosesTheFile) {
    PutFirmware(kValid);
    const std::optional<FlashImage> image = Stage();
    ASSERT_TRUE(image);
    EXPECT_EQ(files_.opened, std::vector<std::string>{"C:\\Flash\\Firmware.mot"});
    EXPECT_EQ(files_.open, 0);
    EXPECT_EQ(image->code_base, 0x8000);
    EXPECT_TRUE(image->data_present);
    EXPECT_EQ(image->data_base, 0x2400);
    ASSERT_EQ(image->code.size(), static_cast<std::size_t>(kCodeImageUsed));
    ASSERT_EQ(image->data.size(), static_cast<std::size_t>(kDataImageUsed));
    EXPECT_EQ(image->code[0], 0xAB);
    EXPECT_EQ(image->code[1], 0xFF);
    EXPECT_EQ(image->code[kCodeImageUsed - 1], 0xFF);
    EXPECT_EQ(image->data[0], 0xCD);
    EXPECT_EQ(image->data[kDataImageUsed - 1], 0xFF);
    EXPECT_TRUE(platform_.dialogs.shown.empty());
}

TEST_F(FirmwareStage, WithoutDataFlashLeavesItsBaseUntaken) {
    PutFirmware(S2(0x8000, "AB") + "\n" + std::string(kEndRecord));
    const std::optional<FlashImage> image = Stage();
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->data_present);
    EXPECT_EQ(image->data_base, 0);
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
        platform_.dialogs.shown.clear();
        platform_.sound.beeps = 0;
        files_.refused[path_] = c.refusal;
        EXPECT_EQ(FailingStage(), c.message);
        EXPECT_EQ(open_during_dialog_, 0) << "nothing was opened";
    }
}

// The working folder may be of any length, and so may the path made from it.
TEST_F(FirmwareStage, APathOfAnyLengthIsTaken) {
    for (const std::size_t folder : {256, 287, 4000}) {
        path_ = "C:\\" + std::string(folder, 'd') + "\\Firmware.mot";
        PutFirmware(kValid);
        const std::optional<FlashImage> image = Stage();
        ASSERT_TRUE(image) << path_.size() << " characters";
        EXPECT_EQ(image->code_base, 0x8000);
    }
}

std::string Sha256Of(const std::string& text) {
    return Sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// --sha256: the digest of every byte of the file as stored (carriage returns and what follows
// the end record included) is compared before a record is read; a mismatch fails the stage as
// a damaged file does and names the file's own digest.
TEST_F(FirmwareStage, PinnedFirmwareIsComparedWithTheBytesRead) {
    const std::string stored = kValid + "trailing text after the end record\r\n";
    const std::string digest = Sha256Of(stored);
    const std::string other(64, '0');
    const struct {
        std::optional<std::string> expected;
        bool read;
        const char* text;  // the dialog's text when the stage fails
    } cases[] = {
        {std::nullopt, true, ""},
        {digest, true, ""},
        {other, false, ""},
    };
    for (const auto& c : cases) {
        PutFirmware(stored);
        platform_.dialogs.shown.clear();
        files_.opened.clear();
        bool read = false;
        const Outcome outcome = PinnedStage(c.expected, read);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(files_.opened.size(), 1u) << "the file is read once";
        ASSERT_TRUE(outcome.firmware);
        EXPECT_EQ(outcome.firmware->path, path_);
        EXPECT_EQ(outcome.firmware->bytes, stored.size());
        EXPECT_EQ(outcome.firmware->sha256, digest);
        if (c.read) {
            EXPECT_TRUE(platform_.dialogs.shown.empty());
            continue;
        }
        const std::string message =
            "Firmware.mot ist nicht die erwartete Firmware!\nSHA-256: " + digest;
        EXPECT_EQ(outcome.texts, std::vector<std::string>{message});
        EXPECT_EQ(outcome.stage, RunStage::kFile);
        ASSERT_EQ(platform_.dialogs.shown.size(), 1u);
        EXPECT_EQ(platform_.dialogs.shown[0].text, message);
    }
}

// A file that cannot be opened has no facts: the record says null.
TEST_F(FirmwareStage, AFileNotOpenedHasNoFacts) {
    bool read = true;
    EXPECT_FALSE(PinnedStage(std::nullopt, read).firmware);
    EXPECT_FALSE(read);
}

// The record of a run describes the bytes its file stage read: a Firmware.mot replaced while
// the board is programmed (a new release copied into the folder) changes nothing in it.
TEST_F(FirmwareStage, TheRecordDescribesTheBytesProgrammedNotTheFileReplacedLater) {
    PutFirmware(kValid);
    bool read = false;
    Outcome outcome = PinnedStage(std::nullopt, read);
    ASSERT_TRUE(read);
    PutFirmware("S9030000FC\n");  // the file replaced during the run
    outcome.result = RunResult::kSucceeded;
    outcome.texts = {"Programmierung erfolgreich beendet!"};

    ASSERT_TRUE(RunRecorder("runs.jsonl", RunSubject{"7.3", {}, RunMode::kNormal, std::nullopt})
                    .Record(outcome));
    const std::string& line = files_.appended;
    EXPECT_NE(line.find("\"bytes\":" + std::to_string(kValid.size()) + ","), std::string::npos)
        << line;
    EXPECT_NE(line.find("\"sha256\":\"" + Sha256Of(kValid) + "\""), std::string::npos) << line;
}

}  // namespace
}  // namespace bw::test
