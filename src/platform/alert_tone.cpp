#include "alert_tone.h"

#include <cstring>

#include "alerts.h"

namespace bw {

namespace {

// Static, because the sound is played asynchronously from this very buffer after the call
// has returned.
std::uint8_t ToneImage[kAlertToneSize];

constexpr std::size_t kFirstSample = 46;
constexpr std::uint8_t kHigh = 223;
constexpr std::uint8_t kLow = 31;

void Put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) ToneImage[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::size_t at, std::uint16_t v) {
    ToneImage[at] = static_cast<std::uint8_t>(v);
    ToneImage[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void WriteHeader() {
    std::memcpy(ToneImage + 0, "RIFF", 4);
    Put32(4, kAlertToneSize - 8);
    std::memcpy(ToneImage + 8, "WAVE", 4);
    std::memcpy(ToneImage + 12, "fmt ", 4);
    Put32(16, 18);     // format chunk size
    Put16(20, 1);      // PCM
    Put16(22, 1);      // mono
    Put32(24, 22050);  // samples per second
    Put32(28, 22050);  // bytes per second
    Put16(32, 1);      // block alignment
    Put16(34, 8);      // bits per sample
    Put16(36, 0);      // no extra format bytes
    std::memcpy(ToneImage + 38, "data", 4);
}

}  // namespace

const std::uint8_t* BuildAlertTone() {
    WriteHeader();
    // A square wave with a period of six samples, high for the first half of each period.
    int phase = 0;
    std::size_t i = kFirstSample;
    for (;; ++i) {
        phase = phase < 5 ? phase + 1 : 0;
        ToneImage[i] = phase < 2.5 ? kHigh : kLow;
        if (i > 2000 && phase == 0) break;
    }
    Put32(42, static_cast<std::uint32_t>(i - 45));  // the number of samples written
    return ToneImage;
}

void PlayAlertTone() {
    PlayWave(BuildAlertTone());
}

}  // namespace bw
