/*
 * Empties the bar on showing, then copies the background load's progress into it; without a load
 * it stands still.
 */
#include "menus/Loading.h"

#include <algorithm>

#include "platform/core/scene.h"

void Loading::OnValueUpdate(float v) {
    if (fillBar) fillBar->fillAmount = std::clamp(v, 0.0f, 1.0f);
}

void Loading::onShow() {
    OnValueUpdate(0);
}

void Loading::onUpdate() {
    if (auto load = engine::SceneManager::backgroundLoad()) OnValueUpdate(load->progress());
}
