#include "menus/BlinkImage.h"

void BlinkImage::onShow() {
    startRoutine(blink());
}

// Stops by itself when the object is hidden; the next showing starts it afresh.
engine::Routine BlinkImage::blink() {
    for (;;) {
        if (flashingText) flashingText->setEnabled(true);
        co_await engine::waitSeconds(0.3f);
        if (flashingText) flashingText->setEnabled(false);
        co_await engine::waitSeconds(0.3f);
    }
}
