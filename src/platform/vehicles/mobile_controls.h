// The on-screen driving buttons. Each field is a scene object carrying a ui::Button (the
// steering wheel may carry anything: its value comes from `steeringWheelValue`). While the
// component is shown, the held buttons are part of "the devices" that the player's car reads
// (CarController::readDevices).
#pragma once

#include "platform/core/object.h"
#include "platform/input/drive_input.h"

namespace engine {

class MobileControls : public Component {
  public:
    /// Which set enableControlles brings back.
    enum class Layout {
        Buttons,        ///< accelerate, brake, left, right, handbrake, boost, gear
        SteeringWheel,  ///< the same with the steering wheel instead of left and right
    };

    GameObject* accelerate = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* brake = nullptr;
    GameObject* steeringWheel = nullptr;
    GameObject* handbrake = nullptr;
    GameObject* boost = nullptr;
    /// Clicking it toggles reverse gear: the accelerate button then backs the car up.
    GameObject* gear = nullptr;
    Layout layout = Layout::Buttons;
    /// -1 (full left) .. 1, set by the steering-wheel widget or a script.
    float steeringWheelValue = 0;

    /// Deactivates each of the eight driving objects that is present.
    void disableControlles();
    /// Activates the set that `layout` names and deactivates the other steering control; while
    /// the player does not drive with the on-screen buttons (setOffered), keeps them hidden.
    void enableControlles();

    /// Whether the player drives with on-screen buttons at all. Off, every set stays hidden and
    /// gives no input; on again, the shown set comes back if it was enabled.
    static void setOffered(bool on);
    static bool offered() { return offered_; }

    /// What the held buttons say now; all zero while this component is not shown.
    DriveInput driveInput() const;
    bool reverseGear() const { return reverse_; }
    void setReverseGear(bool on) { reverse_ = on; }

    /// The shown set that the player's car reads; the latest one shown wins.
    static MobileControls* active() { return active_; }

  protected:
    void onStart() override;
    void onShow() override;
    void onHide() override;
    void onDestroy() override;

  private:
    static inline MobileControls* active_ = nullptr;
    static inline bool offered_ = true;
    void showButtons(bool on);
    bool enabled_ = true;
    bool reverse_ = false;
    bool gearHooked_ = false;
};

}  // namespace engine
