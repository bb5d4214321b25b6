#include "platform/linux/linux_sound_alsa.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace bw {
namespace {

namespace fs = std::filesystem;

void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}
void Put16(std::vector<std::uint8_t>& v, std::size_t at, unsigned x) {
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}

// The alert tone's layout: 8-bit mono PCM at 22050 Hz, format chunk of 18 bytes, 1956 samples.
std::vector<std::uint8_t> ToneImage() {
    std::vector<std::uint8_t> v(2002);
    std::memcpy(&v[0], "RIFF", 4);
    Put32(v, 4, 1994);
    std::memcpy(&v[8], "WAVEfmt ", 8);
    Put32(v, 16, 18);
    Put16(v, 20, 1);
    Put16(v, 22, 1);
    Put32(v, 24, 22050);
    Put32(v, 28, 22050);
    Put16(v, 32, 1);
    Put16(v, 34, 8);
    Put16(v, 36, 0);
    std::memcpy(&v[38], "data", 4);
    Put32(v, 42, 1956);
    for (std::size_t i = 46; i < v.size(); ++i)
        v[i] = (i - 46) % 6 < 2 || (i - 46) % 6 == 5 ? 223 : 31;
    return v;
}

TEST(WaveImage, ParsesTheAlertTonesLayout) {
    std::vector<std::uint8_t> tone = ToneImage();
    auto wave = ParseWave(tone.data(), tone.size());
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->channels, 1u);
    EXPECT_EQ(wave->rate, 22050u);
    EXPECT_EQ(wave->bits, 8u);
    EXPECT_EQ(wave->samples, tone.data() + 46);
    EXPECT_EQ(wave->sample_bytes, 1956u);
}

TEST(WaveImage, DataSizeBeyondTheImageIsCut) {
    std::vector<std::uint8_t> tone = ToneImage();
    Put32(tone, 42, 0x7FFFFFFF);
    auto wave = ParseWave(tone.data(), tone.size());
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->sample_bytes, 1956u);
}

struct BadCase {
    const char* what;
    std::size_t at;
    std::uint8_t value;
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) {
    return os << c.what;
}

class BadWave : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadWave, IsRejected) {
    std::vector<std::uint8_t> tone = ToneImage();
    tone[GetParam().at] = GetParam().value;
    EXPECT_FALSE(ParseWave(tone.data(), tone.size())) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Images, BadWave,
                         ::testing::Values(BadCase{"not RIFF", 0, 'X'}, BadCase{"not WAVE", 8, 'X'},
                                           BadCase{"not PCM", 20, 3}, BadCase{"12 bits", 34, 12},
                                           BadCase{"no channels", 22, 0}));

TEST(WaveImage, TruncatedImagesAreRejected) {
    std::vector<std::uint8_t> tone = ToneImage();
    for (std::size_t size : {0u, 11u, 30u, 44u}) EXPECT_FALSE(ParseWave(tone.data(), size)) << size;
}

// ALSA is tried in a child process each, with its own HOME (and so its own ~/.asoundrc):
// the library reads its configuration once per process.
class AlsaPlayback : public ::testing::Test {
  protected:
    // The same folder in the test and in its child (which runs the test body afresh).
    fs::path home =
        fs::temp_directory_path() /
        (std::string("bw-alsa-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    AlsaPlayback() {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        fs::create_directories(home);
    }
    ~AlsaPlayback() override { fs::remove_all(home); }

    // Plays the tone in a child and exits with the result; the time it took in milliseconds
    // goes to stderr.
    [[noreturn]] void PlayInChild() {
        setenv("HOME", home.c_str(), 1);
        std::vector<std::uint8_t> tone = ToneImage();
        auto start = std::chrono::steady_clock::now();
        PlayResult r = PlayWaveWithAlsa(tone.data(), tone.size());
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        fprintf(stderr, "took %ld ms\n", static_cast<long>(ms));
        std::_Exit(static_cast<int>(r));
    }
};

TEST_F(AlsaPlayback, NoDeviceReturnsAtOnce) {
    // With nothing configured the default device is the first sound card; this machine has
    // none (and a test never plays on a real one: the file device below stands in).
    if (fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    EXPECT_EXIT(PlayInChild(), ::testing::ExitedWithCode(static_cast<int>(PlayResult::NoDevice)),
                "took [0-9]{1,2} ms");
}

TEST_F(AlsaPlayback, FileDevicePlaysTheWholeImage) {
    fs::path out = home / "played.wav";
    std::ofstream(home / ".asoundrc") << "pcm.!default { type file; slave.pcm \"null\"; file \""
                                      << out.string() << "\"; format \"wav\" }\n";
    EXPECT_EXIT(PlayInChild(), ::testing::ExitedWithCode(static_cast<int>(PlayResult::Played)),
                "took");
    ASSERT_TRUE(fs::exists(out));
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> played((std::istreambuf_iterator<char>(in)), {});
    auto wave = ParseWave(played.data(), played.size());
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->rate, 22050u);
    EXPECT_EQ(wave->bits, 8u);
    ASSERT_GE(wave->sample_bytes, 1956u);
    std::vector<std::uint8_t> tone = ToneImage();
    EXPECT_EQ(0, std::memcmp(wave->samples, tone.data() + 46, 1956));
}

}  // namespace
}  // namespace bw
