#include "platform/core/audio_listener.h"

#include <algorithm>
#include "platform/core/program_reset.h"

namespace engine {
namespace {
std::function<void(float)>& hook() {
    static std::function<void(float)> h;
    return h;
}
}  // namespace

void AudioListener::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (hook()) hook()(volume_);
}

void AudioListener::setApplyHook(std::function<void(float)> h) {
    hook() = std::move(h);
    if (hook()) hook()(volume_);
}

void AudioListener::resetForTest() {
    volume_ = 1.0f;
    hook() = nullptr;
}

namespace {
const bool kReset =
    ProgramReset::add("AudioListener", {}, &AudioListener::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine
