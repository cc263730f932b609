// The global audio volume that every sound plays under (0 silent, 1 full).
#pragma once

#include <functional>

namespace engine {

class AudioListener {
  public:
    /// Clamped to 0..1; applied to the mixer at once.
    static void setVolume(float volume);
    static float volume() { return volume_; }
    /// The audio backend registers how to apply the volume.
    static void setApplyHook(std::function<void(float)> hook);
    static void resetForTest();

  private:
    static inline float volume_ = 1.0f;
};

}  // namespace engine
