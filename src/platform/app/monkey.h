// A random-input soak: every few frames it clicks a random visible button or toggle, types into
// a text field, presses or holds a random key, holds an on-screen button, or moves a scripted
// gamepad, across whatever scenes the game goes to. When the game quits by itself the monkey
// starts it over at its first scene, so that the whole run is spent playing.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class Monkey {
  public:
    explicit Monkey(uint64_t seed);

    /// Before every frame: maybe one random input.
    void beforeFrame();
    /// The game asked to quit: forget it and load `firstScene` afresh.
    void restartAfterQuit(const std::string& firstScene);

    /// One line on what the run did.
    std::string summary() const;
    /// A visible, interactable button that refused its click: a fault of the widgets.
    const std::vector<std::string>& refusals() const { return refusals_; }

  private:
    void clickSomething();
    void typeSomething();
    void pressKey(bool hold);
    void holdButton();
    void padInput();
    void releaseHeldButton();
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float between(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng_);
    }

    std::mt19937_64 rng_;
    int framesToNext_ = 0;
    int inputs_ = 0;
    int clicks_ = 0;
    int restarts_ = 0;
    std::vector<std::string> scenesSeen_;
    std::vector<std::string> refusals_;
    ObjectId heldId_ = 0;
    int heldFrames_ = 0;
    bool padConnected_ = false;
};

}  // namespace engine
