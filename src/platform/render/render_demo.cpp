// render_demo: opens a window, builds a test scene (elevated track with a loop, six cars, sky,
// fog, rain, smoke, skid marks, point lights), spins a camera and reports frames per second.
//
//   render_demo [--frames N] [--capture out.png] [--factor F] [--view orbit|chase]
//               [--size WxH] [--vsync] [--clear] [--rainy] [--no-ui] [--parts LIST]
//
// Frames are drawn as fast as possible unless --vsync is given, so the figure is the renderer's
// headroom. Run it under Xvfb for software OpenGL: `Xvfb :7 -screen 0 1280x720x24 &`, then
// `DISPLAY=:7 render_demo --frames 600`.
#include <imgui.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render/geometry.h"
#include "platform/render/gl_render_server.h"
#include "platform/render/window.h"

using namespace engine;

namespace {

// Command line settings and their defaults. A frame count of 0 or less runs until the window is
// closed; parts is a comma-separated list of the scene groups to show.
struct Options {
    int frames = 600;
    std::string capture;
    int factor = 1;
    bool chase = false;
    // Also the fallback for --size: sscanf writes only the numbers it matches, so "800" changes
    // the width and keeps the height.
    int width = 1280, height = 720;
    bool vsync = false;
    bool rain = true;
    bool rainySky = false;
    bool ui = true;
    std::string parts = "sky,track,ground,scenery,cars,lights,rain,smoke,skids,ui";
    // The added commas make it match whole names: with parts "skids,ui", has("skid") looks for
    // ",skid," and finds nothing. A space after a comma would also prevent a match.
    bool has(const std::string& p) const {
        return ("," + parts + ",").find("," + p + ",") != std::string::npos;
    }
};

// Fills `o` from the arguments; an unknown one prints the usage text and returns false. When an
// option is repeated, the later value wins.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the following argument by moving i past it. When there is none it yields an
        // empty string, which atoi turns into 0, so a bare --frames at the end means an endless
        // run.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--frames")
            o.frames = std::atoi(next());
        else if (a == "--capture")
            o.capture = next();
        else if (a == "--factor")
            o.factor = std::atoi(next());
        else if (a == "--view")
            o.chase = std::strcmp(next(), "chase") == 0;
        else if (a == "--size")
            std::sscanf(next(), "%dx%d", &o.width, &o.height);
        else if (a == "--vsync")
            o.vsync = true;
        else if (a == "--clear")
            o.rain = false;
        else if (a == "--rainy")
            o.rainySky = true;
        else if (a == "--no-ui")
            o.ui = false;
        else if (a == "--parts")
            o.parts = next();
        else {
            std::fprintf(
                stderr,
                "usage: render_demo [--frames N] [--capture out.png] [--factor F] "
                "[--view orbit|chase] [--size WxH] [--vsync] [--clear] [--rainy] [--no-ui]\n"
                "       [--parts sky,track,ground,scenery,cars,lights,rain,smoke,skids,ui]\n");
            return false;
        }
    }
    return true;
}

// A pose along the whole circuit, for cars and the chase camera.
struct Lap {
    std::vector<geometry::TrackPose> poses;
    std::vector<float> distanceAt;  // metres from the start to each pose

    // Blends the two poses on either side of the given distance. Needs at least two poses,
    // distances that never decrease and a total above zero. The search is linear from the start of
    // the lap.
    geometry::TrackPose at(float metres) const {
        float total = distanceAt.back();
        // The second fmod brings negative distances into range: with a total of 500, -9 becomes
        // 491 and 509 becomes 9.
        metres = std::fmod(std::fmod(metres, total) + total, total);
        size_t i = 1;
        while (i + 1 < distanceAt.size() && distanceAt[i] < metres) ++i;
        float span = distanceAt[i] - distanceAt[i - 1];
        // Two poses at the same spot give a zero span; t = 0 then avoids dividing by it.
        float t = span > 0 ? (metres - distanceAt[i - 1]) / span : 0;
        return {lerp(poses[i - 1].position, poses[i].position, t),
                slerp(poses[i - 1].rotation, poses[i].rotation, t)};
    }
};

// One car and its handles into the render server. Only some cars get brake lights, police lights
// or roof lamps; for the others those ids keep their default value, so the frame loop tests the id
// or the car's index before using them.
struct Car {
    InstanceId body;
    InstanceId wheels[4];
    geometry::VehicleShape shape;
    float distance = 0, speed = 0;
    LightId brake[2];
    LightId police[2];
    MaterialId lampOn[2], lampOff[2];
    InstanceId lamps[2];
    InstanceId bar;
    // Last section laid by each rear wheel, handed back to join the next one to it; -1 until the
    // first is laid.
    int skid[2] = {-1, -1};
};

// The offset is in the pose's own axes, so it is rotated before being added to the position.
Mat4 poseMatrix(const geometry::TrackPose& p, Vec3 offset = {}) {
    return Mat4::trs(p.position + p.rotation * offset, p.rotation, Vec3::one());
}

}  // namespace

// Builds the scene once, then on each frame moves the cars, lights, emitters and camera before
// updating and rendering, and finally prints timings and writes the picture if one was asked for.
// Returns 2 for bad arguments and 1 when the window, the server or the capture fails.
int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) return 2;

    WindowConfig wc;
    wc.width = opt.width;
    wc.height = opt.height;
    wc.title = "Varnok render demo";
    wc.vsync = opt.vsync;
    wc.resizable = true;
    // Declared before the server, so it is destroyed after it; the server must not outlive its
    // window.
    auto window = Window::open(wc);
    if (!window) {
        std::fprintf(stderr, "render_demo: %s\n", window.error().c_str());
        return 1;
    }
    GlRenderOptions ro;
    // Either --no-ui or a parts list without "ui" keeps ImGui from starting.
    ro.ui = opt.ui && opt.has("ui");
    auto made = createGlRenderServer(**window, ro);
    if (!made) {
        std::fprintf(stderr, "render_demo: %s\n", made.error().c_str());
        return 1;
    }
    RenderServer& rs = **made;

    // --- Environment ---------------------------------------------------------------------------
    SkyId clearSky =
        rs.createSky({Color::hex(0x2d6cc4), Color::hex(0xdce9f3), Color::hex(0xa7b5bf), 0.8f});
    SkyId rainySky =
        rs.createSky({Color::hex(0x59636e), Color::hex(0xa9b0b6), Color::hex(0x7d848a), 0.15f});
    rs.setSky(!opt.has("sky") ? SkyId{} : opt.rainySky ? rainySky : clearSky);
    rs.setSun({Vec3{-0.45f, -0.75f, 0.5f}.normalized(), Color::hex(0xfff0d8),
               opt.rainySky ? 0.55f : 0.95f});
    rs.setAmbient(opt.rainySky ? Color(0.3088235f, 0.2997405f, 0.2997405f) : Color::hex(0x7f8ea3));
    FogDesc fog;
    fog.enabled = true;
    fog.start = 60;
    fog.end = 520;
    rs.setFog(fog);

    MaterialId white = rs.createMaterial({});
    // Gives an empty id when lights are left out, which code that keeps the id can test for.
    auto addLight = [&](const LightDesc& d) {
        return opt.has("lights") ? rs.createLight(d) : LightId{};
    };
    int instanceCount = 0;
    // Scene parts can be left out to see what each costs.
    std::string part = "track";
    // Reads `part` through its reference at each call, so assigning `part` switches the group for
    // all later placements. A mesh of a group that is left out yields an empty id and is not
    // counted.
    auto place = [&](MeshId mesh, MaterialId mat, const Mat4& m, int layer = 0) {
        if (!opt.has(part)) return InstanceId{};
        ++instanceCount;
        return rs.createInstance({mesh, mat, m, layer, true});
    };

    // --- Track: a closed circuit 40 m up, with two loops and banked turns ------------------------
    const float height = 40;
    geometry::TrackStyle style;
    style.road = Color::hex(0x5a5e66);
    std::vector<geometry::TrackPiece> pieces;
    pieces.push_back(geometry::straight(30, style));
    pieces.push_back(geometry::ramp(30, 6, geometry::RampShape::Smooth, style));
    pieces.push_back(geometry::loop(14, 13, style));
    pieces.push_back(geometry::straight(20, style));
    pieces.push_back(geometry::bankedCurve(35, 90, geometry::Turn::Left, 18, style));
    pieces.push_back(geometry::straight(50, style));
    pieces.push_back(geometry::curve(35, 90, geometry::Turn::Left, style));
    pieces.push_back(geometry::straight(20, style));
    pieces.push_back(geometry::ramp(30, -6, geometry::RampShape::Smooth, style));
    pieces.push_back(geometry::loop(14, 13, style));
    pieces.push_back(geometry::straight(16, style));
    pieces.push_back(geometry::bankedCurve(35, 90, geometry::Turn::Left, 18, style));
    pieces.push_back(geometry::straight(24, style));
    pieces.push_back(geometry::curve(35, 90, geometry::Turn::Left, style));

    Lap lap;
    // World transform of the start of the next piece. Each piece's end transform is multiplied on
    // below, so changing one piece moves all that follow it.
    Mat4 at = Mat4::translation({-40, height, -60});
    MeshId pillar = rs.createMesh(geometry::cylinder(0.9f, 1, 10, Color::hex(0x9b948a), 10));
    for (const geometry::TrackPiece& p : pieces) {
        MeshId mesh = rs.createMesh(p.mesh);
        place(mesh, white, at);
        for (size_t i = 0; i < p.path.size(); ++i) {
            geometry::TrackPose pose = p.path[i];
            pose.position = at.transformPoint(pose.position);
            Mat4 rot = at * Mat4::rotation(pose.rotation);
            // The path is given relative to its piece, so the world rotation is rebuilt from the
            // turned forward and up vectors.
            pose.rotation = Quat::lookRotation(rot.transformVector(Vec3::forward()),
                                               rot.transformVector(Vec3::up()));
            if (!lap.poses.empty() && i == 0) continue;  // shared with the previous piece's end
            // Sums straight lines between neighbouring poses, so on curves the distance is
            // slightly less than the true arc.
            float d = lap.poses.empty() ? 0
                                        : lap.distanceAt.back() +
                                              distance(lap.poses.back().position, pose.position);
            lap.poses.push_back(pose);
            lap.distanceAt.push_back(d);
            // Pillars under level road every few poses, reaching down to the ground.
            Vec3 up = pose.rotation.up();
            // An up.y of 0.99 allows about 8 degrees of tilt, which keeps pillars away from
            // steeper slopes, banks and loops. Within a piece, poses 3, 9, 15 and so on qualify.
            if (up.y > 0.99f && i % 6 == 3) {
                float top = pose.position.y - 0.6f;
                // Stretches the one metre cylinder from one metre below ground to just under the
                // road: top = 39.4 gives centre 19.2 and height 40.4, so it spans -1 to 39.4.
                place(pillar, white,
                      Mat4::trs({pose.position.x, top * 0.5f - 0.5f, pose.position.z},
                                Quat::identity(), {1, top + 1, 1}));
            }
        }
        at = at * p.endTransform();
    }
    // A balancing beam between two floating platforms beside the circuit.
    MeshId platform = rs.createMesh(geometry::box({16, 2, 16}, Color::hex(0x8c8478)));
    MeshId beam = rs.createMesh(geometry::narrowBeam(50, 1.6f).mesh);
    // The platforms are 16 m deep around z = -20 and z = 46, so their facing edges lie at -12 and
    // 38. The 50 m beam starts at -12 and exactly bridges that gap, at the height of their tops, y
    // = 31.
    place(platform, white, Mat4::translation({90, 30, -20}));
    place(platform, white, Mat4::translation({90, 30, 46}));
    place(beam, white, Mat4::translation({90, 31, -12}));
    MeshId arch = rs.createMesh(geometry::arch(12, 9, 1.2f, 1.5f, 12, Color::hex(0xe0d6c4)));
    place(arch, white, Mat4::translation({90, 31, -20}));

    // Checkpoints: rings over the road, one already passed (green).
    MeshId ring = rs.createMesh(geometry::checkpointRing(6, 0.45f));
    MaterialId ringArmed = rs.createMaterial({Color::hex(0xffb020), Color::hex(0x603800)});
    MaterialId ringPassed = rs.createMaterial({Color::hex(0x30d050), Color::hex(0x0c5018)});
    std::vector<InstanceId> rings;
    // Metres along the lap. Lap::at wraps them, so on a shorter track a ring would come round to
    // an earlier place.
    for (float d : {20.0f, 170.0f, 330.0f, 470.0f})
        rings.push_back(place(ring, ringArmed, poseMatrix(lap.at(d))));
    rs.setInstanceMaterial(rings[0], ringPassed);
    MeshId gate = rs.createMesh(geometry::checkpointGate(11, 6, 0.7f, Color::hex(0xf2f2f2)));
    place(gate, white, poseMatrix(lap.at(0)));

    // Ground far below, with trees and rocks.
    MeshId ground = rs.createMesh(geometry::box({3000, 2, 3000}, Color::hex(0x6f9a4a)));
    part = "ground";
    place(ground, white, Mat4::translation({0, -1, 0}));
    part = "scenery";
    MeshId trunk = rs.createMesh(geometry::cylinder(0.4f, 4, 8, Color::hex(0x6b4a2e)));
    MeshId crown = rs.createMesh(geometry::box({3.2f, 3.6f, 3.2f}, Color::hex(0x3f7a34)));
    MeshId rock = rs.createMesh(geometry::box({4, 2.5f, 3}, Color::hex(0x8d8a83)));
    uint32_t seed = 12345;
    // A fixed seed gives the same scenery on each run. The low 8 bits are dropped and the other 24
    // scaled to a value from 0 up to, but not including, 1.
    auto rnd = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 160; ++i) {
        // Braced arguments are evaluated left to right, so x is drawn before z with any compiler.
        Vec3 p{rnd() * 400 - 200, 0, rnd() * 400 - 200};
        Quat yaw = Quat::angleAxis(rnd() * 360, Vec3::up());
        // One in four is a rock, the rest are trees. The last argument of each placement is the
        // layer, which has its own draw distance in the camera setup below.
        if (i % 4 == 3) {
            place(rock, white, Mat4::trs(p + Vec3{0, 1, 0}, yaw, Vec3::one() * (0.6f + rnd())), 14);
        } else {
            float s = 0.8f + rnd() * 0.6f;
            // At scale 1 the trunk spans 0 to 4 m and the crown 3.4 to 7 m, so they overlap. The
            // heights are multiplied by s as well, to keep the two joined at other scales.
            place(trunk, white, Mat4::trs(p + Vec3{0, 2 * s, 0}, yaw, Vec3::one() * s), 16);
            place(crown, white, Mat4::trs(p + Vec3{0, 5.2f * s, 0}, yaw, Vec3::one() * s), 16);
        }
    }

    // --- Cars ----------------------------------------------------------------------------------
    part = "cars";
    const uint32_t colours[6] = {0xd9342b, 0x2a62d4, 0xf2c230, 0x2fae5a, 0xeeeeee, 0x8a3fc0};
    std::vector<Car> cars(6);
    MeshId wheelMesh = rs.createMesh(geometry::wheel(0.34f, 0.26f));
    geometry::LightBarShape bar = geometry::policeLightBar();
    MeshId barMesh = rs.createMesh(bar.base);
    MeshId lampMesh = rs.createMesh(bar.lamp);
    for (size_t i = 0; i < cars.size(); ++i) {
        Car& c = cars[i];
        geometry::VehicleStyle st;
        st.body = Color::hex(colours[i]);
        if (i == 4) st.body = Color::hex(0x1b2a4a);  // the police car
        c.shape = geometry::carBody(4.2f, st);
        MeshId body = rs.createMesh(c.shape.body);
        c.body = place(body, white, Mat4::identity());
        for (InstanceId& w : c.wheels) w = place(wheelMesh, white, Mat4::identity());
        // Cars start 30 m apart, from 12 to 162 m, and those further ahead are faster, from 14 to
        // 21.5 m/s, so the gaps widen at first.
        c.distance = 12.0f + 30.0f * static_cast<float>(i);
        c.speed = 14.0f + 1.5f * static_cast<float>(i);
        if (i < 2)
            for (LightId& l : c.brake)
                l = addLight({LightType::Point, {}, {}, Color::hex(0xff2010), 1.6f, 5.0f});
        if (i == 4) {
            c.bar = place(barMesh, white, Mat4::identity());
            const Color lamp[2] = {Color::hex(0xff2020), Color::hex(0x2050ff)};
            for (int k = 0; k < 2; ++k) {
                // Both lamp states get their material here, so flashing in the frame loop only
                // swaps ids and creates nothing.
                c.lampOn[k] = rs.createMaterial({lamp[k], lamp[k], true});
                c.lampOff[k] = rs.createMaterial(
                    {Color(lamp[k].r * 0.35f, lamp[k].g * 0.35f, lamp[k].b * 0.35f)});
                c.lamps[k] = place(lampMesh, c.lampOff[k], Mat4::identity());
                c.police[k] = addLight({LightType::Point, {}, {}, lamp[k], 3.0f, 14.0f});
            }
        }
    }
    // Lamp posts with warm spot lights at the start gate.
    MeshId post = rs.createMesh(geometry::box({0.25f, 7, 0.25f}, Color::hex(0x44474d)));
    for (float side : {-1.0f, 1.0f}) {
        geometry::TrackPose p = lap.at(60);
        // The foot of the post, 6.2 m to one side of the road's centre. The 7 m post is raised by
        // half its height to stand on it.
        Vec3 base = p.position + p.rotation.right() * (side * 6.2f);
        place(post, white, Mat4::translation(base + Vec3{0, 3.5f, 0}));
        LightDesc l;
        l.type = LightType::Spot;
        l.position = base + Vec3{0, 7, 0};
        // Given in world axes, unlike the post's place, which follows the road. It leans towards
        // the road where the road's right is +x, so moving the posts to a stretch with another
        // heading means turning it too.
        l.direction = Vec3{-side * 0.4f, -1, 0}.normalized();
        l.color = Color::hex(0xffd9a0);
        l.intensity = 2.0f;
        l.range = 16;
        l.spotAngle = 80;
        addLight(l);
    }

    // --- Effects -------------------------------------------------------------------------------
    EmitterDesc rain;
    rain.rate = 1500;
    rain.lifetimeMin = rain.lifetimeMax = 1.3f;
    // In 1.3 s a drop falls 26 to 31 m at these speeds, enough to pass the camera from an emitter
    // 25 m above it.
    rain.speedMin = 20;
    rain.speedMax = 24;
    rain.direction = {0, -1, 0};
    rain.spreadDegrees = 2;
    rain.shape = EmitterShape::Box;
    rain.shapeSize = {60, 1, 60};
    rain.sizeStart = rain.sizeEnd = 0.05f;
    rain.stretch = 0.04f;
    rain.nearFade = 4;
    rain.colors = {{0, Color(0.78f, 0.82f, 0.9f, 0.5f)}, {1, Color(0.78f, 0.82f, 0.9f, 0.5f)}};
    // Must exceed rate times lifetime, 1500 * 1.3 = 1950, or births would be cut off at the limit.
    rain.maxParticles = 2200;
    rain.emitting = opt.rain && opt.has("rain");
    EmitterId rainId = rs.createEmitter(rain);

    EmitterDesc smoke;
    smoke.rate = 40;
    smoke.lifetimeMin = 1.2f;
    smoke.lifetimeMax = 2.0f;
    smoke.speedMin = 0.5f;
    smoke.speedMax = 1.5f;
    smoke.spreadDegrees = 40;
    smoke.sizeStart = 0.6f;
    smoke.sizeEnd = 2.6f;
    // Upward gravity makes the smoke rise, and with drag 0.8 its speed settles near 0.6 / 0.8 =
    // 0.75 m/s.
    smoke.gravity = {0, 0.6f, 0};
    smoke.drag = 0.8f;
    smoke.colors = {{0, Color(0.85f, 0.85f, 0.85f, 0.55f)}, {1, Color(0.9f, 0.9f, 0.9f, 0)}};
    smoke.emitting = opt.has("smoke");
    EmitterId smokeId = rs.createEmitter(smoke);

    EmitterDesc sparks;
    // No steady emission: sparks come only from the bursts in the frame loop.
    sparks.rate = 0;
    sparks.lifetimeMin = 0.3f;
    sparks.lifetimeMax = 0.7f;
    sparks.speedMin = 4;
    sparks.speedMax = 9;
    sparks.spreadDegrees = 70;
    sparks.sizeStart = 0.12f;
    sparks.sizeEnd = 0.04f;
    sparks.gravity = {0, -9.81f, 0};
    sparks.stretch = 0.03f;
    sparks.blend = ParticleBlend::Additive;
    sparks.colors = {{0, Color(1, 0.85f, 0.4f, 1)}, {1, Color(1, 0.3f, 0.05f, 0)}};
    EmitterId sparksId = rs.createEmitter(sparks);

    SkidStripDesc skidDesc;
    skidDesc.maxSections = 2048;
    skidDesc.width = 0.26f;
    SkidStripId skids = rs.createSkidStrip(skidDesc);

    // --- Camera and the UI overlay -------------------------------------------------------------
    CameraDesc cam;
    cam.fieldOfView = 60;
    cam.nearPlane = 0.3f;
    cam.farPlane = 900;
    // Draw distances for the rocks (layer 14, 120 m) and the trees (layer 16, 240 m).
    cam.layerCullDistances[14] = 120;
    cam.layerCullDistances[16] = 80 * 3;
    CameraId camId = rs.createCamera(cam);

    float shownFps = 0;
    // Captures locals by reference, so it may run only while they exist, and it shows the value
    // shownFps has when it is called.
    rs.setUiCallback([&] {
        ImGui::SetNextWindowPos(ImVec2(12, 12));
        ImGui::Begin("demo", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoInputs);
        RenderStats s = rs.lastFrameStats();
        ImGui::Text("Varnok render demo  %.0f fps", shownFps);
        ImGui::Text("%d of %d drawn, %d draw calls, %d particles", s.instancesDrawn,
                    s.instancesConsidered, s.drawCalls, s.particlesDrawn);
        ImGui::End();
    });

    // --- Frames --------------------------------------------------------------------------------
    using Clock = std::chrono::steady_clock;
    const float dt = 1.0f / 60;  // fixed simulation step: the picture is the same at any speed
    std::vector<double> frameMs;
    // An endless run may have a negative count, which would turn into a huge size_t without the
    // clamp.
    frameMs.reserve(static_cast<size_t>(std::max(opt.frames, 0)));
    float t = 0;
    auto start = Clock::now(), windowStart = start;
    double cpuAtStart = 0;
    int windowFrames = 0;
    // The first frames compile shaders on first use; they are left out of the figures.
    const int warmup = 30;
    // Negative numbers are the warm-up: for 600 frames the loop runs from -30 to 599. Simulated
    // time advances during the warm-up too, so frame 0 begins near t = 0.5 s.
    for (int frame = -warmup; opt.frames <= 0 || frame < opt.frames; ++frame) {
        // Restarts the clocks and drops the warm-up timings. Processor time counts from the start
        // of the process, so its value here is kept and subtracted at the end.
        if (frame == 0) {
            start = windowStart = Clock::now();
            frameMs.clear();
            rusage r{};
            getrusage(RUSAGE_SELF, &r);
            cpuAtStart = r.ru_utime.tv_sec + r.ru_stime.tv_sec +
                         (r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
        }
        auto f0 = Clock::now();
        WindowEvents ev = (*window)->pollEvents();
        // Leaves before this frame is timed, so the figures cover finished frames only.
        if (ev.quit) break;
        t += dt;

        for (size_t i = 0; i < cars.size(); ++i) {
            Car& c = cars[i];
            // Grows without wrapping. Lap::at wraps it for the pose, while the wheel angle below
            // stays continuous across the start.
            c.distance += c.speed * dt;
            geometry::TrackPose p = lap.at(c.distance);
            Mat4 m = poseMatrix(p);
            rs.setInstanceTransform(c.body, m);
            for (int w = 0; w < 4; ++w) {
                // Rolling without slip: distance over radius is the angle in radians. At a radius
                // of 0.34 m, 1 m turns the wheel about 168 degrees.
                Quat spin =
                    Quat::angleAxis(c.distance / c.shape.wheelRadius * kRadToDeg, Vec3::right());
                rs.setInstanceTransform(c.wheels[w],
                                        m * Mat4::trs(c.shape.wheelOffsets[w], spin, Vec3::one()));
            }
            // Rear wheels lay tyre marks.
            for (int k = 0; k < 2; ++k) {
                // Wheel offsets 2 and 3 are the rear pair; going down by the radius in the car's
                // own axes gives the point on the road, in loops as well.
                Vec3 contact = p.position + p.rotation * (c.shape.wheelOffsets[2 + k] -
                                                          Vec3{0, c.shape.wheelRadius, 0});
                // Only cars 0, 2 and 4 lay marks. The returned index goes in again on the next
                // frame, which links the sections of one wheel.
                if (i % 2 == 0 && opt.has("skids"))
                    c.skid[k] = rs.addSkidSection(skids, contact, p.rotation.up(), 0.9f, c.skid[k]);
            }
            // Brakes for one second in three, shifted by a second from car to car: at t = 0.5 car
            // 0 brakes and car 1 does not, at t = 2.5 it is the other way round.
            bool braking = std::fmod(t + static_cast<float>(i), 3.0f) < 1.0f;
            for (int k = 0; k < 2; ++k)
                if (c.brake[k]) {
                    rs.setLightPose(
                        c.brake[k],
                        p.position + p.rotation * (c.shape.brakeLightOffsets[k] - Vec3{0, 0, 0.3f}),
                        {});
                    rs.setLightEnabled(c.brake[k], braking);
                }
            if (i == 4) {
                rs.setInstanceTransform(c.bar, m * Mat4::translation(c.shape.roofOffset));
                // A step lasts 0.1 s and the cycle 1.2 s. Red is lit at steps 0 and 2, blue at 4
                // and 6, and both are dark otherwise.
                int step = static_cast<int>(t * 10) % 12;  // the twelve-step flash pattern
                bool red = step == 0 || step == 2, blue = step == 4 || step == 6;
                const Vec3 offs[2] = {bar.redLampOffset, bar.blueLampOffset};
                for (int k = 0; k < 2; ++k) {
                    bool on = k == 0 ? red : blue;
                    Mat4 lm = m * Mat4::translation(c.shape.roofOffset + offs[k]);
                    rs.setInstanceTransform(c.lamps[k], lm);
                    rs.setInstanceMaterial(c.lamps[k], on ? c.lampOn[k] : c.lampOff[k]);
                    rs.setLightPose(c.police[k], lm.transformPoint({0, 0.4f, 0}), {});
                    rs.setLightEnabled(c.police[k], on);
                }
            }
            if (i == 1)
                rs.setEmitterTransform(smokeId, p.position + p.rotation * Vec3{0, 0.3f, -2.0f},
                                       p.rotation);
            // Every 45 frames, or 0.75 simulated seconds. Warm-up numbers run from -30 to -1 and
            // are not multiples of 45, so the first burst falls on frame 0. The emitter is moved
            // first because a burst starts at its current position.
            if (i == 3 && frame % 45 == 0) {
                rs.setEmitterTransform(sparksId, p.position + p.rotation * Vec3{0, 0.2f, -2.1f},
                                       p.rotation);
                if (opt.has("smoke")) rs.burst(sparksId, 60);
            }
        }

        if (opt.chase) {
            // The camera rides 9 m behind car 0 on the same lap and 3.2 m above the road, so it
            // follows the track rather than cutting corners.
            geometry::TrackPose p = lap.at(cars[0].distance - 9);
            cam.position = p.position + p.rotation.up() * 3.2f;
            Vec3 target =
                lap.at(cars[0].distance).position + lap.at(cars[0].distance).rotation.up() * 1.2f;
            // Taking the road's up vector makes the camera roll with banks and loops.
            cam.rotation = Quat::lookRotation(target - cam.position, p.rotation.up());
        } else {
            // 12 degrees a second, a full circle in 30 simulated seconds, at a radius of 120 m
            // around the point looked at and 24 m above it.
            float a = t * 12.0f * kDegToRad;
            cam.position = {std::sin(a) * 120, 62, std::cos(a) * 120 - 20};
            cam.rotation = Quat::lookRotation(Vec3{0, 38, -20} - cam.position);
        }
        rs.setCamera(camId, cam);
        // The rain hangs above the camera, turned with its heading only.
        float yaw = cam.rotation.eulerAngles().y;
        // Leaving out pitch and roll keeps the rain box level when the camera tilts.
        Quat heading = Quat::euler(0, yaw, 0);
        rs.setEmitterTransform(rainId, cam.position + heading * Vec3{0, 25, -7}, heading);

        // Comes after all the transforms, so that emitters lay this step's particles up to their
        // new position and the picture shows the new poses.
        rs.update(dt);
        rs.render();
        (*window)->swap();

        auto f1 = Clock::now();
        // Covers event polling, scene changes, drawing and the swap, so with --vsync it includes
        // any wait for the display.
        frameMs.push_back(std::chrono::duration<double, std::milli>(f1 - f0).count());
        ++windowFrames;
        double w = std::chrono::duration<double>(f1 - windowStart).count();
        // Averaging over at least half a second steadies the number shown: 30 frames in 0.5 s read
        // as 60.
        if (w >= 0.5) {
            shownFps = static_cast<float>(windowFrames / w);
            windowFrames = 0;
            windowStart = f1;
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Processor time of every thread (ours and the software rasteriser's), less sensitive than
    // wall time to other work on a shared machine.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // User and system time, with microseconds turned into seconds, less what was used before frame
    // 0.
    double cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
                 (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6 - cpuAtStart;
    int frames = static_cast<int>(frameMs.size());
    // Closing the window at once can leave no timings; the divisions and the sorted lookups below
    // need at least one.
    if (frames > 0) {
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        RenderStats s = rs.lastFrameStats();
        // The percentiles are read from the ascending list: with 600 frames the median is entry
        // 300 and the 99th percentile entry 594, counting from 0.
        std::printf(
            "render_demo: %d frames in %.2f s: %.1f fps (median %.2f ms, 99th %.2f ms, "
            "worst %.2f ms)\n",
            frames, seconds, frames / seconds, sorted[sorted.size() / 2],
            sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)], sorted.back());
        std::printf("render_demo: processor time %.2f ms per frame (all threads)\n",
                    cpu * 1000 / frames);
        std::printf(
            "render_demo: %d instances, last frame %d drawn (%d by distance, %d by frustum "
            "culled), %d triangles, %d draw calls, %d lights, %d particles\n",
            instanceCount, s.instancesDrawn, s.culledByDistance, s.culledByFrustum,
            s.trianglesDrawn, s.drawCalls, s.lightsUsed, s.particlesDrawn);
    }
    // Done after the figures are taken, so the cost of writing the picture is not in them.
    if (!opt.capture.empty()) {
        Status st = rs.capture(opt.capture, opt.factor);
        if (!st.ok()) {
            std::fprintf(stderr, "render_demo: %s\n", st.error().c_str());
            return 1;
        }
        std::printf("render_demo: wrote %s\n", opt.capture.c_str());
    }
    return 0;
}
