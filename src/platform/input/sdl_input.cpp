/*
 * Translates SDL events into builder calls as they arrive, so poll only has to hand over what has
 * gathered; events meant for a frame must be passed to handleSdlEvent before that frame's poll.
 * Pads are opened and closed through a GamepadOpener, and opened_ keeps the ids still to be
 * closed. Controls with no counterpart in the engine's enums become None or Count, which the
 * builder ignores.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>

namespace engine {
namespace {

class SdlGamepadOpener final : public GamepadOpener {
  public:
    // SDL counts subsystem starts, so the destructor quits only if this one succeeded.
    SdlGamepadOpener() : ok_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {}
    ~SdlGamepadOpener() override {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Turns a device index, which can shift as pads come and go, into the instance id that stays
    // with the pad while it is attached. Returns -1 if the pad cannot be opened.
    int32_t open(int deviceIndex) override {
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        return pad ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) : -1;
    }
    void close(int32_t instanceId) override {
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(instanceId))
            SDL_GameControllerClose(pad);
    }

  private:
    bool ok_;
};

// Letters, digits 1 to 9 and F1 to F12 are consecutive in both enums, so an offset is enough:
// SDL_SCANCODE_C is 2 past A and gives Key::C. Reordering those runs in Key would break this.
Key keyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    // SDL orders the digit row 1..9 then 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        // Both Enter keys share one held bit, so letting go of either releases Key::Return even if
        // the other is still down.
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        default:
            return Key::None;
    }
}

MouseButton mouseButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_X1:
            return MouseButton::X1;
        case SDL_BUTTON_X2:
            return MouseButton::X2;
        default:
            return MouseButton::Count;  // ignored by the builder
    }
}

// Our pad enums follow SDL's order; SDL's later buttons (misc, paddles, touchpad) map to Count
// and are ignored.
static_assert(SDL_CONTROLLER_BUTTON_A == static_cast<int>(GamepadButton::A));
// Matching the first and last entries catches an entry inserted or removed between them, but not
// two swapped ones. padButtonFromSdl and the axis event cast numbers directly and depend on this
// order.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(GamepadButton::DpadRight));
static_assert(SDL_CONTROLLER_AXIS_LEFTX == static_cast<int>(GamepadAxis::LeftX));
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT == static_cast<int>(GamepadAxis::TriggerRight));

GamepadButton padButtonFromSdl(Uint8 button) {
    return button < kGamepadButtonCount ? static_cast<GamepadButton>(button) : GamepadButton::Count;
}

// Sint16 reaches -32768, which divided by 32767 falls just below -1, hence the max. A stick pushed
// fully forward reads -32768, becomes -1 and is returned as +1.
float padAxisValue(GamepadAxis axis, Sint16 raw) {
    float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
    // SDL's stick Y grows downward (toward the player); ours is +1 pushed away.
    return axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY ? -v : v;
}

}  // namespace

SdlInputSource::SdlInputSource() : SdlInputSource(std::make_unique<SdlGamepadOpener>()) {}

// Taking the opener from outside lets pad events be handled without SDL opening a real device.
SdlInputSource::SdlInputSource(std::unique_ptr<GamepadOpener> opener)
    : opener_(std::move(opener)) {}

// This body runs before the members are destroyed, so opener_ is still alive and the pads are
// closed before SdlGamepadOpener shuts the subsystem down.
SdlInputSource::~SdlInputSource() {
    for (int32_t id : opened_) opener_->close(id);
}

void SdlInputSource::handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            Key key = keyFromScancode(e.key.keysym.scancode);
            // The system's repeats arrive as further key-down events; sending them to keyRepeat
            // keeps them apart from real presses.
            if (e.key.repeat)
                builder_.keyRepeat(key);
            else
                builder_.keyDown(key);
            break;
        }
        case SDL_KEYUP:
            builder_.keyUp(keyFromScancode(e.key.keysym.scancode));
            break;
        case SDL_TEXTINPUT:
            builder_.text(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            builder_.mouseMoveTo({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            // The delta comes from SDL's relative motion, not from differences in position, so it
            // can go on when the cursor itself cannot move.
            builder_.mouseMoveBy(
                {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Takes the click's own position, so the cursor is right even if no motion event came
            // before it.
            builder_.mouseMoveTo({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            MouseButton b = mouseButtonFromSdl(e.button.button);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                builder_.mouseDown(b);
            else
                builder_.mouseUp(b);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // SDL marks reversed scrolling instead of undoing it; the sign change keeps +Y
            // pointing away from the player. The precise values carry fractions of a notch.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            builder_.wheel({flip * e.wheel.preciseX, flip * e.wheel.preciseY});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In this event "which" is a device index; in the other controller events it is the
            // instance id. Only the id returned by open may be used to find the pad afterwards.
            int32_t id = opener_->open(e.cdevice.which);
            if (id < 0) break;
            if (builder_.hasGamepad(id)) {
                opener_->close(id);  // announced twice: SDL counts opens, keep one
                break;
            }
            builder_.gamepadAdded(id);
            opened_.push_back(id);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            int32_t id = e.cdevice.which;
            // An id that was never added, or is already gone, is skipped, so each successful open
            // kept in opened_ is closed once.
            if (!builder_.hasGamepad(id)) break;
            builder_.gamepadRemoved(id);
            opener_->close(id);
            std::erase(opened_, id);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            builder_.gamepadButton(e.cbutton.which, padButtonFromSdl(e.cbutton.button),
                                   e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // The check comes before the cast, so an axis the engine does not know never reaches
            // padAxisValue.
            if (e.caxis.axis >= kGamepadAxisCount) break;
            auto axis = static_cast<GamepadAxis>(e.caxis.axis);
            builder_.gamepadAxis(e.caxis.which, axis, padAxisValue(axis, e.caxis.value));
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys let go while another window has the focus may send no event here, so everything
            // is released now.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) builder_.releaseAll();
            break;
        default:
            break;
    }
}

// The frame length is not needed: holds end with real release events, not timers.
void SdlInputSource::poll(double, InputState& out) {
    builder_.takeFrame(out);
}

}  // namespace engine
