// Tweens: an object's scale eased from a given size to its own over a time, with named curves.
#pragma once

#include <string_view>

#include "platform/core/object.h"

namespace engine {

class ScaleTween;

namespace tween {

/// An ease curve: progress 0..1 in, eased progress out (0 at 0, 1 at 1; "Back" and elastic
/// curves overshoot in between).
using Ease = float (*)(float);

/// The curve of that name, or nullptr. Names: linear, easeInQuad, easeOutQuad, easeInOutQuad,
/// easeInCubic, easeOutCubic, easeInOutCubic, easeInExpo, easeOutExpo, easeInOutExpo,
/// easeInBack, easeOutBack, easeInOutBack, easeOutBounce, easeOutElastic.
Ease find(std::string_view name);
/// The named curve at `t` (clamped to 0..1); an unknown name is linear.
float evaluate(std::string_view name, float t);

/// Scales `object` from `from` to the scale it has now over `seconds` of scaled game time (real
/// time with `realTime`), along the named curve. An unknown name is logged and eased linearly.
/// Starting another scale tween on the same object replaces the running one; it runs while the
/// object is shown, and a time of 0 or less puts the object at its own scale at once.
ScaleTween& scaleFrom(GameObject& object, Vec3 from, float seconds, std::string_view ease,
                      bool realTime = false);

}  // namespace tween

class ScaleTween : public Component {
  public:
    Vec3 from;
    Vec3 to{1, 1, 1};
    float duration = 0;  ///< seconds
    float elapsed = 0;
    bool realTime = false;
    tween::Ease ease = nullptr;

    bool isRunning() const { return running_; }
    /// Puts the scale at the start and runs from there.
    void restart();

  protected:
    void onUpdate() override;

  private:
    void apply();
    bool running_ = false;
};

}  // namespace engine
