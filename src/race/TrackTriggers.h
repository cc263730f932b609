// The trigger volumes of a track besides the checkpoints: lap counting at the finish line with
// its checker and guard, fall zones, health kits, ramps with their cameras, vanishing objects,
// the guide arrow and the indicator.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"

namespace engine {
class CapsuleCollider;
class LookAtCamera;
}  // namespace engine

/// Counts laps at the finish line; the instance placed before the line checks the crossing.
class FinishPointMechanism : public engine::Component {
  public:
    bool isfinishLineCorectChecker = false;
    /// Barrier removed when the checker is passed.
    engine::GameObject* hurdle = nullptr;

  protected:
    void onTriggerEnter(engine::Collider& other) override;
};

/// Guards the finish line: a crossing without passing the checker blows up.
class FinishLineController : public engine::Component {
  public:
    static inline FinishLineController* instance = nullptr;
    FinishLineController();

    bool isValidFinishLineCrossing = false;
    /// Marker removed while the player stays on a valid line.
    engine::GameObject* cylinder = nullptr;

    void gameOver();

  protected:
    void onCreate() override { instance = this; }
    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;

  private:
    float enterTime = 0;
};

/// A fall zone under the track: the run ends at once, with no revive.
class FallController : public engine::Component {
  protected:
    void onTriggerEnter(engine::Collider& other) override;
};

class HealthKit : public engine::Component {
  public:
    HealthKit();
    float healthToIncrease = 30;
    engine::GameObject* Inner = nullptr;
    engine::CapsuleCollider* capCollider = nullptr;

    void Reactive();

  protected:
    void onTriggerEnter(engine::Collider& other) override;
};

class ExplosionController : public engine::Component {
  public:
    std::vector<engine::GameObject*> partsToDeactive;
    std::vector<engine::GameObject*> partsToExplode;
    engine::GameObject* particle = nullptr;

    void Explode();
};

class RampController : public engine::Component {
  public:
    RampController();
    engine::GameObject* camera = nullptr;
    engine::LookAtCamera* smooth = nullptr;

    void SwitchCamera(engine::GameObject* other);
    void ResetCamera();

  protected:
    void onStart() override;

  private:
    bool isCameraSwitched = false;
};

class RampTrigger : public engine::Component {
  public:
    RampController* ramp = nullptr;

  protected:
    void onTriggerEnter(engine::Collider& other) override;
};

/// An object that removes itself when the player touches it.
class StartHider : public engine::Component {
  protected:
    void onTriggerEnter(engine::Collider& other) override;
};

/// The guide arrow on the player's vehicle: points at the checkpoint to aim for.
class Helper : public engine::Component {
  public:
    /// World units; the arrow hides for good once it comes this close to a target.
    float DistanceToHide = 8;

  protected:
    void onUpdate() override;

  private:
    engine::GameObject* Target = nullptr;
};

class IndicatorController : public engine::Component {
  protected:
    void onStart() override;
};

/// Every program reset puts these back to their start-up values.
inline const bool kFinishLineControllerReset = engine::ProgramReset::add(
    "FinishLineController", {ENGINE_INITIAL(FinishLineController, instance)});
