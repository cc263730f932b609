// Smoke under every wheel: each time the component is enabled the wheels smoke for 1.2 seconds
// and the tyres squeal, fading out within about a second.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class WheelCollider;
}  // namespace engine

class SmokeIntanition : public engine::Component {
  public:
    /// Seconds of smoke after each enable.
    static constexpr float kSmokeSeconds = 1.2f;
    /// Seconds before the squeal starts.
    static constexpr float kSoundDelay = 0.2f;

    SmokeIntanition();

    std::vector<engine::WheelCollider*> allWheelColliders;
    /// Tyre squeal.
    engine::AudioSource* audioSkidMarks = nullptr;
    /// The emitter copied onto each wheel.
    engine::Template wheelSmoke;

    /// Copies wheelSmoke onto every wheel, emission off. Runs when the component is created.
    void SmokeInit();
    /// Switches every wheel's emission off.
    void DisableSmoke();
    /// Stops the squeal.
    void disaleSkidSound();

    const std::vector<engine::ParticleSystem*>& particles() const { return wheelParticles; }

  protected:
    void onCreate() override { SmokeInit(); }
    void onShow() override;
    void onFixedUpdate() override;

  private:
    std::vector<engine::ParticleSystem*> wheelParticles;
};
