// The headless backend: no window, no sound device, a virtual clock.
#include <chrono>
#include <thread>

#include "platform/app/backend.h"
#include "platform/app/script_input.h"
#include "platform/audio/audio.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/components.h"

namespace engine {
namespace {

// Every frame stands for the same length of time however long its work took, so game time does not
// depend on the machine's speed.
class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(bool realtime) : realtime_(realtime) {
        int fps = Settings::getInt("headless_fps");
        // Zero or a negative setting falls back to 60, which also avoids dividing by zero. A
        // setting of 50 gives frames of 0.02 seconds.
        frame_ = 1.0f / static_cast<float>(fps > 0 ? fps : 60);
        next_ = std::chrono::steady_clock::now();
        resetScriptedInput();
        Audio::start(/*headless=*/true);
    }
    ~HeadlessBackend() override {
        Input::setSource(nullptr);
        Audio::stop();
    }
    // There is no window to close, so this never ends the loop.
    bool pumpEvents() override { return true; }
    void readInput(float dt) override {
        Input::beginFrame(dt);
        Audio::update(dt);
    }
    float frameSeconds() override { return frame_; }
    void render() override { Graphics::sync(Time::deltaTime()); }
    void waitForNextFrame() override {
        if (!realtime_) return;
        // Steps from the previous target, not from now, so small delays do not add up. After a
        // late frame the sleep returns at once until the schedule is caught up.
        next_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<float>(frame_));
        std::this_thread::sleep_until(next_);
    }

  private:
    bool realtime_;
    float frame_;
    std::chrono::steady_clock::time_point next_;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(bool realtime) {
    return std::make_unique<HeadlessBackend>(realtime);
}

}  // namespace engine
