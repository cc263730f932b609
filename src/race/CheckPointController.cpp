#include "race/CheckPointController.h"
#include "platform/core/program_reset.h"

void CheckPointController::PlayPickSound() {
    if (pickAudioSource) pickAudioSource->play();
}

namespace {
const bool kReset = engine::ProgramReset::add("CheckPointController",
                                              {ENGINE_INITIAL(CheckPointController, instance)});
}  // namespace
