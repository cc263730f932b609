/*
 * Shows and hides its own object as a quit panel; onUpdate quits on Escape, and showing it hides
 * the back object.
 */
#include "menus/OnBack.h"

#include "platform/core/app.h"
#include "platform/input/input.h"

void OnBack::onShow() {
    if (back) back->setActive(false);
}

void OnBack::onUpdate() {
    if (engine::Input::getKeyDown(engine::Key::Escape)) engine::Application::quit();
}

void OnBack::AskToQuit() {
    gameObject().setActive(true);
}

void OnBack::QuitGame() {
    engine::Application::quit();
}

void OnBack::Stay() {
    gameObject().setActive(false);
}
