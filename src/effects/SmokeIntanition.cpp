/*
 * Hangs one smoke emitter on each wheel at creation and keeps the emitters in wheelParticles,
 * which later calls switch on and off together. Showing the component starts smoke and squeal. A
 * timed call ends the smoke, while fixed steps fade the sound.
 */
#include "effects/SmokeIntanition.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"

SmokeIntanition::SmokeIntanition() {
    // The name must match the string onShow passes to invoke.
    defineOperation("DisableSmoke", [this] { DisableSmoke(); });
    defineOperation("disaleSkidSound", [this] { disaleSkidSound(); });
}

void SmokeIntanition::SmokeInit() {
    if (!wheelSmoke) return;
    for (engine::WheelCollider* wheel : allWheelColliders) {
        if (!wheel) continue;
        engine::GameObject& copy = engine::instantiate(
            gameObject().scene(), wheelSmoke, transform().position(), transform().rotation());
        if (auto* emitter = copy.getComponentInChildren<engine::ParticleSystem>(true)) {
            emitter->setEmission(false);
            wheelParticles.push_back(emitter);
        }
        // Parent first: the zero offset below is then relative to the wheel, not to the spawn
        // point.
        copy.transform().setParent(&wheel->transform());
        copy.transform().setLocalPosition({0, 0, 0});
    }
}

void SmokeIntanition::onShow() {
    for (engine::ParticleSystem* emitter : wheelParticles) emitter->setEmission(true);
    if (audioSkidMarks) {
        audioSkidMarks->playDelayed(kSoundDelay);
        audioSkidMarks->volume = 1;
    }
    invoke("DisableSmoke", kSmokeSeconds);
}

void SmokeIntanition::onFixedUpdate() {
    // Falls by 1 per second, even during the start delay, so the squeal begins at about 0.8.
    if (audioSkidMarks)
        audioSkidMarks->volume =
            std::max(audioSkidMarks->volume - engine::Time::fixedDeltaTime(), 0.0f);
}

void SmokeIntanition::DisableSmoke() {
    for (engine::ParticleSystem* emitter : wheelParticles) emitter->setEmission(false);
}

void SmokeIntanition::disaleSkidSound() {
    if (audioSkidMarks) audioSkidMarks->stop();
}
