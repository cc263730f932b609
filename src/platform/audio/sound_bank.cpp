/*
 * Builds the clips once, in parallel, then serves them by name. The position of a name in kNames
 * is also the index of its clip in clips_, so lookups are a linear search and one index.
 */
#include "platform/audio/sound_bank.h"

#include <algorithm>
#include <future>
#include <iterator>

#include "platform/audio/mixer.h"
#include "platform/audio/synth_internal.h"

namespace engine {

float enginePitchForRpm(float rpm) {
    // 1800 rpm gives 1800 / 1200 = 1.5 before clamping.
    return std::clamp(rpm / kEngineClipRpm, Mixer::kMinPitch, Mixer::kMaxPitch);
}

SoundBank::SoundBank() {
    // The clips are independent pure functions: one thread each roughly halves start-up on two
    // cores and does better on more.
    using Make = AudioClip (*)();
    // Must follow the order of kNames; the assert below compares only the counts, so two swapped
    // makers would still compile.
    constexpr Make kMakers[] = {synth::engineLoop, synth::sirenWail, synth::sirenYelp,
                                synth::tyreSqueal, synth::pick,      synth::explosion,
                                synth::click,      synth::rain,      synth::music};
    static_assert(std::size(kMakers) == kNames.size());
    std::vector<std::future<AudioClip>> pending;
    for (Make make : kMakers) pending.push_back(std::async(std::launch::async, make));
    // Collected in launch order, whichever thread finishes first, which keeps clips_ aligned with
    // kNames.
    for (auto& clip : pending) clips_.push_back(clip.get());
}

AudioClip SoundBank::get(std::string_view name) const {
    auto it = std::find(kNames.begin(), kNames.end(), name);
    return it == kNames.end() ? AudioClip{} : clips_[static_cast<size_t>(it - kNames.begin())];
}

bool SoundBank::has(std::string_view name) const {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

}  // namespace engine
