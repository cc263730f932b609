// The start of every run: driving controls away, the mission briefing over the story camera if
// the level has one, and the release that starts the clock.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"

namespace engine {
class MobileControls;
}

class ReadyToGO : public engine::Component {
  public:
    /// Step counter of the start sequence; set to 5 at start.
    static inline int count = 0;

    std::vector<engine::GameObject*> TextArray;
    engine::GameObject* blackImage = nullptr;
    engine::MobileControls* rcMobileButton = nullptr;
    engine::GameObject* MissionInfo = nullptr;

    void StartGame();
    void readyToGo();
    void Counter();

  protected:
    void onStart() override;
};

/// Every program reset puts these back to their start-up values.
inline const bool kReadyToGOReset =
    engine::ProgramReset::add("ReadyToGO", {ENGINE_INITIAL(ReadyToGO, count)});
