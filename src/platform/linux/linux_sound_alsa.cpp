/*
 * Parses a RIFF/WAVE image into its PCM format and sample span, then plays it on ALSA's default
 * device through functions looked up by name in libasound at first use. ParseWave only points into
 * the caller's image, so the image must outlive the WaveImage it returns. PlayWaveWithAlsa parses,
 * loads the library once per process, opens, sets parameters, writes every frame, drains and
 * closes, and reports the first step that failed.
 */
#include "linux_sound_alsa.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace bw {

// ---- The WAVE image ------------------------------------------------------------------------

namespace {

// The top byte is widened before shifting: as an int, a byte of 128 or more shifted by 24 would
// overflow.
std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
unsigned Le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

constexpr std::size_t kChunkHeader = 8;
constexpr unsigned kPcmFormat = 1;

}  // namespace

std::optional<WaveImage> ParseWave(const std::uint8_t* image, std::size_t size) {
    // Twelve bytes hold the RIFF tag, its size field (not checked) and the WAVE tag; the first
    // chunk starts right after them.
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WaveImage wave;
    bool have_format = false;
    std::size_t pos = 12;
    // Walk the chunks, never past the image's end whatever their sizes claim.
    while (pos + kChunkHeader <= size) {
        const std::uint8_t* chunk = image + pos;
        std::size_t length = Le32(chunk + 4);
        std::size_t body = pos + kChunkHeader;
        // The loop condition leaves at least eight bytes after pos, so body never passes size and
        // available cannot wrap.
        std::size_t available = size - body;
        // Fields come from fixed offsets in the body: format tag, channels, rate, then bits per
        // sample at body+14. A later fmt chunk overwrites an earlier one.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16 && available >= 16) {
            if (Le16(chunk + 8) != kPcmFormat) return std::nullopt;
            wave.channels = Le16(chunk + 10);
            wave.rate = Le32(chunk + 12);
            wave.bits = Le16(chunk + 22);
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            wave.samples = image + body;
            // A data chunk longer than the image is clipped to the bytes present, and the break
            // below then ends the walk.
            wave.sample_bytes = std::min(length, available);
        }
        if (length > available) break;
        // Example: a chunk at 12 with length 3 has its body at 20, and the next header is at 24.
        pos = body + length + (length & 1);  // chunks are padded to even lengths
    }
    // With bits of 8 or 16 and nonzero channels, WriteAll's frame size is at least one byte.
    if (!have_format || !wave.samples || wave.channels == 0 || wave.rate == 0 ||
        (wave.bits != 8 && wave.bits != 16))
        return std::nullopt;
    return wave;
}

// ---- ALSA, loaded at run time --------------------------------------------------------------

namespace {

struct snd_pcm_t;
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using PcmOpen = int (*)(snd_pcm_t**, const char*, int stream, int mode);
using PcmSetParams = int (*)(snd_pcm_t*, int format, int access, unsigned channels, unsigned rate,
                             int soft_resample, unsigned latency_us);
using PcmWritei = long (*)(snd_pcm_t*, const void*, unsigned long frames);
using PcmRecover = int (*)(snd_pcm_t*, int err, int silent);
using PcmDrain = int (*)(snd_pcm_t*);
using PcmClose = int (*)(snd_pcm_t*);
using SetErrorHandler = int (*)(ErrorHandler);

constexpr int kStreamPlayback = 0;
constexpr int kFormatU8 = 1;
constexpr int kFormatS16Le = 2;
constexpr int kAccessRwInterleaved = 3;
constexpr unsigned kLatencyUs = 100000;

void SilentErrors(const char*, int, const char*, int, const char*, ...) {}

struct Alsa {
    PcmOpen open = nullptr;
    PcmSetParams set_params = nullptr;
    PcmWritei writei = nullptr;
    PcmRecover recover = nullptr;
    PcmDrain drain = nullptr;
    PcmClose close = nullptr;

    // A library that lacks any of these six symbols counts as absent; the error-handler setter is
    // optional.
    bool Loaded() const { return open && set_params && writei && recover && drain && close; }

    static const Alsa& Get() {
        static const Alsa alsa = Load();  // thread-safe, once per process
        return alsa;
    }

  private:
    static Alsa Load() {
        Alsa a;
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return a;
        // Without a handler the library prints its complaints (no device...) on stderr.
        if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(lib, "snd_lib_error_set_handler")))
            set(&SilentErrors);
        a.open = reinterpret_cast<PcmOpen>(dlsym(lib, "snd_pcm_open"));
        a.set_params = reinterpret_cast<PcmSetParams>(dlsym(lib, "snd_pcm_set_params"));
        a.writei = reinterpret_cast<PcmWritei>(dlsym(lib, "snd_pcm_writei"));
        a.recover = reinterpret_cast<PcmRecover>(dlsym(lib, "snd_pcm_recover"));
        a.drain = reinterpret_cast<PcmDrain>(dlsym(lib, "snd_pcm_drain"));
        a.close = reinterpret_cast<PcmClose>(dlsym(lib, "snd_pcm_close"));
        return a;  // the library stays loaded for the life of the process
    }
};

bool WriteAll(const Alsa& alsa, snd_pcm_t* pcm, const WaveImage& wave) {
    // Example: 2 channels of 16 bits make 4-byte frames, so 1000 sample bytes give 250 frames; a
    // trailing partial frame is never written.
    std::size_t frame_bytes = wave.channels * (wave.bits / 8);
    const std::uint8_t* at = wave.samples;
    unsigned long frames = wave.sample_bytes / frame_bytes;
    while (frames > 0) {
        long written = alsa.writei(pcm, at, frames);
        if (written < 0) {
            // A negative count is an error code. After a recovery the same frames are tried again;
            // a failed recovery ends playback.
            if (alsa.recover(pcm, static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        frames -= static_cast<unsigned long>(written);
        at += static_cast<std::size_t>(written) * frame_bytes;
    }
    return true;
}

}  // namespace

PlayResult PlayWaveWithAlsa(const std::uint8_t* image, std::size_t size) {
    // The image is parsed before the library is loaded, so a bad image is reported as such even
    // where ALSA is absent.
    std::optional<WaveImage> wave = ParseWave(image, size);
    if (!wave) return PlayResult::BadImage;
    const Alsa& alsa = Alsa::Get();
    if (!alsa.Loaded()) return PlayResult::NoLibrary;
    snd_pcm_t* pcm = nullptr;
    if (alsa.open(&pcm, "default", kStreamPlayback, 0) < 0 || !pcm) return PlayResult::NoDevice;
    int format = wave->bits == 8 ? kFormatU8 : kFormatS16Le;
    bool ok = alsa.set_params(pcm, format, kAccessRwInterleaved, wave->channels, wave->rate, 1,
                              kLatencyUs) >= 0 &&
              WriteAll(alsa, pcm, *wave);
    // Drain waits until the queued frames have been played; after a failure the device is only
    // closed.
    if (ok) alsa.drain(pcm);
    alsa.close(pcm);
    return ok ? PlayResult::Played : PlayResult::Failed;
}

}  // namespace bw
