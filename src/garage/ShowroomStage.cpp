/*
 * Swaps the global lighting and sky for its own while shown, and on hiding puts back what it
 * found.
 */
#include "garage/ShowroomStage.h"

using engine::RenderSettings;

void ShowroomStage::onShow() {
    // Read before the setters below, or hiding would restore the stage's own look.
    saved_ = {RenderSettings::sun(), RenderSettings::ambientLight(), RenderSettings::fog(),
              RenderSettings::skybox(), backdrop ? backdrop->enabled() : true};
    applied_ = true;
    RenderSettings::setSun(sun);
    RenderSettings::setAmbientLight(ambient);
    RenderSettings::setFog(fog);
    RenderSettings::setSkybox(sky);
    if (backdrop) backdrop->setEnabled(false);
    if (stage) stage->setActive(true);
}

void ShowroomStage::onHide() {
    if (stage) stage->setActive(false);
    // Without a matching show, saved_ holds nothing captured to restore.
    if (!applied_) return;
    applied_ = false;
    RenderSettings::setSun(saved_.sun);
    RenderSettings::setAmbientLight(saved_.ambient);
    RenderSettings::setFog(saved_.fog);
    RenderSettings::setSkybox(saved_.sky);
    if (backdrop) backdrop->setEnabled(saved_.backdropDrawn);
}
