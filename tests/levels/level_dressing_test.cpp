// What the level scene stands around the road of the level it plays: the surfaces the road is
// drawn with, rails, supports that stand on the land below, the finish arch, and the light of
// the chosen track set. None of it may touch the driving: the autopilot tests guard that.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/WeatherEffcetManager.h"
#include "effects/looks.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "race/level_data.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "support/level_scene_fixture.h"

namespace {

using namespace engine;

class LevelDressing : public testing_support::LevelSceneTest,
                      public ::testing::WithParamInterface<int> {};

SurfaceTexture textureOf(const GameObject& o) {
    const auto* r = o.getComponent<MeshRenderer>();
    return r ? r->material.desc().texture : SurfaceTexture::None;
}

/// The objects directly or indirectly under `root` whose names start with `prefix`.
std::vector<GameObject*> named(GameObject& root, const std::string& prefix) {
    std::vector<GameObject*> out;
    std::vector<Transform*> todo{&root.transform()};
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        if (t->gameObject().name().rfind(prefix, 0) == 0) out.push_back(&t->gameObject());
        for (Transform* c : t->children()) todo.push_back(c);
    }
    return out;
}

bool hasCollider(const GameObject& o) {
    return o.getComponent<BoxCollider>() || o.getComponent<MeshCollider>() ||
           o.getComponent<SphereCollider>() || o.getComponent<CapsuleCollider>();
}

}  // namespace

TEST_P(LevelDressing, RoadRailsSupportsAndFinishWearTheirSurfacesAndStandWhereTheyShould) {
    const int n = GetParam();
    MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
    MConstants::CurrentLevelNumber = n;
    loadLevelScene();
    auto spec = level::loadLevel(level::numberedLevelFile(n));
    ASSERT_TRUE(spec);
    GameObject* levelObj = findByName("Level" + std::to_string(n), true);
    ASSERT_NE(levelObj, nullptr);

    GameObject* road = findByName("Track", true);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(textureOf(*road), SurfaceTexture::Asphalt);
    EXPECT_NE(road->getComponent<MeshCollider>(), nullptr) << "the road is driven on";
    for (auto [part, texture] : {std::pair{"Kerbs", SurfaceTexture::Kerb},
                                 std::pair{"Underside", SurfaceTexture::Concrete}}) {
        std::vector<GameObject*> found = named(*road, part);
        ASSERT_EQ(found.size(), 1u) << part;
        EXPECT_EQ(textureOf(*found[0]), texture) << part;
    }

    // Decoration is drawn and never solid.
    std::vector<GameObject*> rails = named(*levelObj, "Rails");
    std::vector<GameObject*> supports = named(*levelObj, "Supports");
    ASSERT_FALSE(rails.empty());
    ASSERT_FALSE(supports.empty());
    for (GameObject* o : rails) EXPECT_EQ(textureOf(*o), SurfaceTexture::Metal) << o->name();
    for (const char* kind : {"Rails", "Lamps", "Banners", "Supports", "FinishArch"})
        for (GameObject* o : named(*levelObj, kind)) EXPECT_FALSE(hasCollider(*o)) << o->name();

    // Supports go from the land's surface up to the road's underside, no further either way.
    GameObject* land = findByName("LandBelow", true);
    ASSERT_NE(land, nullptr);
    const float landTop = land->transform().position().y + 1;
    level::TrackLayout layout = level::layoutTrack(*spec);
    float roadLow = 1e9f, roadHigh = -1e9f;
    for (const level::CentrePoint& c : layout.centre) {
        roadLow = std::min(roadLow, c.position.y);
        roadHigh = std::max(roadHigh, c.position.y);
    }
    for (GameObject* o : supports) {
        EXPECT_EQ(textureOf(*o), SurfaceTexture::Concrete);
        Bounds b = o->getComponent<MeshRenderer>()->mesh.data().bounds();
        EXPECT_NEAR(b.min.y, landTop, 0.01f) << o->name();
        EXPECT_LE(b.max.y, roadHigh - spec->style.thickness + 0.01f) << o->name();
        EXPECT_GE(b.max.y, roadLow - spec->style.thickness - 0.01f) << o->name();
    }

    // A level raced to a finish has the arch over its last checkpoint; a survival one none.
    GameObject* arch = findByName("FinishArch", true);
    if (spec->checkpoints.empty()) {
        EXPECT_EQ(arch, nullptr);
        return;
    }
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(textureOf(*arch), SurfaceTexture::Metal);
    std::vector<GameObject*> beam = named(*arch, "FinishArchBeam");
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_EQ(textureOf(*beam[0]), SurfaceTexture::Gate);
    Vec3 finish = layout.at(spec->checkpoints.back()).position;
    EXPECT_LT(distance(arch->transform().position(), finish), 0.01f);
    GameObject* lastGate = findByName("CP" + std::to_string(spec->checkpoints.size()), true);
    ASSERT_NE(lastGate, nullptr);
    EXPECT_EQ(textureOf(*lastGate), SurfaceTexture::Gate);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelDressing,
                         ::testing::Range(1, level::numberedLevelCount() + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

using TrackSets = testing_support::LevelSceneTest;

TEST_F(TrackSets, TheChosenTrackSetLightsTheLevel) {
    MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
    MConstants::CurrentLevelNumber = 1;
    loadLevelScene();
    ASSERT_NE(PlayerDataController::Instance, nullptr);
    for (int set : {2, 3, 1}) {
        SCOPED_TRACE(set);
        PlayerDataController::Instance->playerData.CurrentEnvironment = set;
        loadLevelScene();
        const effects::WorldOptions world = effects::worldForEnvironment(set);
        // Clear or rain, the sun keeps its set's colour and way.
        EXPECT_EQ(RenderSettings::sun().color, world.sun.color);
        EXPECT_LT(distance(RenderSettings::sun().direction, world.sun.direction), 1e-5f);
        Camera* camera = findByName("MainCamera", true)->getComponent<Camera>();
        // Nothing past the fog's end is drawn, and rain draws the fog in.
        bool rain =
            SceneManager::activeScene().findObjectOfType<WeatherEffcetManager>()->isRaining();
        EXPECT_NEAR(camera->farClipPlane, (rain ? world.rainyFogEnd : world.fogEnd) + 20, 1e-3f);
    }
}
