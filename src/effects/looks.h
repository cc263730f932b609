// How the game's vehicles and worlds look: what the scene builders hang on a vehicle template
// and put into a level or track scene. Everything here works with the null render server, so
// headless runs build the very same objects.
#pragma once

#include "platform/core/math.h"
#include "platform/render/geometry.h"
#include "platform/render/render_types.h"
#include "platform/vehicles/vehicle_templates.h"

namespace engine {
class Camera;
class Scene;
}  // namespace engine

namespace effects {

struct CarLook {
    engine::Color body = engine::Color::hex(0xd9342b);
    engine::geometry::CarShape shape = engine::geometry::CarShape::Hatchback;
    /// The saloon in black and white (`body` and `shape` unused) with a light bar on the roof,
    /// its red and blue lamps flashing with the siren.
    bool police = false;
};

/// Body (painted "Body", with its "Glass" and its always-lit "Lamps" below it), wheels on the
/// wheels' "Visual" objects, brake and reversing lights switched by a LightsController, tyre
/// marks on every wheel, wheel smoke enabled once at start; police cars also get the light bar
/// and PoliceLights on the "Siren" source.
engine::VehicleVisuals carVisuals(CarLook look);
/// The same for a motorbike and its rider (helmet in the bike's colour): two wheels, one brake
/// light, tyre marks and smoke.
engine::VehicleVisuals bikeVisuals(engine::Color body);

struct WorldOptions {
    /// True always gives a clear day (the name is the level's own: true means clear, not rain).
    bool isRainMode = false;
    engine::SkyDesc clearSky{engine::Color::hex(0x2d6cc4), engine::Color::hex(0xdce9f3),
                             engine::Color::hex(0xa7b5bf), 0.8f};
    engine::SkyDesc rainySky{engine::Color::hex(0x59636e),
                             engine::Color::hex(0xa9b0b6),
                             engine::Color::hex(0x7d848a),
                             0.15f,
                             /*cloudCover*/ 0.95f,
                             engine::Color::hex(0x7a8189),
                             /*cloudSpeed*/ 20.0f,
                             engine::Color::hex(0x555f68),
                             /*haze*/ 0.8f,
                             /*sunDisc*/ 0.0f};
    engine::SunDesc sun{engine::Vec3{-0.45f, -0.75f, 0.5f}.normalized(),
                        engine::Color::hex(0xfff0d8), 0.95f};
    /// The scene's own ambient colour; a rainy day replaces it with a darker one.
    engine::Color ambient = engine::Color::hex(0x7f8ea3);
    /// Metres from the camera: fog starts clear at `fogStart` and hides all at `fogEnd`.
    float fogStart = 60;
    float fogEnd = 520;
    /// What rain does to the light: a darker ambient, a dimmer sun, a closer fog (metres).
    engine::Color rainyAmbient = engine::Color::hex(0x4f5257);
    float rainySunIntensity = 0.45f;
    float rainyFogStart = 30;
    float rainyFogEnd = 330;
    /// Where the rain's low clouds hang: metres above y = 0, and the side of the square they
    /// cover round the origin.
    float rainCloudHeight = 90;
    float rainCloudSpan = 1400;
    /// Side of the square of rain that falls around the camera, metres.
    float rainArea = 60;
    /// Drops per second while it rains.
    float rainRate = 1500;
};

/// The light of track set `environment`: 1 a clear blue midday, 2 a warm low evening sun, 3 a
/// cool misty morning; each with its own rain. Any other number gives set 1.
WorldOptions worldForEnvironment(int environment);

/// Dresses a scene: sun, fog and ambient light (applied when the scene comes alive, not while
/// it is built in the background), the clear and rainy skies with a WeatherEffcetManager that
/// picks one, the rain (drops and, with sound, its loop) hung above `camera` by a
/// SnowController, a clear-day effect, the scene's one SkidMarks renderer, a
/// LayerCullingScript on the camera's object and, in photo mode only, a ScreenShotTaker.
/// `camera` may be null: the scene's first camera is used, and without one the rain stays put.
void dressWorld(engine::Scene& scene, engine::Camera* camera, const WorldOptions& options = {});

/// Photo mode adds the screenshot keys (P, R, S) to dressed scenes; off by default because
/// they would collide with driving.
void setPhotoMode(bool on);
bool photoMode();

}  // namespace effects
