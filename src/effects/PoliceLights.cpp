/*
 * Runs a flash pattern and a siren from one switch, activeLight. While it is on, a countdown
 * advances the step, and the step decides which lamps are lit. While it is off, the lamps are held
 * dark and the siren muted, but the step and countdown are kept, so the pattern resumes where it
 * stopped.
 */
#include "effects/PoliceLights.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/render/components.h"

// Needs a non-empty list; both callers check that first.
engine::AudioClip PoliceLights::randomClip() const {
    int n = static_cast<int>(policeAudioClips.size());
    return policeAudioClips[static_cast<size_t>(engine::Random::range(0, n))];
}

void PoliceLights::setLamps(const std::vector<engine::Light*>& lamps, bool on) {
    for (engine::Light* lamp : lamps)
        if (lamp) lamp->setEnabled(on);
}

void PoliceLights::onCreate() {
    if (policeAudioClips.empty() || !policeAudioSource) return;
    policeAudioSource->clip = randomClip();
    policeAudioSource->play();
    // A siren made in the same build is not ready yet: it starts when it is shown.
    if (!policeAudioSource->isPlaying()) policeAudioSource->playOnAwake = true;
}

void PoliceLights::onUpdate() {
    engine::AudioSource* siren = policeAudioSource;
    if (!activeLight) {
        // The mute flag makes this happen once per switch-off, choosing the clip for the next time
        // the siren sounds.
        if (siren && !siren->mute) {
            if (!policeAudioClips.empty()) siren->clip = randomClip();
            siren->mute = true;
        }
        setLamps(RedLights, false);
        setLamps(BlueLights, false);
        return;
    }

    // The countdown runs from 1 to 0 at `time` units per second, so at 10 a step lasts at least
    // 0.1 s. Overshoot is discarded, and a long frame still advances one step.
    timer = std::max(timer - engine::Time::deltaTime() * time, 0.0f);
    if (timer == 0) {
        timer = 1;
        // Wraps within 1 to 12: 0 gives 1, 11 gives 12, and 12 gives 1.
        lightNum = lightNum % kSteps + 1;
    }
    if (siren) {
        siren->mute = false;
        if (!siren->isPlaying()) siren->play();
    }
    switch (lightNum) {
        case 1:
        case 3:
            setLamps(RedLights, true);
            setLamps(BlueLights, false);
            break;
        case 5:
        case 7:
            setLamps(RedLights, false);
            setLamps(BlueLights, true);
            break;
        case 2:
        case 4:
        case 6:
        case 8:
            setLamps(RedLights, false);
            setLamps(BlueLights, false);
            break;
        default:  // 9 to 12 leave the lamps as step 8 left them: dark
            break;
    }
}
