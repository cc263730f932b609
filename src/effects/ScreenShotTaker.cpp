/*
 * Polls three keys each frame to slow time, restore it or save a picture. File names come from a
 * replaceable clock, so a fixed time gives a predictable name.
 */
#include "effects/ScreenShotTaker.h"

#include "platform/core/program_reset.h"
#include "platform/core/storage.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/components.h"

namespace {
std::function<std::time_t()>& wallClock() {
    static std::function<std::time_t()> c;
    return c;
}
}  // namespace

void ScreenShotTaker::setClock(std::function<std::time_t()> c) {
    wallClock() = std::move(c);
}

std::string ScreenShotTaker::ScreenShotName(const std::tm& local) {
    char stamp[32];
    // The stamp takes 19 characters plus the terminator, well within the buffer. It has no colons,
    // which some file systems reject.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    return engine::Storage::dataDir() + "/" + stamp + ".png";
}

std::string ScreenShotTaker::ScreenShotName() {
    // An empty function means the system clock is used.
    std::time_t now = wallClock() ? wallClock()() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ScreenShotName(local);
}

void ScreenShotTaker::onUpdate() {
    using engine::Input;
    using engine::Key;
    // One action per frame: P wins over R, and R over S, when pressed together.
    if (Input::getKeyDown(Key::P)) {
        engine::Time::setTimeScale(kFrozenTimeScale);
    } else if (Input::getKeyDown(Key::R)) {
        engine::Time::setTimeScale(1);
    } else if (Input::getKeyDown(Key::S)) {
        engine::ScreenCapture::capture(ScreenShotName(), kSizeFactor);
    }
}

namespace {
// A program reset drops any substituted clock.
const bool kReset =
    engine::ProgramReset::add("ScreenShotTaker", {}, [] { ScreenShotTaker::setClock({}); });
}  // namespace
