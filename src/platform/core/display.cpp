/*
 * Every setter stores its value before calling one shared hook, since the hook reads the values
 * back through the getters.
 */
#include "platform/core/display.h"

#include <algorithm>
#include <cmath>

#include "platform/core/program_reset.h"

namespace engine {
namespace {
// Built on first call, so it is ready even for code running during static initialisation.
std::function<void()>& hook() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void Display::apply() {
    if (hook()) hook()();
}

void Display::setFullscreen(bool on) {
    fullscreen_ = on;
    apply();
}

void Display::setVsync(bool on) {
    vsync_ = on;
    apply();
}

void Display::setRenderScale(float scale) {
    // NaN would pass through std::clamp unchanged, so non-finite input gives 1, even minus
    // infinity; 0.3 gives 0.5.
    renderScale_ = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
    apply();
}

void Display::setQuality(GraphicsQuality quality) {
    quality_ = quality;
    apply();
}

void Display::setApplyHook(std::function<void()> h) {
    hook() = std::move(h);
    apply();
}

void Display::resetForTest() {
    fullscreen_ = false;
    vsync_ = true;
    renderScale_ = 1.0f;
    quality_ = GraphicsQuality::High;
    // Dropped without a call, so the backend isn't told of the restored defaults.
    hook() = nullptr;
}

namespace {
const bool kReset = ProgramReset::add("Display", {}, &Display::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine
