#include "platform/audio/audio.h"

#include <chrono>
#include <future>
#include <memory>

#include "platform/audio/audio_device.h"
#include "platform/core/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/scene.h"

namespace engine {
namespace {

struct AudioState {
    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<SoundBank> bank;
    std::unique_ptr<AudioDevice> device;
    /// The sound device being opened on a thread of its own: finding none can take the audio
    /// library a tenth of a second, which the first picture should not wait for.
    std::future<AudioDeviceChoice> opening;
};

// Takes the opened device once it is there (or, with `wait`, as soon as it is).
void takeOpenedDevice(AudioState& s, bool wait) {
    if (!s.opening.valid()) return;
    if (!wait && s.opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    AudioDeviceChoice choice = s.opening.get();
    s.device = std::move(choice.device);
    log::info(choice.message);
}

AudioState& st() {
    static AudioState s;
    return s;
}

}  // namespace

void Audio::start(bool headless) {
    stop();
    AudioState& s = st();
    s.mixer = std::make_unique<Mixer>();
    s.bank = std::make_unique<SoundBank>();
    if (headless) {
        s.device = makeNullAudioDevice(*s.mixer);
    } else {
        // Time goes on silently until the device is open.
        s.device = makeNullAudioDevice(*s.mixer);
        s.opening = std::async(std::launch::async,
                               [mixer = s.mixer.get()] { return openAudioDevice(*mixer); });
    }
    AudioListener::setApplyHook([] {
        Mixer* m = st().mixer.get();
        if (!m) return;
        m->setGlobalVolume(AudioListener::volume() * AudioListener::masterVolume());
        for (auto g : {AudioGroup::Effects, AudioGroup::Music})
            m->setGroupVolume(g, AudioListener::groupVolume(g));
    });
}

void Audio::stop() {
    AudioState& s = st();
    AudioListener::setApplyHook(nullptr);
    takeOpenedDevice(s, /*wait=*/true);
    s.device.reset();  // before the mixer it pulls from
    s.bank.reset();
    s.mixer.reset();
}

// Also true once mixer() has made one on demand, without a device.
bool Audio::started() {
    return st().mixer != nullptr;
}

Mixer& Audio::mixer() {
    // Tests and tools that never started audio still get a working, silent mixer.
    if (!st().mixer) st().mixer = std::make_unique<Mixer>();
    return *st().mixer;
}

AudioClip Audio::clip(std::string_view name) {
    if (!st().bank) st().bank = std::make_unique<SoundBank>();
    return st().bank->get(name);
}

void Audio::update(double realSeconds) {
    AudioState& s = st();
    takeOpenedDevice(s, /*wait=*/false);
    if (!s.device) return;
    if (GameObject* cam = findWithTag("MainCamera"))
        s.mixer->setListener(cam->transform().position(), cam->transform().rotation());
    s.device->update(realSeconds);
}

// ---- AudioSource ----

AudioSource::AudioSource() {
    defineOperation("Play", [this] { play(); });
}

void AudioSource::onCreate() {
    id_ = Audio::mixer().createSource();
}

void AudioSource::onShow() {
    if (playOnAwake && !playedOnAwake_) {
        playedOnAwake_ = true;
        play();
    }
}

void AudioSource::onHide() {
    Audio::mixer().stop(id_);
}

void AudioSource::onDestroy() {
    // After stop(), mixer() would build a new mixer just to look for this source in it.
    if (Audio::started()) Audio::mixer().destroySource(id_);
    id_ = {};
}

void AudioSource::apply() {
    Mixer& m = Audio::mixer();
    // Setting a clip stops the source, so doing it on every update would cut playback.
    if (m.clip(id_) != clip) m.setClip(id_, clip);
    m.setLoop(id_, loop);
    m.setVolume(id_, volume);
    m.setPitch(id_, pitch);
    m.setMute(id_, mute);
    m.setGroup(id_, group);
    m.setSpatial(id_, spatial);
    if (spatial) {
        m.setDistanceRange(id_, minDistance, maxDistance);
        m.setPosition(id_, transform().position());
    }
}

void AudioSource::onUpdate() {
    if (id_) apply();
}

void AudioSource::play() {
    if (!id_ || !isActiveAndEnabled()) return;
    apply();
    Audio::mixer().play(id_);
}

void AudioSource::stop() {
    if (id_) Audio::mixer().stop(id_);
}

bool AudioSource::isPlaying() const {
    return id_ && Audio::mixer().isPlaying(id_);
}

void AudioSource::playDelayed(float seconds) {
    // Runs the operation registered in the constructor; the two names must match.
    invoke("Play", seconds);
}

namespace {
const bool kReset = ProgramReset::add("Audio", {}, &Audio::stop, ResetStage::Services);
}  // namespace

}  // namespace engine
