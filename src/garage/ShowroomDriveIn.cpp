#include "garage/ShowroomDriveIn.h"

#include <algorithm>

#include "platform/core/time.h"

void ShowroomDriveIn::onShow() {
    entry_ = home - transform().forward() * entryDistance;
    elapsed_ = 0;
    driving_ = duration > 0;
    placed_ = driving_ ? entry_ : home;
    transform().setPosition(placed_);
}

void ShowroomDriveIn::onUpdate() {
    if (!driving_) return;
    // Moved by someone else since the last step: theirs now.
    if (distance(transform().position(), placed_) > 1e-4f) {
        driving_ = false;
        return;
    }
    elapsed_ += engine::Time::deltaTime();
    const float u = std::min(elapsed_ / duration, 1.0f);
    const float eased = 1 - (1 - u) * (1 - u);  // full speed in, braking to a stop
    placed_ = lerp(entry_, home, eased);
    transform().setPosition(placed_);
    if (u >= 1) driving_ = false;
}
