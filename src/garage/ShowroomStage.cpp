/*
 * Applies the set's light before its stage appears on show, and undoes both in reverse order on
 * hide.
 */
#include "garage/ShowroomStage.h"

void ShowroomStage::onShow() {
    light_.apply({sun, ambient, fog, sky}, backdrop);
    if (stage) stage->setActive(true);
}

void ShowroomStage::onHide() {
    if (stage) stage->setActive(false);
    light_.restore(backdrop);
}
