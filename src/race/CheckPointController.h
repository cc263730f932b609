// The level's reset point (where a reset puts the vehicle back) and the checkpoint to aim for
// (where the guide arrow points), with the checkpoint pick sound.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/program_reset.h"

class CheckPointController : public engine::Component {
  public:
    static inline CheckPointController* instance = nullptr;

    engine::GameObject* targetCheckPoint = nullptr;
    engine::AudioSource* pickAudioSource = nullptr;
    /// Absent until the spawn sets it.
    engine::GameObject* resetPoint = nullptr;

    void PlayPickSound();
    void setResetPoint(engine::GameObject* go) { resetPoint = go; }

  protected:
    void onCreate() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

/// Every program reset puts these back to their start-up values.
inline const bool kCheckPointControllerReset = engine::ProgramReset::add(
    "CheckPointController", {ENGINE_INITIAL(CheckPointController, instance)});
