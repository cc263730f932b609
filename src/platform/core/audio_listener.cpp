/*
 * Stores clamped volume levels in static fields and calls one registered hook after a setter has
 * changed them. The hook is given no values, so a level must be stored before apply() runs.
 */
#include "platform/core/audio_listener.h"

#include <algorithm>
#include "platform/core/program_reset.h"

namespace engine {
namespace {
std::function<void()>& hook() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void AudioListener::apply() {
    if (hook()) hook()();
}

void AudioListener::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    apply();
}

void AudioListener::setMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    apply();
}

void AudioListener::setGroupVolume(AudioGroup group, float volume) {
    const auto i = static_cast<size_t>(group);
    // Count or a larger value would index past the array; it changes nothing and the hook stays
    // silent.
    if (i >= kAudioGroupCount) return;
    groups_[i] = std::clamp(volume, 0.0f, 1.0f);
    apply();
}

float AudioListener::groupVolume(AudioGroup group) {
    const auto i = static_cast<size_t>(group);
    return i < kAudioGroupCount ? groups_[i] : 0.0f;
}

void AudioListener::setApplyHook(std::function<void()> h) {
    hook() = std::move(h);
    apply();
}

void AudioListener::resetForTest() {
    volume_ = 1.0f;
    master_ = 1.0f;
    groups_.fill(1.0f);
    // Dropped without a call, so the restored levels are not pushed to the backend.
    hook() = nullptr;
}

namespace {
const bool kReset =
    ProgramReset::add("AudioListener", {}, &AudioListener::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine
