// The game's sounds, synthesised in code at start-up: no sample files ship with the game.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/audio/clip.h"

namespace engine {

/// The engine loop is a steady tone at this engine speed; a source plays it at
/// pitch = rpm / kEngineClipRpm (see enginePitchForRpm).
inline constexpr float kEngineClipRpm = 1200.0f;

/// Pitch for the "engine" clip at `rpm` revolutions per minute, kept within the mixer's range.
float enginePitchForRpm(float rpm);

class SoundBank {
  public:
    /// Every clip the bank names, in a fixed order.
    static constexpr std::array<std::string_view, 9> kNames = {
        "engine",    "siren_wail", "siren_yelp", "tyre_squeal", "pick",
        "explosion", "click",      "rain",       "music"};

    /// Synthesises every clip, on one short-lived thread per clip (about 40 ms of work in all;
    /// do it once at start-up).
    SoundBank();

    /// The clip of that name, or a null clip (which plays nothing) for an unknown name.
    AudioClip get(std::string_view name) const;
    bool has(std::string_view name) const;

  private:
    std::vector<AudioClip> clips_;  // in kNames order
};

}  // namespace engine
