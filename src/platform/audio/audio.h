// The game's sound: one mixer, one bank of synthesised clips, one output device, and the
// AudioSource component that plays clips from objects.
#pragma once

#include <string>
#include <string_view>

#include "platform/audio/clip.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/object.h"

namespace engine {

class Audio {
  public:
    /// Makes the mixer and the sound bank and opens the output: the sound card, or (headless,
    /// or with no card) a silent device that keeps time. Says once in the log which it is.
    static void start(bool headless);
    /// Closes the device and forgets mixer, bank and sources.
    static void stop();
    static bool started();
    static Mixer& mixer();
    /// A clip of the bank by name ("engine", "siren_wail", "pick", ...); null if unknown.
    static AudioClip clip(std::string_view name);
    /// Once per frame with the real seconds of the frame: keeps a silent device's time.
    static void update(double realSeconds);
};

class AudioSource : public Component {
  public:
    AudioSource();
    AudioClip clip;
    bool loop = false;
    float volume = 1;  ///< 0 to 1
    float pitch = 1;
    bool mute = false;
    /// Music or effects: whose volume setting the source plays under.
    AudioGroup group = AudioGroup::Effects;
    /// Starts playing when the object is first shown.
    bool playOnAwake = false;
    /// Quieter with distance from the listener (the main camera), between these distances in
    /// metres.
    bool spatial = false;
    float minDistance = 5;
    float maxDistance = 200;

    void play();
    void stop();
    bool isPlaying() const;
    /// Starts after `seconds` of scaled game time.
    void playDelayed(float seconds);

  protected:
    void onCreate() override;
    void onShow() override;
    void onHide() override;
    void onUpdate() override;
    void onDestroy() override;

  private:
    void apply();
    AudioSourceId id_;
    bool playedOnAwake_ = false;
};

}  // namespace engine
