// The window and the OpenGL server. Without a display the window must fail cleanly, and the
// drawing test asks SDL for its off-screen driver instead (software OpenGL through EGL); it skips
// if even that is missing. Sanitizer builds skip drawing, since the OpenGL driver keeps
// allocations the leak checker would report.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/render/geometry.h"
#include "platform/render/gl_render_server.h"
#include "platform/render/window.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARNOK_RENDER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNOK_RENDER_SANITIZED 1
#endif
#endif

namespace engine {
namespace {

bool haveDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

TEST(Window, FailsWithAMessageWithoutADisplay) {
    if (haveDisplay()) GTEST_SKIP() << "a display is present";
    auto w = Window::open();
    ASSERT_FALSE(w.ok());
    EXPECT_FALSE(w.error().empty());
}

struct Rgb {
    int r, g, b;
};

TEST(GlRenderServer, DrawsLitFoggedSceneAndCapturesIt) {
#ifdef VARNOK_RENDER_SANITIZED
    GTEST_SKIP() << "sanitizer build";
#endif
    if (!haveDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    log::setStderr(false);
    WindowConfig wc;
    wc.width = 160;
    wc.height = 90;
    wc.vsync = false;
    auto window = Window::open(wc);
    if (!window.ok()) GTEST_SKIP() << window.error();
    auto made = createGlRenderServer(**window);
    ASSERT_TRUE(made.ok()) << made.error();
    RenderServer& rs = **made;

    SkyDesc sky;
    sky.top = sky.horizon = sky.bottom = Color(0, 0, 1);
    sky.sunGlow = 0;
    rs.setSky(rs.createSky(sky));
    rs.setSun({Vec3{0, 0, 1}, Color::white(), 1});  // straight into the view: lights the front
    rs.setAmbient(Color::black());
    MeshId box = rs.createMesh(geometry::box({2, 2, 2}));
    MaterialId red = rs.createMaterial({Color(1, 0, 0)});
    InstanceId inst = rs.createInstance({box, red, Mat4::translation({0, 0, 6}), 0, true});
    CameraDesc cam;
    rs.createCamera(cam);
    bool uiCalled = false;
    rs.setUiCallback([&] { uiCalled = true; });
    rs.render();
    window.value()->swap();
    EXPECT_TRUE(uiCalled);
    EXPECT_EQ(rs.lastFrameStats().instancesDrawn, 1);

    const auto dir = std::filesystem::temp_directory_path();
    const std::string path = (dir / "varnok_render_capture.png").string();
    ASSERT_TRUE(rs.capture(path, 2).ok());
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    const Extent drawn = window.value()->drawableSize();
    EXPECT_EQ(w, drawn.width * 2);
    EXPECT_EQ(h, drawn.height * 2);
    auto at = [&](int x, int y) {
        const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    // The box faces the camera: lit red in the middle. Its back face is culled, so the faces
    // seen are the front ones. The corner shows the sky; the top row is the top of the image.
    Rgb mid = at(w / 2, h / 2), corner = at(2, 2);
    EXPECT_GT(mid.r, 200);
    EXPECT_LT(mid.b, 40);
    EXPECT_LT(corner.r, 40);
    EXPECT_GT(corner.b, 200);
    stbi_image_free(px);

    // Fog swallows the box when it ends before the box.
    FogDesc fog;
    fog.enabled = true;
    fog.colorFromSky = false;
    fog.color = Color(0, 1, 0);
    fog.start = 0;
    fog.end = 1;
    rs.setFog(fog);
    rs.render();
    ASSERT_TRUE(rs.capture(path, 1).ok());
    px = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    Rgb fogged = at(w / 2, h / 2);
    EXPECT_GT(fogged.g, 200);
    EXPECT_LT(fogged.r, 40);
    stbi_image_free(px);

    // A place that cannot be written fails with a message and leaves the server usable.
    Status bad = rs.capture((dir / "no such dir" / "x.png").string(), 1);
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(bad.error().empty());
    rs.setInstanceVisible(inst, false);
    rs.render();
    EXPECT_EQ(rs.lastFrameStats().instancesDrawn, 0);
    std::filesystem::remove(path);
    log::setStderr(true);
}

// Sunlight straight down on a chequered floor with a box hovering over it: the floor under the
// box is in shadow (at the qualities that have shadows) and the pattern shows on the floor.
TEST(GlRenderServer, ShadowsFallUnderThingsAndPatternsShowOnSurfaces) {
#ifdef VARNOK_RENDER_SANITIZED
    GTEST_SKIP() << "sanitizer build";
#endif
    if (!haveDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    log::setStderr(false);
    WindowConfig wc;
    wc.width = 160;
    wc.height = 90;
    wc.vsync = false;
    auto window = Window::open(wc);
    if (!window.ok()) GTEST_SKIP() << window.error();
    auto made = createGlRenderServer(**window);
    ASSERT_TRUE(made.ok()) << made.error();
    RenderServer& rs = **made;

    rs.setSun({Vec3{0, -1, 0}, Color::white(), 1});
    rs.setAmbient(Color(0.2f, 0.2f, 0.2f));
    MaterialDesc floorLook;
    floorLook.texture = SurfaceTexture::Gate;  // chequers of a quarter of the span: 1 m here
    floorLook.textureScale = 4;
    rs.createInstance({rs.createMesh(geometry::box({40, 0.2f, 40})), rs.createMaterial(floorLook),
                       Mat4::translation({0, -0.1f, 0}), 0, true});
    rs.createInstance({rs.createMesh(geometry::box({2, 2, 2})), rs.createMaterial({}),
                       Mat4::translation({0, 4, 0}), 0, true});
    CameraDesc cam;
    cam.position = {0, 12, -12};
    cam.rotation = Quat::lookRotation(Vec3{0, -1, 1}.normalized());
    rs.createCamera(cam);

    const auto dir = std::filesystem::temp_directory_path();
    const std::string path = (dir / "varnok_render_shadow.png").string();
    struct Seen {
        Rgb shaded, lit, light, dark;
    };
    auto look = [&](GraphicsQuality q) {
        rs.setQuality(q);
        rs.render();
        Seen seen{};
        EXPECT_TRUE(rs.capture(path, 2).ok());
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!px) {
            ADD_FAILURE() << "no capture";
            return seen;
        }
        const Mat4 vp =
            Mat4::perspective(cam.fieldOfView, float(w) / float(h), cam.nearPlane, cam.farPlane) *
            Mat4::view(cam.position, cam.rotation);
        auto at = [&](Vec3 world) {
            Vec3 ndc = vp.transformPoint(world);
            const Vec3 clip{
                vp.m[0][3] * world.x + vp.m[1][3] * world.y + vp.m[2][3] * world.z + vp.m[3][3], 0,
                0};
            ndc = ndc / clip.x;
            int x = std::clamp(int((ndc.x * 0.5f + 0.5f) * w), 0, w - 1);
            int y = std::clamp(int((0.5f - ndc.y * 0.5f) * h), 0, h - 1);
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            return Rgb{p[0], p[1], p[2]};
        };
        // Under the box, on a light square; beside it on light and dark squares.
        seen = {at({0.5f, 0, 0.5f}), at({4.5f, 0, 0.5f}), at({4.5f, 0, 4.5f}), at({5.5f, 0, 4.5f})};
        stbi_image_free(px);
        return seen;
    };

    for (GraphicsQuality q : {GraphicsQuality::Medium, GraphicsQuality::High}) {
        SCOPED_TRACE(static_cast<int>(q));
        const Seen s = look(q);
        EXPECT_GT(s.lit.g, 180);
        EXPECT_LT(s.shaded.g * 2, s.lit.g);  // the sun's share is gone, the ambient stays
        EXPECT_GT(s.shaded.g, 20);
        EXPECT_GT(s.light.g, s.dark.g + 100);
    }
    const Seen flat = look(GraphicsQuality::Low);  // no shadows at all
    EXPECT_NEAR(flat.shaded.g, flat.lit.g, 12);
    EXPECT_GT(flat.light.g, flat.dark.g + 100);
    std::filesystem::remove(path);
    log::setStderr(true);
}

}  // namespace
}  // namespace engine
