/*
 * Draws once in onStart and switches the sky and the effect objects to match. Rain also replaces
 * the ambient light, and the sun and fog where they are given.
 */
#include "effects/WeatherEffcetManager.h"

#include <algorithm>

#include "platform/core/random.h"

void WeatherEffcetManager::onStart() {
    int draw = engine::Random::range(0, 20);
    // Draws 15 to 19 bring rain, unless isRainMode forces a clear day.
    raining_ = !(draw < 15 || isRainMode);
    if (!raining_) {
        engine::RenderSettings::setSkybox(clearDaySkyBox);
        if (clearDayEffect) clearDayEffect->setActive(true);
        if (rainEffect) rainEffect->setActive(false);
        if (rainyDayEffect) rainyDayEffect->setActive(false);
        return;
    }
    engine::RenderSettings::setSkybox(rainyDaySkyBox);
    if (clearDayEffect) clearDayEffect->setActive(false);
    if (rainEffect) rainEffect->setActive(true);
    if (rainyDayEffect) rainyDayEffect->setActive(true);
    engine::RenderSettings::setAmbientLight(rainyAmbient);
    if (rainySun) engine::RenderSettings::setSun(*rainySun);
    if (rainyFog) {
        engine::RenderSettings::setFog(*rainyFog);
        // The plane only ever comes closer: a fog end of 280 caps it at 300.
        if (rainyCamera)
            rainyCamera->farClipPlane = std::min(rainyCamera->farClipPlane, rainyFog->end + 20);
    }
}
