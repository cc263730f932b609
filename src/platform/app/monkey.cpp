/*
 * Plays the game with random input, at most one action in a frame, and records which scenes it met
 * and which widgets refused a click. beforeFrame counts down to the next action, then one random
 * roll picks the kind: widgets are called directly, while keys and the gamepad go through the
 * shared scriptedInput(). Widgets are looked up afresh for each action, because the scene may have
 * changed in between. An on-screen button being held is therefore remembered by its id and a frame
 * count, not by pointer. All choices draw on one generator, so an additional draw anywhere shifts
 * those that follow.
 */
#include "platform/app/monkey.h"

#include <algorithm>

#include "platform/app/script_input.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widgets.h"

namespace engine {

namespace {

/// The screen the widgets are laid out on in headless runs.
constexpr Vec2 kScreen{1280, 720};

/// Widgets a player could press now, front to back.
template <class W>
std::vector<W*> pressable() {
    // Keeps the widgets of type W that are visible and have a positive size. The requires test is
    // made at compile time: a W without an interactable member compiles and just skips that
    // filter.
    std::vector<W*> out;
    for (const ui::PlacedWidget& p : ui::layoutScreen(kScreen)) {
        auto* w = dynamic_cast<W*>(p.widget);
        if (!w || !w->visible() || p.rect.w <= 0 || p.rect.h <= 0) continue;
        if constexpr (requires { w->interactable; })
            if (!w->interactable) continue;
        out.push_back(w);
    }
    return out;
}

// Walks up the parents and puts their names in front, giving for example "Menu/Panel/Play". This
// is the slash form that findIn in script.cpp reads.
std::string pathOf(const GameObject& o) {
    std::string path = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

}  // namespace

// The same seed repeats the choices only while the game offers the same widgets and the standard
// library is the same, since the standard leaves the algorithms of its distributions open.
Monkey::Monkey(uint64_t seed) : rng_(seed) {}

void Monkey::beforeFrame() {
    const std::string& scene = SceneManager::activeScene().name();
    if (std::find(scenesSeen_.begin(), scenesSeen_.end(), scene) == scenesSeen_.end())
        scenesSeen_.push_back(scene);
    // Runs ahead of the early return below, so that a held button is counted down in frames
    // without a new input as well.
    releaseHeldButton();
    // The test reads the value before decrementing it: a 2 skips two frames and acts on the third.
    // With 2 to 11 drawn below, inputs are 3 to 12 frames apart, 7.5 on average. The initial 0
    // makes the first call act at once.
    if (framesToNext_-- > 0) return;
    framesToNext_ = 2 + below(10);  // about eight a second at 60 frames a second
    // Counts the turn even if the action chosen finds no widget to work on.
    ++inputs_;
    // The limits are cumulative, so the shares are 55% clicks, 5% typing, 12% key presses, 12% key
    // holds, 6% button holds and 10% gamepad.
    const int roll = below(100);
    if (roll < 55)
        clickSomething();
    else if (roll < 60)
        typeSomething();
    else if (roll < 72)
        pressKey(/*hold=*/false);
    else if (roll < 84)
        pressKey(/*hold=*/true);
    else if (roll < 90)
        holdButton();
    else
        padInput();
}

void Monkey::clickSomething() {
    std::vector<ui::Button*> buttons = pressable<ui::Button>();
    std::vector<ui::Toggle*> toggles = pressable<ui::Toggle>();
    const int n = static_cast<int>(buttons.size() + toggles.size());
    if (n == 0) return;
    // One index runs over both lists, which gives each widget the same chance. With 3 buttons and
    // 2 toggles, a pick of 4 is toggles[1].
    const int pick = below(n);
    ++clicks_;
    bool ran;
    GameObject* o;
    if (pick < static_cast<int>(buttons.size())) {
        o = &buttons[static_cast<size_t>(pick)]->gameObject();
        ran = buttons[static_cast<size_t>(pick)]->click();
    } else {
        ui::Toggle* t = toggles[static_cast<size_t>(pick) - buttons.size()];
        o = &t->gameObject();
        ran = t->click();
    }
    // pressable() has just found this widget visible and interactable, so a refusal contradicts
    // it. runGame reports the path and exits with 2.
    if (!ran) refusals_.push_back(pathOf(*o));
}

void Monkey::typeSomething() {
    std::vector<ui::TextField*> fields = pressable<ui::TextField>();
    if (fields.empty()) return;
    static const char* const kTexts[] = {"",
                                         "player@example.com",
                                         "x",
                                         "12345",
                                         "\xc3\xbc\xc3\x9f\xe8\xb7\x91",
                                         "a very long text "
                                         "that goes on and on past any field's limit"};
    fields[static_cast<size_t>(below(static_cast<int>(fields.size())))]->submit(
        kTexts[below(static_cast<int>(std::size(kTexts)))]);
}

void Monkey::pressKey(bool hold) {
    // Driving keys more often than the others, so that the car gets somewhere.
    static const Key kDriving[] = {Key::Up,    Key::Down,      Key::Left,   Key::Right,
                                   Key::W,     Key::A,         Key::S,      Key::D,
                                   Key::Space, Key::LeftShift, Key::Escape, Key::R};
    Key key;
    // Two times in three the key comes from the list above. Otherwise it is drawn from 1 to
    // kKeyCount - 1, which leaves out the value 0 but can still hit a driving key.
    if (below(3) > 0)
        key = kDriving[below(static_cast<int>(std::size(kDriving)))];
    else
        key = static_cast<Key>(1 + below(kKeyCount - 1));
    if (hold)
        scriptedInput().hold(key, between(0.2f, 2.5f));
    else
        scriptedInput().press(key);
}

void Monkey::holdButton() {
    std::vector<ui::Button*> buttons = pressable<ui::Button>();
    // One button is held at a time, and a heldId_ of 0 means none.
    if (buttons.empty() || heldId_) return;
    ui::Button* b = buttons[static_cast<size_t>(below(static_cast<int>(buttons.size())))];
    b->setHeld(true);
    heldId_ = b->objectId();
    heldFrames_ = 10 + below(120);
}

void Monkey::releaseHeldButton() {
    // A count of 10 keeps the button held for ten frames: the tenth call after the press brings it
    // to 0 and goes on to the release.
    if (!heldId_ || --heldFrames_ > 0) return;
    // The button may be gone with its scene by now.
    if (isAlive(heldId_))
        for (ui::Button* b : pressable<ui::Button>())
            if (b->objectId() == heldId_) b->setHeld(false);
    heldId_ = 0;
}

void Monkey::padInput() {
    ScriptedInputSource& in = scriptedInput();
    // Connecting takes up a whole turn, so axes and buttons are touched only on later turns.
    if (!padConnected_) {
        in.connectGamepad();
        padConnected_ = true;
        return;
    }
    switch (below(4)) {
        case 0:
            in.setGamepadAxis(static_cast<GamepadAxis>(below(kGamepadAxisCount)),
                              between(-1.0f, 1.0f));
            break;
        case 1:
            in.hold(static_cast<GamepadButton>(below(kGamepadButtonCount)), between(0.1f, 1.5f));
            break;
        case 2:
            in.press(static_cast<GamepadButton>(below(kGamepadButtonCount)));
            break;
        default:
            // The pad is unplugged in one of 16 turns while connected (a quarter of a quarter),
            // and the next turn plugs it in again. The other three quarters of this case set the
            // axes back to 0.
            if (below(4) == 0) {
                in.disconnectGamepad();
                padConnected_ = false;
            } else {
                for (int a = 0; a < kGamepadAxisCount; ++a)
                    in.setGamepadAxis(static_cast<GamepadAxis>(a), 0);
            }
    }
}

void Monkey::restartAfterQuit(const std::string& firstScene) {
    ++restarts_;
    log::info("Monkey: the game asked to quit; starting it over");
    // Without this the main loop would find the quit request again on the next frame and restart
    // once more.
    Runtime::cancelQuit();
    scriptedInput().releaseAll();
    // The held button belongs to the run being dropped, so its id is forgotten before the scene
    // loads.
    heldId_ = 0;
    Runtime::loadSceneNow(firstScene);
}

std::string Monkey::summary() const {
    std::string scenes;
    for (const std::string& s : scenesSeen_) scenes += (scenes.empty() ? "" : ", ") + s;
    return "monkey: " + std::to_string(inputs_) + " inputs (" + std::to_string(clicks_) +
           " clicks), " + std::to_string(restarts_) + " restarts after a quit; scenes: " + scenes;
}

}  // namespace engine
