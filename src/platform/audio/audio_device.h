// Where the mixer's output goes: the sound card through SDL, or nowhere (headless runs, or a
// machine without sound). Chosen once at start-up; game code never asks which one it has.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Mixer;

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    /// Call once per frame with the real (unscaled) seconds since the last frame. The null device
    /// moves the mixer's sources on by that much; a real device does nothing here because its own
    /// thread pulls samples as the speakers need them.
    virtual void update(double realSeconds) = 0;
    /// False for the null device.
    virtual bool audible() const = 0;
};

struct AudioDeviceChoice {
    std::unique_ptr<AudioDevice> device;  // never null
    /// One line for the log, saying which device plays or why the game runs silent.
    std::string message;
};

/// A device that plays nothing and keeps time through Mixer::advance. `mixer` must outlive it.
std::unique_ptr<AudioDevice> makeNullAudioDevice(Mixer& mixer);

/// Opens the default SDL audio output (44.1 kHz stereo float) pulling from `mixer`, or falls back
/// to the null device when there is none. `mixer` must outlive the device; destroy the device
/// before the mixer. Call from the main thread.
AudioDeviceChoice openAudioDevice(Mixer& mixer);

}  // namespace engine
