// The weather of a level: once per load, a clear day (15 chances in 20) or rain.
#pragma once

#include <optional>

#include "platform/core/object.h"
#include "platform/render/components.h"

class WeatherEffcetManager : public engine::Component {
  public:
    /// Ambient light of a rainy day unless a scene gives its own; a clear day keeps the scene's.
    static constexpr engine::Color kRainyAmbient{0.3088235f, 0.2997405f, 0.2997405f, 1};

    engine::SkyMaterial clearDaySkyBox;
    engine::SkyMaterial rainyDaySkyBox;
    /// Shown only on a rainy day (drops, sound).
    engine::GameObject* rainEffect = nullptr;
    /// On a rainy day this camera's far plane comes in to the rain's fog end (plus a margin),
    /// since nothing past it shows. May be null.
    engine::Camera* rainyCamera = nullptr;
    /// Shown only on a rainy day, besides the rain itself: a low, dense deck of cloud.
    engine::GameObject* rainyDayEffect = nullptr;
    /// Shown only on a clear day.
    engine::GameObject* clearDayEffect = nullptr;
    /// The light of a rainy day: ambient, a dimmer sun and a closer fog.
    engine::Color rainyAmbient = kRainyAmbient;
    std::optional<engine::SunDesc> rainySun;
    std::optional<engine::FogDesc> rainyFog;
    /// True always chooses the clear day: true means clear, not rain.
    bool isRainMode = false;

    /// True once the choice fell on rain.
    bool isRaining() const { return raining_; }

  protected:
    void onStart() override;

  private:
    bool raining_ = false;
};
