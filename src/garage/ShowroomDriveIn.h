// How a vehicle arrives on the showroom floor: each time its object is shown it starts
// `entryDistance` metres behind `home` (along its own heading) and drives forward to `home`,
// slowing to a stop. Once it stands there it does nothing more, so a still showroom stays still.
// Whatever else moves the vehicle meanwhile (the garage driving it out) takes over: the drive
// stops where it is.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

class ShowroomDriveIn : public engine::Component {
  public:
    /// Where the vehicle comes to rest, world metres.
    engine::Vec3 home;
    /// How far behind `home` it starts, metres.
    float entryDistance = 12;
    /// Seconds from the start to the stop.
    float duration = 1.2f;

    /// Driving in now.
    bool isDriving() const { return driving_; }

  protected:
    void onShow() override;
    void onUpdate() override;

  private:
    engine::Vec3 entry_;
    engine::Vec3 placed_;
    float elapsed_ = 0;
    bool driving_ = false;
};
