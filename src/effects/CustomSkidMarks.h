// A continuous tyre track behind a wheel: one section at its ground contact every physics step
// the wheel touches, of one fixed darkness, on the scene's skid-mark renderer. A wheel that
// leaves the ground ends its strip; the first step back on the ground begins a new one.
#pragma once

#include "platform/core/object.h"

namespace engine {
class SkidMarks;
class WheelCollider;
}  // namespace engine

class CustomSkidMarks : public engine::Component {
  public:
    /// Strength of every section, on the renderer's 0 to 1 scale.
    static constexpr float kIntensity = 0.9f;
    static constexpr const char* kNoRendererLine =
        "No skidmarks object found in the scene: skid marks will not be drawn";

    /// Every mark point goes to the log as "Point x y z" (metres, to the millimetre) when this is
    /// on: four wheels at fifty steps a second would flood the log file, so it is off unless
    /// VARNOK_DEBUG_SKIDMARKS is set (to anything but "0") or a caller turns it on.
    static bool logPoints();
    static void setLogPoints(bool on);

    /// Index of the section this wheel added last; -1 before the first and while airborne.
    int lastSection() const { return lastSkidmark; }

  protected:
    void onStart() override;
    void onFixedUpdate() override;

  private:
    engine::Ref<engine::SkidMarks> skidmarks;
    int lastSkidmark = -1;
    engine::WheelCollider* wheelCollider = nullptr;
};
