#include "garage/GarageViews.h"

#include "garage/VehicleMenuManager.h"
#include "garage/VehicleMenuManagerOffRoad.h"

void GarageViews::showShowroomView() {
    // The view going away puts the scene's light back before the other takes its own.
    if (offRoad) offRoad->setActive(false);
    if (showroom) showroom->setActive(true);
}

void GarageViews::showOffRoadView() {
    if (showroom) showroom->setActive(false);
    if (offRoad) offRoad->setActive(true);
}

bool GarageViews::offRoadShown() const {
    return offRoad && offRoad->activeInHierarchy();
}

void GarageViews::Unlock() {
    if (offRoadShown() && offRoadGarage)
        offRoadGarage->Unlock();
    else if (garage)
        garage->Unlock();
}
