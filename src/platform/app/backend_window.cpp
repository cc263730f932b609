// The windowed backend: SDL window with OpenGL, the render server with the UI drawn over it, the
// sound card, and keyboard, mouse and gamepads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "platform/app/backend.h"
#include "platform/app/script_input.h"
#include "platform/audio/audio.h"
#include "platform/core/display.h"
#include "platform/core/log.h"
#include "platform/core/machine.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/input/sdl_input.h"
#include "platform/render/components.h"
#include "platform/render/gl_render_server.h"
#include "platform/render/sdl_events_internal.h"
#include "platform/render/ui_fonts.h"
#include "platform/render/window.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_draw.h"

namespace engine {
namespace {

/// The player's devices and the script's keys together, so a scripted run can be watched (and
/// taken over) in the window.
class MergedInputSource final : public InputSource {
  public:
    MergedInputSource(InputSource& devices, InputSource& script) : a_(devices), b_(script) {}
    void poll(double dt, InputState& out) override {
        InputState a, b;
        a_.poll(dt, a);
        b_.poll(dt, b);
        out = a;
        out.held |= b.held;
        out.pressed |= b.pressed;
        out.released |= b.released;
        out.repeated |= b.repeated;
        out.text += b.text;
        if (!a.gamepad.connected && b.gamepad.connected) {
            out.gamepad = b.gamepad;
            out.gamepadCount = b.gamepadCount;
        }
        auto stronger = [](float x, float y) { return std::abs(y) > std::abs(x) ? y : x; };
        out.virtualAxes = {stronger(a.virtualAxes.x, b.virtualAxes.x),
                           stronger(a.virtualAxes.y, b.virtualAxes.y)};
    }

  private:
    InputSource& a_;
    InputSource& b_;
};

class SdlForwarder final : public EventListener {
  public:
    explicit SdlForwarder(SdlInputSource& input) : input_(input) {}
    void onEvent(const SDL_Event& e) override { input_.handleSdlEvent(e); }

  private:
    SdlInputSource& input_;
};

/// Milliseconds of a fixed piece of shading-like arithmetic over a small picture, on this
/// thread, the best of three runs: what a software renderer spends per pixel, in miniature.
double timeFixedWork() {
    constexpr int kSide = 64, kPasses = 60;
    std::vector<float> picture(kSide * kSide, 0.0f);
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < 3; ++run) {
        auto start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < kPasses; ++pass) {
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    float u = float(x) / kSide, v = float(y) / kSide;
                    float n = std::sin(u * 7.1f + float(pass)) * std::cos(v * 5.3f - u);
                    float light = std::max(0.0f, n * 0.6f + 0.4f);
                    float& p = picture[size_t(y * kSide + x)];
                    p = p * 0.5f + std::sqrt(light * light + 0.25f * p);
                }
            }
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    // Read the picture so that the work cannot be left out.
    volatile float keep = picture[kSide + 1];
    (void)keep;
    return best;
}

class WindowBackend final : public Backend {
  public:
    WindowBackend(std::unique_ptr<Window> window, std::unique_ptr<RenderServer> server)
        : window_(std::move(window)),
          server_(std::move(server)),
          forwarder_(sdlInput_),
          merged_(sdlInput_, scriptedInput()) {
        window_->addListener(&forwarder_);
        resetScriptedInput();
        Input::setSource(&merged_);
        Audio::start(/*headless=*/false);
        // A short click for every button that does something.
        clickSound_ = Audio::mixer().createSource();
        Audio::mixer().setClip(clickSound_, Audio::clip("click"));
        Audio::mixer().setVolume(clickSound_, 0.6f);
        ui::Button::clickFeedback = [id = clickSound_] {
            if (Audio::started()) Audio::mixer().play(id);
        };
        Graphics::install(server_.get());
        // The player's display choices apply at once, whoever changes them.
        Display::setApplyHook([this] {
            if (window_->fullscreen() != Display::fullscreen())
                window_->setFullscreen(Display::fullscreen());
            window_->setVsync(Display::vsync());
            server_->setRenderScale(Display::renderScale());
            server_->setQuality(Display::quality());
        });
        server_->setUiCallback([this] {
            Extent e = server_->viewportSize();
            ui::drawScreen({float(e.width), float(e.height)}, &router_);
        });
        int cap = Settings::getInt("frame_cap");
        frameBudget_ = std::chrono::duration<double>(cap > 0 ? 1.0 / cap : 0.0);
        last_ = next_ = std::chrono::steady_clock::now();
    }

    ~WindowBackend() override {
        Display::setApplyHook(nullptr);
        ui::Button::clickFeedback = nullptr;
        Audio::mixer().destroySource(clickSound_);
        Graphics::install(nullptr);
        Input::setSource(nullptr);
        Audio::stop();
        window_->removeListener(&forwarder_);
    }

    bool pumpEvents() override { return !window_->pollEvents().quit; }

    void readInput(float dt) override {
        Input::beginFrame(dt);
        Audio::update(dt);
        if (Input::getKeyDown(Key::F11)) Display::setFullscreen(!Display::fullscreen());
        // Widgets take the pointer in the input step, like the keys.
        Extent e = window_->drawableSize();
        Vec2 pixels{float(e.width), float(e.height)};
        float perUnit = pixels.y > 0 ? pixels.y / 720.0f : 1.0f;
        // Mouse positions are in window coordinates; the drawable may be larger (HiDPI).
        ui::PointerFrame f;
        f.position = Input::mousePosition() * (pixelRatio() / perUnit);
        f.down = Input::getMouseButton(MouseButton::Left);
        f.pressed = Input::getMouseButtonDown(MouseButton::Left);
        f.released = Input::getMouseButtonUp(MouseButton::Left);
        f.typed = Input::inputString();
        f.backspace = Input::getKeyDown(Key::Backspace) ||
                      Input::state().repeated[static_cast<size_t>(Key::Backspace)];
        f.enter = Input::getKeyDown(Key::Return);
        router_.update(ui::screenUnits(pixels), f);

        const InputState& in = Input::state();
        bool active = in.held.any() || in.released.any() || in.mouseHeld.any() ||
                      in.mouseReleased.any() || in.mouseDelta != Vec2{} || in.wheel != Vec2{} ||
                      !in.text.empty() || in.gamepad.held.any() || in.gamepad.released.any();
        idleFrames_ = active ? 0 : idleFrames_ + 1;
    }

    float frameSeconds() override {
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last_).count();
        last_ = now;
        return dt;
    }

    void render() override {
        Graphics::sync(Time::deltaTime());
        // Untouched, with nothing moving and the widgets as they were drawn last, the picture on
        // screen is still the right one: drawing it again would only cost the software renderer
        // a frame's work. It is drawn again now and then all the same.
        Extent e = server_->viewportSize();
        Vec2 screen = ui::screenUnits({float(e.width), float(e.height)});
        const uint64_t digest = ui::screenDigest(screen, router_.hovered());
        const bool still = !Camera::current() || !Graphics::pictureChanged();
        sinceDrawn_ += Time::unscaledDeltaTime();
        if (idle() && still && digest == drawnDigest_ && sinceDrawn_ < kRedrawSeconds) return;
        server_->render();
        // With a frame cap the picture is shown on the schedule, not when it happens to be
        // ready: the work of a frame varies (a physics step more or less), and showing at once
        // would pass that variation on to the gaps between pictures. The driver rasterises
        // what it was handed while we wait.
        if (frameBudget_.count() > 0) {
            window_->flush();
            std::this_thread::sleep_until(next_);
        }
        window_->swap();
        presented_ = true;
        drawnDigest_ = digest;
        sinceDrawn_ = 0;
    }

    void waitForNextFrame() override {
        if (frameBudget_.count() <= 0) return;
        // A frame that showed nothing still waits out its place on the schedule.
        if (!presented_) std::this_thread::sleep_until(next_);
        presented_ = false;
        // A screen of menus (or a 3D picture where nothing moves) that nobody has touched for a
        // second is drawn at a quarter of the rate: the software renderer would otherwise spend
        // a core on an unchanging picture. The first touch, or the first thing that moves,
        // brings the full rate back.
        std::chrono::duration<double> budget = frameBudget_;
        const bool still = !Camera::current() || !Graphics::pictureChanged();
        if (still && idle())
            budget = std::max(budget, std::chrono::duration<double>(1.0 / kIdleRate));
        next_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget);
        auto now = std::chrono::steady_clock::now();
        // A frame that ran a little late is made up by the next ones, so that the rate holds
        // at the cap on average; after a real hitch (a scene load) the schedule starts afresh.
        if (now - next_ >
            2 * std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget))
            next_ = now;
    }

    std::optional<MachineProbe> probeMachine() override {
        MachineProbe probe;
        probe.renderer = window_->rendererName();
        probe.cores = usableCores();
        probe.workMs = timeFixedWork();
        return probe;
    }

  private:
    bool idle() const { return idleFrames_ > kIdleAfterFrames; }
    float pixelRatio() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlWindow(*window_), &w, &h);
        Extent e = window_->drawableSize();
        return w > 0 ? float(e.width) / float(w) : 1.0f;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderServer> server_;
    SdlInputSource sdlInput_;
    SdlForwarder forwarder_;
    MergedInputSource merged_;
    ui::PointerRouter router_;
    AudioSourceId clickSound_;
    static constexpr int kIdleAfterFrames = 60;
    static constexpr double kIdleRate = 15;
    int idleFrames_ = 0;
    /// The picture on screen: its widgets' digest, and real seconds since it was drawn.
    static constexpr float kRedrawSeconds = 2;
    uint64_t drawnDigest_ = 0;
    float sinceDrawn_ = 0;
    std::chrono::duration<double> frameBudget_{};
    /// When the picture of the frame under way is due on screen.
    std::chrono::steady_clock::time_point last_, next_;
    bool presented_ = false;
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend(std::string& why) {
    setUiFontHook(&ui::addFonts);
    WindowConfig config;
    config.width = Settings::getInt("window_width");
    config.height = Settings::getInt("window_height");
    config.fullscreen = Display::fullscreen();
    config.vsync = Display::vsync();
    auto window = Window::open(config);
    if (!window) {
        why = window.error();
        return nullptr;
    }
    GlRenderOptions options;
    auto server = createGlRenderServer(**window, options);
    if (!server) {
        why = server.error();
        return nullptr;
    }
    return std::make_unique<WindowBackend>(std::move(*window), std::move(*server));
}

}  // namespace engine
