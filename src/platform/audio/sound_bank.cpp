#include "platform/audio/sound_bank.h"

#include <algorithm>

#include "platform/audio/mixer.h"
#include "platform/audio/synth_internal.h"

namespace engine {

float enginePitchForRpm(float rpm) {
    return std::clamp(rpm / kEngineClipRpm, Mixer::kMinPitch, Mixer::kMaxPitch);
}

SoundBank::SoundBank()
    : clips_{synth::engineLoop(), synth::sirenWail(), synth::sirenYelp(), synth::tyreSqueal(),
             synth::pick(),       synth::explosion(), synth::click(),     synth::rain()} {}

AudioClip SoundBank::get(std::string_view name) const {
    auto it = std::find(kNames.begin(), kNames.end(), name);
    return it == kNames.end() ? AudioClip{} : clips_[static_cast<size_t>(it - kNames.begin())];
}

bool SoundBank::has(std::string_view name) const {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

}  // namespace engine
