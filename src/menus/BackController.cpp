/*
 * Checks Escape on each update and loads the menu scene when pressed.
 */
#include "menus/BackController.h"

#include "platform/core/scene.h"
#include "platform/input/input.h"

void BackController::onUpdate() {
    if (engine::Input::getKeyDown(engine::Key::Escape)) engine::SceneManager::loadScene("UIScene");
}
