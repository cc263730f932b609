// The null server: the state every game component reads back, and the CPU half of a frame
// (camera choice, per-layer distances, frustum culling, light choice).
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/geometry.h"
#include "platform/render/render_server.h"

namespace engine {
namespace {

// Builds a fresh render server without a driver for each test, then checks its stored state
// through getters and its frame decisions through the counters of lastFrameStats. The fixture
// prepares one cube mesh and one material, and cubeAt turns them into instances at a chosen
// position and layer. A frame is run either by render() with the server's own active camera or by
// render(desc) with a camera description passed in directly. The statistics describe the last
// frame, so they are read after the render call they belong to.
class NullServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Logging to stderr is switched outside the fixture object, so the setting outlives it and
        // TearDown has to turn it back on for the tests that follow.
        log::setStderr(false);
        server = createNullRenderServer({1280, 720});
        cube = server->createMesh(geometry::box({1, 1, 1}));
        white = server->createMaterial({});
    }
    void TearDown() override { log::setStderr(true); }

    InstanceId cubeAt(Vec3 p, int layer = 0) {
        InstanceDesc d;
        d.mesh = cube;
        d.material = white;
        d.transform = Mat4::translation(p);
        d.layer = layer;
        return server->createInstance(d);
    }

    std::unique_ptr<RenderServer> server;
    MeshId cube;
    MaterialId white;
};

TEST_F(NullServerTest, KeepsMaterialSwapsLightSwitchesAndEmission) {
    InstanceId checkpoint = cubeAt({0, 0, 10});
    MaterialId green = server->createMaterial({Color(0, 1, 0), Color(0, 0.4f, 0)});
    server->setInstanceMaterial(checkpoint, green);
    EXPECT_EQ(server->instance(checkpoint)->material, green);
    server->updateMaterial(green, {Color(0, 0.5f, 0)});
    EXPECT_EQ(server->material(green)->color, Color(0, 0.5f, 0));

    LightId brake = server->createLight({});
    server->setLightEnabled(brake, false);
    EXPECT_FALSE(server->light(brake)->enabled);
    server->setLightEnabled(brake, true);
    EXPECT_TRUE(server->light(brake)->enabled);

    EmitterId smoke = server->createEmitter({});
    server->setEmitting(smoke, false);
    EXPECT_FALSE(server->emitter(smoke)->emitting);

    SkyId clear = server->createSky({});
    SkyId rainy = server->createSky({Color(0.3f, 0.3f, 0.35f)});
    server->setSky(rainy);
    EXPECT_EQ(server->currentSky(), rainy);
    server->setSky(clear);
    EXPECT_EQ(server->currentSky(), clear);
    server->setAmbient(Color(0.3088235f, 0.2997405f, 0.2997405f, 1));
    EXPECT_EQ(server->ambient(), Color(0.3088235f, 0.2997405f, 0.2997405f, 1));
}

TEST_F(NullServerTest, IgnoresStaleAndUnknownIds) {
    InstanceId a = cubeAt({});
    server->destroyInstance(a);
    InstanceId b = cubeAt({});  // reuses the slot
    // The slot may be the same but the ids must differ. Otherwise the stale id a would reach the
    // new instance, and hiding a below would also hide b.
    EXPECT_NE(a, b);
    server->setInstanceVisible(a, false);
    EXPECT_FALSE(server->instance(a).has_value());
    EXPECT_TRUE(server->instance(b)->visible);
    EXPECT_FALSE(server->light(LightId{}).has_value());
    EXPECT_EQ(server->particleCount(EmitterId{12345}), 0);
    // A section that cannot be added is reported as -1, here because the strip id is a default one
    // that no create call returned.
    EXPECT_EQ(server->addSkidSection(SkidStripId{}, {}, Vec3::up(), 1, -1), -1);
}

TEST_F(NullServerTest, RejectsBrokenMeshesAndFailsCaptureCleanly) {
    MeshData broken = geometry::box({1, 1, 1});
    // A box has far fewer than 9999 vertices, so this one index points past the vertex data. The
    // mesh must be refused as a whole, with an id that tests false.
    broken.indices.back() = 9999;
    EXPECT_FALSE(server->createMesh(broken));
    EXPECT_FALSE(server->capture("/tmp/never.png", 4).ok());
}

TEST_F(NullServerTest, DrawsTheEnabledCameraWithTheHighestDepth) {
    CameraDesc low;
    low.depth = -1;
    CameraDesc high;
    high.depth = 5;
    CameraId a = server->createCamera(low);
    CameraId b = server->createCamera(high);
    CameraId tie = server->createCamera(high);
    EXPECT_EQ(server->activeCamera(), tie);  // the later one wins a tie
    high.enabled = false;
    server->setCamera(tie, high);
    // Changing the local description does nothing by itself; setCamera hands it to the server.
    // With both cameras of depth 5 disabled, the choice falls to the one of depth -1.
    server->setCamera(b, high);
    EXPECT_EQ(server->activeCamera(), a);
    server->render();
    EXPECT_EQ(server->lastFrameStats().camera, a);
    server->destroyCamera(a);
    // The two cameras left are disabled, so the result is an id that tests false, not a fallback
    // to one of them.
    EXPECT_FALSE(server->activeCamera());
}

// A camera at the origin looking along +Z with the cull distances of the game's layer script.
CameraDesc layerCamera() {
    CameraDesc c;
    // Layers given no distance of their own reach as far as this plane: a cube on layer 15 is
    // still drawn at 900 m, while layer 16 ends at 80 m.
    c.farPlane = 1000;
    c.layerCullDistances[14] = 120;
    c.layerCullDistances[16] = 80;
    c.layerCullDistances[21] = 60;
    return c;
}

struct CullCase {
    const char* name;
    Vec3 position;
    int layer;
    bool drawn;
};

// The pairs sit just either side of a limit, such as 79 and 81 m for layer 16's 80 m. The sideways
// cases lie far outside the view: 50 m left at 10 m ahead is about 79 degrees off the axis. A cube
// that is only partly in view, as in the last row, counts as seen.
const CullCase kCull[] = {
    {"layer16Inside", {0, 0, 79}, 16, true},      {"layer16Beyond", {0, 0, 81}, 16, false},
    {"layer15ToFarPlane", {0, 0, 900}, 15, true}, {"layer14Beyond", {0, 0, 121}, 14, false},
    {"layer21Inside", {0, 0, 59}, 21, true},      {"beyondFarPlane", {0, 0, 1002}, 0, false},
    {"behindCamera", {0, 0, -5}, 0, false},       {"leftOfView", {-50, 0, 10}, 0, false},
    {"aboveView", {0, 40, 10}, 0, false},         {"straddlesEdge", {0, 0, 0.5f}, 0, true},
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CullTest : public NullServerTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(CullTest, DrawsOnlyWhatTheCameraSees) {
    const CullCase& c = GetParam();
    cubeAt(c.position, c.layer);
    server->render(layerCamera());
    RenderStats s = server->lastFrameStats();
    // The count is taken before culling, so it is 1 even for the rows where nothing is drawn.
    EXPECT_EQ(s.instancesConsidered, 1);
    EXPECT_EQ(s.instancesDrawn, c.drawn ? 1 : 0);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CullTest, ::testing::ValuesIn(kCull),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Quality sets how far the camera sees, in the null server as in the drawn one: the far plane
// and every layer's distance shrink together.
struct ReachCase {
    GraphicsQuality quality;
    float farthestDrawn;  // metres along the view, for the far plane of 1000 m
};

TEST_F(NullServerTest, QualityScalesTheFarPlaneAndLayerDistances) {
    const ReachCase cases[] = {
        {GraphicsQuality::Low, 600}, {GraphicsQuality::Medium, 800}, {GraphicsQuality::High, 1000}};
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.quality));
        server->setQuality(c.quality);
        // At Low this is 600 / 1000 = 0.6, so layer 16 reaches 48 m and its cubes stand at 46 and
        // 50 m, while the layer 0 cubes stand at 595 and 605 m.
        const float scale = c.farthestDrawn / 1000;
        InstanceId near = cubeAt({0, 0, c.farthestDrawn - 5});
        InstanceId far = cubeAt({0, 0, c.farthestDrawn + 5});
        // Layer 16 reaches 80 m at full distance.
        InstanceId layerNear = cubeAt({0, 0, 80 * scale - 2}, 16);
        InstanceId layerFar = cubeAt({0, 0, 80 * scale + 2}, 16);
        server->render(layerCamera());
        RenderStats s = server->lastFrameStats();
        EXPECT_EQ(s.instancesDrawn, 2);
        EXPECT_EQ(s.culledByDistance, 1);  // the layer's
        EXPECT_EQ(s.culledByFrustum, 1);   // beyond the far plane
        // One server serves all three qualities, so cubes left behind would be counted again in
        // the next round.
        for (InstanceId id : {near, far, layerNear, layerFar}) server->destroyInstance(id);
    }
}

TEST_F(NullServerTest, CountsWhyThingsWereNotDrawn) {
    cubeAt({0, 0, 100}, 16);  // too far for its layer
    cubeAt({0, 0, -10});      // behind
    cubeAt({0, 0, 10});
    InstanceId hidden = cubeAt({0, 0, 12});
    server->setInstanceVisible(hidden, false);
    CameraDesc cam = layerCamera();
    // The mask holds one bit per layer; clearing bit 3 hides layer 3 and leaves the others as they
    // were.
    cam.layerMask &= ~(1u << 3);
    cubeAt({0, 0, 14}, 3);  // a layer the camera does not show
    server->render(cam);
    RenderStats s = server->lastFrameStats();
    // Five cubes exist, but the hidden one and the one on the masked layer are left out before
    // counting. The other three split into one too far, one behind and one drawn.
    EXPECT_EQ(s.instancesConsidered, 3);
    EXPECT_EQ(s.culledByDistance, 1);
    EXPECT_EQ(s.culledByFrustum, 1);
    EXPECT_EQ(s.instancesDrawn, 1);
}

TEST_F(NullServerTest, UsesTheNearestLightsThatReachTheView) {
    // The lights stand at 5, 15, ... 115 m straight ahead, more than enough to fill the limit, so
    // the count stops at kMaxLightsPerFrame.
    for (int i = 0; i < 12; ++i) {
        LightDesc l;
        l.position = {0, 0, 5.0f + 10.0f * i};
        l.range = 4;
        server->createLight(l);
    }
    LightDesc behind;
    // With a range of 4 m this light reaches only to z = -26, still behind the camera, so it must
    // not take a place.
    behind.position = {0, 0, -30};
    behind.range = 4;
    server->createLight(behind);
    LightDesc off;
    off.position = {0, 0, 2};
    // At 2 m this would be the nearest light of all, but being disabled rules it out.
    off.enabled = false;
    server->createLight(off);
    server->render(CameraDesc{});
    EXPECT_EQ(server->lastFrameStats().lightsUsed, RenderServer::kMaxLightsPerFrame);
}

}  // namespace
}  // namespace engine
