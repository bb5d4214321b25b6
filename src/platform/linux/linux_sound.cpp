#include <thread>
#include <vector>

#include "linux_services.h"
#include "linux_sound_alsa.h"

namespace bw {
namespace {

class LinuxSound : public Sound {
  public:
    explicit LinuxSound(std::function<void()> bell) : bell_(std::move(bell)) {}

    void PlayAsync(const std::uint8_t* wave, std::size_t size) override {
        // The worker plays its own copy, so nothing depends on the caller's buffer.
        std::vector<std::uint8_t> image(wave, wave + size);
        std::thread([image = std::move(image)] {
            PlayWaveWithAlsa(image.data(), image.size());
        }).detach();
    }

    void Beep() override {
        if (bell_) bell_();
    }

  private:
    std::function<void()> bell_;
};

}  // namespace

std::unique_ptr<Sound> MakeLinuxSound(std::function<void()> bell) {
    return std::make_unique<LinuxSound>(std::move(bell));
}

}  // namespace bw
