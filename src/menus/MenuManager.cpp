/*
 * Loads one of two fixed race scenes by name when a button calls it, and quits on Escape without
 * asking.
 */
#include "menus/MenuManager.h"

#include "platform/core/app.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

void MenuManager::playCarScene() {
    engine::SceneManager::loadScene("Race_Track_01");
}

void MenuManager::playBikeScene() {
    engine::SceneManager::loadScene("Race_Track_02-2");
}

void MenuManager::onUpdate() {
    if (engine::Input::getKeyDown(engine::Key::Escape)) engine::Application::quit();
}
