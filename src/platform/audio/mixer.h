// The software mixer: playing sources summed into one stereo stream.
//
// Every method may be called from any thread; one internal mutex guards the state, so a device's
// audio thread can run mix() while the main thread starts and stops sources. The lock is held
// for one call only (mix() holds it for one device buffer, well under a millisecond).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/clip.h"
#include "platform/core/audio_listener.h"
#include "platform/core/math.h"

namespace engine {

/// Opaque handle to a mixer source; null when zero. A handle whose source was destroyed is
/// stale: every call with it does nothing and queries return defaults.
struct AudioSourceId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const AudioSourceId&) const = default;
};

class Mixer {
  public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// A new stopped source: no clip, volume 1, pitch 1, not looping, not muted, not spatial, in
    /// the effects group.
    AudioSourceId createSource();
    void destroySource(AudioSourceId id);

    /// Changing the clip stops the source.
    void setClip(AudioSourceId id, AudioClip clip);
    AudioClip clip(AudioSourceId id) const;
    void setLoop(AudioSourceId id, bool loop);
    bool loop(AudioSourceId id) const;
    /// Clamped to 0..1.
    void setVolume(AudioSourceId id, float volume);
    float volume(AudioSourceId id) const;
    /// Playback rate: 2 is an octave up and twice as fast. Clamped to kMinPitch..kMaxPitch.
    void setPitch(AudioSourceId id, float pitch);
    float pitch(AudioSourceId id) const;
    /// A muted source keeps playing (and ends on time) but is not heard.
    void setMute(AudioSourceId id, bool mute);
    bool mute(AudioSourceId id) const;
    /// The group whose volume the source plays under.
    void setGroup(AudioSourceId id, AudioGroup group);
    AudioGroup group(AudioSourceId id) const;

    /// Starts from the clip's beginning, also when already playing. Does nothing without a clip.
    void play(AudioSourceId id);
    void stop(AudioSourceId id);
    /// False once a non-looping source has reached its clip's end.
    bool isPlaying(AudioSourceId id) const;
    /// Seconds into the clip at normal pitch; 0 when stopped.
    float playbackTime(AudioSourceId id) const;

    /// Spatial sources are quieter with distance from the listener (gain minDistance / distance,
    /// distance clamped to minDistance..maxDistance, in metres) and lean toward the listener's
    /// left or right.
    void setSpatial(AudioSourceId id, bool spatial);
    void setPosition(AudioSourceId id, Vec3 position);
    void setDistanceRange(AudioSourceId id, float minDistance, float maxDistance);
    void setListener(Vec3 position, Quat rotation);

    /// Applied on top of every source, clamped to 0..1.
    void setGlobalVolume(float volume);
    float globalVolume() const;
    /// Applied on top of the sources of one group, clamped to 0..1.
    void setGroupVolume(AudioGroup group, float volume);
    float groupVolume(AudioGroup group) const;

    /// Writes `frames` stereo frames (2 × frames interleaved floats, overwriting `out`) and moves
    /// the playing sources forward by that much. The sum is kept within -1..1 by a soft knee
    /// above kLimiterKnee; anything quieter passes unchanged.
    void mix(float* out, int frames);
    /// Moves the playing sources forward by `seconds` without producing samples: with no device,
    /// one-shots still end on time and loops keep their place.
    void advance(double seconds);

    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;
    static constexpr float kLimiterKnee = 0.8f;
    /// Gain changes of a playing source (volume, mute, global volume, distance) are spread over
    /// this many frames so that they do not click.
    static constexpr int kGainRampFrames = 128;

  private:
    struct Source;
    Source* find(AudioSourceId id);
    const Source* find(AudioSourceId id) const;
    void targetGains(const Source& s, float& left, float& right) const;
    void mixSource(Source& s, float* out, int frames);
    /// Moves a playing source `frames` clip frames on.
    static void skipFrames(Source& s, double frames);

    mutable std::mutex mutex_;
    std::vector<Source> sources_;
    std::vector<uint32_t> freeSlots_;
    float globalVolume_ = 1.0f;
    std::array<float, kAudioGroupCount> groupVolumes_ = {1.0f, 1.0f};
    Vec3 listenerPosition_;
    Quat listenerRotation_;
};

}  // namespace engine
