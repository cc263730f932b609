// The volumes every sound plays under: the global volume (0 silent, 1 full; the sound switch
// and the pause screens set it), the player's master volume, and one volume per group of
// sounds (music, effects). A sound's level is its own volume times all three.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

/// The groups sounds belong to, each with a volume of its own.
enum class AudioGroup : uint8_t { Effects, Music, Count };
inline constexpr size_t kAudioGroupCount = static_cast<size_t>(AudioGroup::Count);

class AudioListener {
  public:
    /// Clamped to 0..1; applied to the mixer at once.
    static void setVolume(float volume);
    static float volume() { return volume_; }
    /// The player's overall volume, 0..1 (clamped), on top of the global volume.
    static void setMasterVolume(float volume);
    static float masterVolume() { return master_; }
    /// A group's volume, 0..1 (clamped).
    static void setGroupVolume(AudioGroup group, float volume);
    static float groupVolume(AudioGroup group);
    /// The audio backend registers how to apply the volumes; it reads them through the getters
    /// above. The hook runs at once and after every change.
    static void setApplyHook(std::function<void()> hook);
    static void resetForTest();

  private:
    static void apply();
    static inline float volume_ = 1.0f;
    static inline float master_ = 1.0f;
    static inline std::array<float, kAudioGroupCount> groups_ = {1.0f, 1.0f};
};

}  // namespace engine
