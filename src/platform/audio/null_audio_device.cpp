/*
 * Stands in for sound hardware: with no callback pulling samples, update itself moves the mixer on
 * by real time. Only a reference is held, so the mixer must outlive the device.
 */
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"

namespace engine {
namespace {

class NullAudioDevice final : public AudioDevice {
  public:
    explicit NullAudioDevice(Mixer& mixer) : mixer_(mixer) {}
    void update(double realSeconds) override { mixer_.advance(realSeconds); }
    bool audible() const override { return false; }

  private:
    Mixer& mixer_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeNullAudioDevice(Mixer& mixer) {
    return std::make_unique<NullAudioDevice>(mixer);
}

}  // namespace engine
