/*
 * Swaps the global render settings for a set's look and back, through one saved copy. keep() has
 * to run before put(), which overwrites the very settings keep() reads. restore() expects the same
 * backdrop that was hidden.
 */
#include "effects/StageLight.h"

namespace effects {

using engine::RenderSettings;

void StageLight::keep(engine::ui::Image* backdrop) {
    saved_ = {RenderSettings::sun(), RenderSettings::ambientLight(), RenderSettings::fog(),
              RenderSettings::skybox()};
    backdropDrawn_ = backdrop ? backdrop->enabled() : true;
    applied_ = true;
}

void StageLight::put(const StageLook& look, engine::ui::Image* backdrop) {
    RenderSettings::setSun(look.sun);
    RenderSettings::setAmbientLight(look.ambient);
    RenderSettings::setFog(look.fog);
    RenderSettings::setSkybox(look.sky);
    if (backdrop) backdrop->setEnabled(false);
}

void StageLight::restore(engine::ui::Image* backdrop) {
    if (!applied_) return;
    // Cleared so that a second restore() cannot lay old settings over a later screen's.
    applied_ = false;
    RenderSettings::setSun(saved_.sun);
    RenderSettings::setAmbientLight(saved_.ambient);
    RenderSettings::setFog(saved_.fog);
    RenderSettings::setSkybox(saved_.sky);
    if (backdrop) backdrop->setEnabled(backdropDrawn_);
}

}  // namespace effects
