// A police vehicle's red and blue lamps, flashed in a twelve-step pattern while the siren plays.
#pragma once

#include <vector>

#include "platform/audio/clip.h"
#include "platform/core/object.h"

namespace engine {
class AudioSource;
class Light;
}  // namespace engine

class PoliceLights : public engine::Component {
  public:
    /// Steps of the pattern: red, dark, red, dark, blue, dark, blue, then dark to step 12.
    static constexpr int kSteps = 12;

    /// The lamps and the siren are on.
    bool activeLight = false;
    /// Steps of the flash pattern per second.
    float time = 10;
    engine::AudioSource* policeAudioSource = nullptr;
    /// Siren sounds to choose from.
    std::vector<engine::AudioClip> policeAudioClips;
    std::vector<engine::Light*> RedLights;
    std::vector<engine::Light*> BlueLights;

    /// Current step, 1 to 12 (0 before the first frame with the lights on).
    int step() const { return lightNum; }

  protected:
    void onCreate() override;
    void onUpdate() override;

  private:
    engine::AudioClip randomClip() const;
    static void setLamps(const std::vector<engine::Light*>& lamps, bool on);

    float timer = 0;
    int lightNum = 0;
};
