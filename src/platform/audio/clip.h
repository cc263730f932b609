// A sound clip: immutable float PCM at the engine's one sample rate, shared between copies.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Every clip and every device buffer runs at this rate, in frames per second.
inline constexpr int kAudioSampleRate = 44100;

/// A handle to shared, immutable samples. Copying is cheap (a reference count); a
/// default-constructed clip is null and plays nothing.
class AudioClip {
  public:
    AudioClip() = default;
    /// `samples` is interleaved (L R L R ... for stereo), each in -1..1. `channels` is 1 or 2; a
    /// sample count that is not a whole number of frames is a programmer error (a null clip).
    static AudioClip fromSamples(std::string name, int channels, std::vector<float> samples);

    bool valid() const { return data_ != nullptr; }
    const std::string& name() const;
    int channels() const;
    /// Number of frames (one sample per channel each).
    int frames() const;
    float seconds() const { return static_cast<float>(frames()) / kAudioSampleRate; }
    /// Interleaved samples, channels() × frames() of them; nullptr for a null clip.
    const float* samples() const;
    /// Largest absolute sample value.
    float peak() const;

    bool operator==(const AudioClip& other) const { return data_ == other.data_; }

  private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

}  // namespace engine
