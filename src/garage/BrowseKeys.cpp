/*
 * Polls for new presses each frame and runs at most one callback, either of which may be unset.
 */
#include "garage/BrowseKeys.h"

#include "menus/MainMenuManager.h"
#include "platform/input/input.h"

void BrowseKeys::onUpdate() {
    if (menuManger && menuManger->isSubMenuVisible) return;
    using engine::Input;
    // Previous wins if both directions go down in one frame, even when its callback is unset.
    if (Input::getKeyDown(engine::Key::Left) ||
        Input::getGamepadButtonDown(engine::GamepadButton::LeftShoulder) ||
        Input::getGamepadButtonDown(engine::GamepadButton::DpadLeft)) {
        if (previous) previous();
    } else if (Input::getKeyDown(engine::Key::Right) ||
               Input::getGamepadButtonDown(engine::GamepadButton::RightShoulder) ||
               Input::getGamepadButtonDown(engine::GamepadButton::DpadRight)) {
        if (next) next();
    }
}
