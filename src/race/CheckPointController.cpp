/*
 * Plays the pick sound, or nothing without an audio source.
 */
#include "race/CheckPointController.h"

void CheckPointController::PlayPickSound() {
    if (pickAudioSource) pickAudioSource->play();
}
