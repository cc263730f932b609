/*
 * Lowers the image's alpha evenly over real time, reaching 0.75 after 0.2 of 0.8 seconds; without
 * an image the object is hidden at once.
 */
#include "menus/FadeOut.h"

#include "platform/core/time.h"
#include "platform/ui/widgets.h"

void FadeOut::onShow() {
    startRoutine(fade());
}

engine::Routine FadeOut::fade() {
    auto* img = getComponent<engine::ui::Image>();
    float t = 0;
    while (img && t < seconds) {
        img->color.a = 1 - t / seconds;
        co_await engine::nextFrame();
        t += engine::Time::unscaledDeltaTime();
    }
    if (img) img->color.a = 0;
    gameObject().setActive(false);
}
