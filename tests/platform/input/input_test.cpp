/*
 * Drives the input layer one simulated frame at a time and checks what game code can read from it.
 * Most tests queue changes on a scripted source and then step Input with a fixed frame time; the
 * SDL ones feed hand-built events to the SDL source in place of real devices. In both cases a
 * change becomes readable only at the next beginFrame, so each test goes queue, step, query. Input
 * and the key bindings are program-wide state, which is why the fixtures reset them on both sides
 * of a test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/core/program_reset.h"
#include "platform/input/bindings.h"
#include "platform/input/drive_input.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/input/sdl_input.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Global because setReporter is handed a plain function, which can't capture the fixture. It
// outlives each test, so SetUp has to empty it.
std::vector<std::string> g_reports;
void recordReport(std::string_view message) {
    // Copies the text: a string_view need not stay valid once the report call has returned.
    g_reports.emplace_back(message);
}

// Script, step, query: tests change script_, call frames() and then read the static Input
// functions. Input is handed a plain pointer to script_, and the member is still alive when
// TearDown resets the program.
class InputTest : public testing::Test {
  protected:
    void SetUp() override {
        // Reset comes before the reporter and the source are installed, so it can't undo either of
        // them, and settings changed by an earlier test (bindings, dead zone, driving devices)
        // don't leak into this one.
        ProgramReset::all();
        g_reports.clear();
        Input::setReporter(&recordReport);
        Input::setSource(&script_);
    }
    void TearDown() override { ProgramReset::all(); }
    // Steps the input layer alone, with no engine frame around it. The fixed dt makes ramps and
    // timed holds come out the same on every machine.
    static void frames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) Input::beginFrame(dt);
    }

    ScriptedInputSource script_;
};

// ---- Keys and edges ----

TEST_F(InputTest, PressedKeyIsDownForExactlyOneFrameThenUp) {
    script_.press(Key::Escape);
    EXPECT_FALSE(Input::getKeyDown(Key::Escape)) << "nothing happens before the next frame";
    // One row per successive frame: frame 1 has the key held with its down edge, frame 2 has only
    // the up edge, frame 3 has nothing. Held and up never overlap for a scripted press.
    struct Expect {
        bool held, down, up;
    } expected[] = {{true, true, false}, {false, false, true}, {false, false, false}};
    for (const Expect& e : expected) {
        frames(1);
        EXPECT_EQ(Input::getKey(Key::Escape), e.held);
        EXPECT_EQ(Input::getKeyDown(Key::Escape), e.down);
        EXPECT_EQ(Input::getKeyUp(Key::Escape), e.up);
    }
}

TEST_F(InputTest, HoldLastsItsSecondsAndExplicitHoldLastsUntilRelease) {
    script_.hold(Key::Up, 0.25);  // 15 frames at 60 per second, though 15 × (1/60) < 0.25
    script_.hold(Key::P);
    // The bools are added up as 0 or 1 per frame. upFrame keeps the last frame with an up edge,
    // and -1 would mean that none was seen. With 15 held frames the edge has to fall on frame 16.
    int heldFrames = 0, downs = 0, upFrame = -1;
    for (int i = 1; i <= 20; ++i) {
        frames(1);
        heldFrames += Input::getKey(Key::Up);
        downs += Input::getKeyDown(Key::Up);
        if (Input::getKeyUp(Key::Up)) upFrame = i;
    }
    EXPECT_EQ(heldFrames, 15);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(upFrame, 16);

    // P was queued together with Up but without a duration, so 20 frames later it is still held
    // and its down edge is long past.
    EXPECT_TRUE(Input::getKey(Key::P));
    EXPECT_FALSE(Input::getKeyDown(Key::P));
    script_.release(Key::P);
    frames(1);
    EXPECT_FALSE(Input::getKey(Key::P));
    EXPECT_TRUE(Input::getKeyUp(Key::P));
}

TEST_F(InputTest, NoSourceReadsAsNothingHeld) {
    script_.hold(Key::Right);
    frames(30);
    // The key is never released in the script. Taking the source away is enough for the next frame
    // to read it as up, so nothing stays held when a source goes.
    Input::setSource(nullptr);
    frames(1);
    EXPECT_FALSE(Input::getKey(Key::Right));
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
}

TEST(KeyNames, RoundTripAndAliases) {
    // Starts at 1, leaving out the key with value 0. Each remaining key must have a name that
    // parses back to that same key, so a new key without a name, or with one that is already
    // taken, fails here.
    for (int i = 1; i < kKeyCount; ++i) {
        Key key = static_cast<Key>(i);
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
    // Lookup ignores case ("escape", "f11") and takes short forms beside the printed names. A name
    // it doesn't know gives nullopt, not some default key.
    EXPECT_EQ(keyFromName("escape"), Key::Escape);
    EXPECT_EQ(keyFromName("Esc"), Key::Escape);
    EXPECT_EQ(keyFromName("Enter"), Key::Return);
    EXPECT_EQ(keyFromName("7"), Key::Digit7);
    EXPECT_EQ(keyFromName("f11"), Key::F11);
    EXPECT_EQ(keyFromName("Hyper"), std::nullopt);
    EXPECT_EQ(keyFromName(""), std::nullopt);
}

// ---- Axes ----

struct AxisKey {
    Key key;
    const char* axis;
    float sign;
};

// Joins the scripted fixture with a parameter, so each key below runs the whole ramp test from a
// fresh reset.
class AxisKeyTest : public InputTest, public testing::WithParamInterface<AxisKey> {};

TEST_P(AxisKeyTest, KeyRampsAxisToFullAndBackToZero) {
    const AxisKey& k = GetParam();
    script_.hold(k.key);
    frames(1);
    EXPECT_EQ(Input::getAxisRaw(k.axis), k.sign);
    // The raw axis jumps to full at once while the smoothed one moves by rate times dt. At 3 units
    // a second and 60 frames a second that is 0.05 a frame.
    EXPECT_NEAR(Input::getAxis(k.axis), k.sign * Input::kAxisRatePerSecond * kFrame, 1e-5);
    float last = Input::getAxis(k.axis);
    // Frames 2 to 19 of the hold. Each must be strictly larger than the one before, ending near 19
    // × 0.05 = 0.95, still short of full.
    for (int i = 1; i < 19; ++i) {
        frames(1);
        EXPECT_GT(std::fabs(Input::getAxis(k.axis)), std::fabs(last)) << "frame " << i;
        last = Input::getAxis(k.axis);
    }
    EXPECT_LT(std::fabs(last), 1.0f) << "not yet full after 19 frames";
    // Frames 20 and 21. Twenty steps of 0.05 already add up to 1, and the extra one absorbs
    // rounding; the exact comparison below shows that the value is clamped and doesn't overshoot.
    frames(2);  // 1/3 s in all
    EXPECT_EQ(Input::getAxis(k.axis), k.sign);
    frames(30);
    EXPECT_EQ(Input::getAxis(k.axis), k.sign);

    script_.release(k.key);
    frames(1);
    EXPECT_EQ(Input::getAxisRaw(k.axis), 0.0f);
    // Letting go ramps back at the same rate, so one frame after release the value is 0.95 and
    // about 20 frames bring it to exactly zero.
    EXPECT_NEAR(std::fabs(Input::getAxis(k.axis)), 1 - Input::kAxisRatePerSecond * kFrame, 1e-5);
    frames(20);
    EXPECT_EQ(Input::getAxis(k.axis), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    ArrowsAndWasd, AxisKeyTest,
    testing::Values(AxisKey{Key::Right, "Horizontal", 1}, AxisKey{Key::D, "Horizontal", 1},
                    AxisKey{Key::Left, "Horizontal", -1}, AxisKey{Key::A, "Horizontal", -1},
                    AxisKey{Key::Up, "Vertical", 1}, AxisKey{Key::W, "Vertical", 1},
                    AxisKey{Key::Down, "Vertical", -1}, AxisKey{Key::S, "Vertical", -1}));

// A reversal doesn't ramp down through the old side. With the axis at 1, the first frame of Left
// reads -0.05: the value drops to 0 and takes one step to the other side within the same frame.
TEST_F(InputTest, ReversingDropsToCentreFirstAndOpposingKeysCancel) {
    script_.hold(Key::Right);
    frames(30);
    script_.release(Key::Right);
    script_.hold(Key::Left);
    frames(1);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -Input::kAxisRatePerSecond * kFrame, 1e-5);
    frames(30);
    script_.hold(Key::Right);  // both held now
    frames(1);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    // Both keys together give a raw target of 0, so the smoothed axis walks back from -1 to the
    // centre as it would after a release.
    frames(30);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
}

// The formula the rows follow is (|in| - zone) / (1 - zone) with the sign put back, and 0 inside
// the zone. For 0.6 with zone 0.2 that is 0.4 / 0.8 = 0.5. The edge itself gives 0, so output
// starts without a jump, and full deflection still reaches 1.
TEST(DeadZone, CutsTheCentreAndStretchesTheRest) {
    struct Row {
        float in, zone, out;
    } rows[] = {{0.0f, 0.2f, 0.0f},   {0.15f, 0.2f, 0.0f}, {0.2f, 0.2f, 0.0f},
                {0.6f, 0.2f, 0.5f},   {1.0f, 0.2f, 1.0f},  {-0.6f, 0.2f, -0.5f},
                {-1.0f, 0.2f, -1.0f}, {0.55f, 0.1f, 0.5f}};
    for (const Row& r : rows) EXPECT_NEAR(applyDeadZone(r.in, r.zone), r.out, 1e-6) << r.in;
}

// Three sources feed one axis: keys, pad and virtual axes. The value with the larger magnitude is
// used and they are not added together. Sticks and triggers have different dead zones: 0.6 on the
// stick and 0.55 on the trigger both come out as 0.5, which fits zones of 0.2 and 0.1.
TEST_F(InputTest, PadStickAndTriggersFeedTheAxesAndTheStrongerSourceWins) {
    script_.connectGamepad();
    struct Row {
        const char* label;
        GamepadAxis axis;
        float raw;
        const char* name;
        float expected;
    } rows[] = {
        {"stick inside dead zone", GamepadAxis::LeftX, 0.15f, "Horizontal", 0.0f},
        {"stick right", GamepadAxis::LeftX, 0.6f, "Horizontal", 0.5f},
        {"stick left", GamepadAxis::LeftX, -1.0f, "Horizontal", -1.0f},
        {"stick forward", GamepadAxis::LeftY, 0.6f, "Vertical", 0.5f},
        {"right trigger", GamepadAxis::TriggerRight, 0.55f, "Vertical", 0.5f},
        {"left trigger", GamepadAxis::TriggerLeft, 1.0f, "Vertical", -1.0f},
    };
    for (const Row& r : rows) {
        script_.setGamepadAxis(r.axis, r.raw);
        // One frame is enough, and the smoothed and raw values agree: pad input is analog already
        // and isn't ramped as keys are.
        frames(1);
        EXPECT_NEAR(Input::getAxis(r.name), r.expected, 1e-5) << r.label;
        EXPECT_NEAR(Input::getAxisRaw(r.name), r.expected, 1e-5) << r.label;
        // Back to rest before the next row. Three rows share "Vertical", and a trigger left pulled
        // would compete with the one under test.
        script_.setGamepadAxis(r.axis, 0.0f);
    }

    // Keys just starting to ramp lose to a half-pushed stick; at full they win.
    script_.setGamepadAxis(GamepadAxis::LeftX, 0.6f);
    script_.hold(Key::Left);
    // After two frames the key has ramped to about -0.1, weaker than the stick's 0.5. The raw
    // reading doesn't ramp, so there the key counts as -1 at once and wins.
    frames(2);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-5);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    frames(30);
    EXPECT_EQ(Input::getAxis("Horizontal"), -1.0f);
    // Virtual axes (on-screen controls, scripts) take part the same way.
    script_.release(Key::Left);
    script_.setGamepadAxis(GamepadAxis::LeftX, 0.0f);
    ASSERT_TRUE(script_.setAxis("Horizontal", -0.3f));
    // Leaves time for the released key to ramp down from -1. Until it is weaker than 0.3, it would
    // hide the virtual axis.
    frames(30);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-6);
    EXPECT_FALSE(script_.setAxis("Sideways", 1.0f));
}

// Each wrong name is asked for more than once, or through two functions, yet appears once in the
// report list in order of first use. Game code polls every frame, so a report for each call would
// flood the log.
TEST_F(InputTest, UnknownAxisAndButtonNamesReadZeroAndAreReportedOnce) {
    frames(1);
    EXPECT_EQ(Input::getAxis("Sideways"), 0.0f);
    EXPECT_EQ(Input::getAxisRaw("Sideways"), 0.0f);
    EXPECT_FALSE(Input::getButton("Fire"));
    EXPECT_FALSE(Input::getButtonDown("Fire"));
    EXPECT_EQ(Input::getAxis("horizontal"), 0.0f) << "names are case-sensitive";
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Input: unknown axis \"Sideways\"",
                                                   "Input: unknown button \"Fire\"",
                                                   "Input: unknown axis \"horizontal\""}));
}

// ---- Buttons ----

TEST_F(InputTest, JumpIsSpaceOrThePadsSouthButton) {
    script_.connectGamepad();
    // The pad round starts right after the Space round, with only the up edge of Space behind it,
    // so it also shows that one button can take over from another without a gap.
    for (bool usePad : {false, true}) {
        SCOPED_TRACE(usePad ? "pad A" : "Space");
        if (usePad)
            script_.press(GamepadButton::A);
        else
            script_.press(Key::Space);
        frames(1);
        EXPECT_TRUE(Input::getButton("Jump"));
        EXPECT_TRUE(Input::getButtonDown("Jump"));
        frames(1);
        EXPECT_FALSE(Input::getButton("Jump"));
        EXPECT_FALSE(Input::getButtonDown("Jump"));
        EXPECT_TRUE(Input::getButtonUp("Jump"));
    }
    // B is pressed on the same connected pad, which shows that Jump follows the south button alone
    // and not just any pad button.
    script_.press(GamepadButton::B);
    frames(1);
    EXPECT_FALSE(Input::getButton("Jump"));
}

TEST_F(InputTest, ScriptedMouseTextAndReleaseAll) {
    script_.moveMouse({100, 50});
    script_.click(MouseButton::Left);
    script_.scroll({0, 2});
    script_.type("ab");
    frames(1);
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 50));
    // No position was known before this first frame, so the movement is measured from (0, 0). The
    // next frame gives the plain difference, (110, 40) - (100, 50) = (10, -10).
    EXPECT_EQ(Input::mouseDelta(), Vec2(100, 50));
    EXPECT_TRUE(Input::getMouseButtonDown(MouseButton::Left));
    EXPECT_EQ(Input::mouseWheel(), Vec2(0, 2));
    EXPECT_EQ(Input::inputString(), "ab");
    script_.moveMouse({110, 40});
    script_.hold(Key::W);
    script_.setAxis("Vertical", 0.5f);
    frames(1);
    EXPECT_EQ(Input::mouseDelta(), Vec2(10, -10));
    EXPECT_TRUE(Input::getMouseButtonUp(MouseButton::Left));
    EXPECT_EQ(Input::mouseWheel(), Vec2(0, 0)) << "wheel and text are per frame";
    EXPECT_EQ(Input::inputString(), "");
    // Clears the virtual axis as well as the held key: the raw "Vertical" reading would otherwise
    // stay at 0.5. The key still gets a proper up edge.
    script_.releaseAll();
    frames(1);
    EXPECT_TRUE(Input::getKeyUp(Key::W));
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.0f);
}

// ---- The SDL source, fed hand-made events ----

class FakeOpener final : public GamepadOpener {
  public:
    explicit FakeOpener(std::map<int, int>& openCount) : openCount_(openCount) {}
    int32_t open(int deviceIndex) override {
        // Negative is the failure answer: no id is handed out and nothing is counted, so a
        // matching close is not expected.
        if (deviceIndex >= 5) return -1;  // "not a controller any more"
        // Ids are kept well apart from device indices (index 0 gives id 100), so code that mixes
        // up the two kinds of number fails the tests.
        int32_t id = 100 + deviceIndex;
        ++openCount_[id];
        return id;
    }
    void close(int32_t id) override { --openCount_[id]; }

  private:
    std::map<int, int>& openCount_;
};

SDL_Event keyEvent(Uint32 type, SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// SDL gives `which` two meanings: in an ADDED event it is a device index, in a REMOVED event it is
// the instance id of the opened pad.
SDL_Event padDevice(Uint32 type, Sint32 which) {
    SDL_Event e{};
    e.type = type;
    e.cdevice.which = which;
    return e;
}

SDL_Event padButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event padAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

// Feeds events straight to the SDL source, with no window and no event loop. They gather in the
// source until beginFrame turns them into that frame's state.
class SdlInputTest : public testing::Test {
  protected:
    void SetUp() override {
        ProgramReset::all();
        source_ = std::make_unique<SdlInputSource>(std::make_unique<FakeOpener>(openCount_));
        Input::setSource(source_.get());
    }
    void TearDown() override { ProgramReset::all(); }
    void send(const SDL_Event& e) { source_->handleSdlEvent(e); }

    // Declared before source_ on purpose: members are destroyed in reverse order, and the source
    // closes its pads through the opener, which still writes to this map.
    std::map<int, int> openCount_;
    std::unique_ptr<SdlInputSource> source_;
};

TEST_F(SdlInputTest, KeyEventsBecomeHeldKeysAndOneFrameEdges) {
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
    Input::beginFrame(kFrame);
    EXPECT_TRUE(Input::getKeyDown(Key::A));
    EXPECT_TRUE(Input::getKey(Key::A));
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, true));  // auto-repeat
    Input::beginFrame(kFrame);
    EXPECT_FALSE(Input::getKeyDown(Key::A)) << "a repeat is not a new press";
    // A repeat is kept apart from a press: game code reading getKeyDown doesn't see it, while code
    // that wants auto-repeat can find it in the state.
    EXPECT_TRUE(Input::state().repeated[static_cast<size_t>(Key::A)]);
    EXPECT_TRUE(Input::getKey(Key::A));
    send(keyEvent(SDL_KEYUP, SDL_SCANCODE_A));
    Input::beginFrame(kFrame);
    EXPECT_TRUE(Input::getKeyUp(Key::A));
    EXPECT_FALSE(Input::getKey(Key::A));

    // Tapped between two frames: both edges show, the key is not held.
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    send(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    Input::beginFrame(kFrame);
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
    EXPECT_FALSE(Input::getKey(Key::Escape));
    Input::beginFrame(kFrame);
    EXPECT_FALSE(Input::getKeyDown(Key::Escape));
}

TEST_F(SdlInputTest, ScancodesMapToKeys) {
    struct Row {
        SDL_Scancode sc;
        Key key;
    } rows[] = {{SDL_SCANCODE_A, Key::A},
                {SDL_SCANCODE_Z, Key::Z},
                {SDL_SCANCODE_0, Key::Digit0},
                {SDL_SCANCODE_1, Key::Digit1},
                {SDL_SCANCODE_9, Key::Digit9},
                {SDL_SCANCODE_F1, Key::F1},
                {SDL_SCANCODE_F12, Key::F12},
                {SDL_SCANCODE_UP, Key::Up},
                {SDL_SCANCODE_LEFT, Key::Left},
                {SDL_SCANCODE_RETURN, Key::Return},
                {SDL_SCANCODE_KP_ENTER, Key::Return},
                {SDL_SCANCODE_BACKSPACE, Key::Backspace},
                {SDL_SCANCODE_TAB, Key::Tab},
                {SDL_SCANCODE_SPACE, Key::Space},
                {SDL_SCANCODE_LSHIFT, Key::LeftShift},
                {SDL_SCANCODE_RCTRL, Key::RightControl}};
    for (const Row& r : rows) {
        send(keyEvent(SDL_KEYDOWN, r.sc));
        Input::beginFrame(kFrame);
        EXPECT_TRUE(Input::getKeyDown(r.key)) << SDL_GetScancodeName(r.sc);
        // This release is seen in the next row's frame. That matters for the two enter keys, which
        // share Key::Return: the first has to be up before the second can show as a new press.
        send(keyEvent(SDL_KEYUP, r.sc));
    }
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_5));  // unmapped: ignored
    Input::beginFrame(kFrame);
    EXPECT_TRUE(Input::state().pressed.none());
}

TEST_F(SdlInputTest, MouseTextAndFocusLoss) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 320;
    motion.motion.y = 200;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    send(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    // One pixel away from the motion event. The position follows the latest event that carries
    // one, so it ends at (321, 201), while the delta counts only relative motion and stays (5,
    // -3).
    button.button.x = 321;
    button.button.y = 201;
    send(button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    // A flipped wheel reports its direction reversed, so the source turns the sign round and 1.5
    // is read as -1.5.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    send(wheel);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Two bytes of UTF-8 and the terminator, well within SDL's fixed text array. The input string
    // hands the bytes on unchanged.
    std::strcpy(text.text.text, "\xC3\xA9");  // é
    send(text);
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
    Input::beginFrame(kFrame);
    EXPECT_EQ(Input::mousePosition(), Vec2(321, 201));
    EXPECT_EQ(Input::mouseDelta(), Vec2(5, -3));
    EXPECT_TRUE(Input::getMouseButtonDown(MouseButton::Right));
    EXPECT_EQ(Input::mouseWheel(), Vec2(0, -1.5f));
    EXPECT_EQ(Input::inputString(), "\xC3\xA9");

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // No key-up or button-up event is sent after this. Losing focus must itself release whatever
    // was held, with up edges, since the real releases go to another window.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(focus);
    Input::beginFrame(kFrame);
    EXPECT_FALSE(Input::getKey(Key::W)) << "no stuck throttle after switching windows";
    EXPECT_TRUE(Input::getKeyUp(Key::W));
    EXPECT_TRUE(Input::getMouseButtonUp(MouseButton::Right));
}

// Follows two pads through plugging in, driving and removal. Pads are opened by device index but
// addressed by instance id from then on, and only the earliest one still connected feeds the axes
// and buttons.
TEST_F(SdlInputTest, PadsHotPlugAndTheFirstConnectedDrives) {
    Input::beginFrame(kFrame);
    EXPECT_FALSE(Input::gamepadConnected());

    send(padDevice(SDL_CONTROLLERDEVICEADDED, 0));  // device index 0 -> instance 100
    send(padDevice(SDL_CONTROLLERDEVICEADDED, 1));  // -> instance 101
    send(padDevice(SDL_CONTROLLERDEVICEADDED, 0));  // announced again: no second pad
    send(padDevice(SDL_CONTROLLERDEVICEADDED, 7));  // cannot be opened: ignored
    send(padButton(100, SDL_CONTROLLER_BUTTON_A, true));
    // Sent to the pad that isn't driving. Its value has no effect yet but is remembered, and it
    // shows up below once the first pad is gone.
    send(padAxis(101, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Input::beginFrame(kFrame);
    EXPECT_TRUE(Input::gamepadConnected());
    EXPECT_EQ(Input::state().gamepadCount, 2);
    EXPECT_EQ(openCount_[100], 1);
    EXPECT_TRUE(Input::getButtonDown("Jump"));
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f) << "the second pad does not drive";

    // Stick Y: SDL's -32768 is pushed away from the player.
    send(padAxis(100, SDL_CONTROLLER_AXIS_LEFTY, -32768));
    // Half-pulled, the left trigger pushes "Vertical" towards -1, but less strongly than the full
    // stick, so the axis still reads 1. 16384 of 32767 is just over 0.5, hence the tolerance.
    send(padAxis(100, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384));
    Input::beginFrame(kFrame);
    EXPECT_EQ(Input::getGamepadAxis(GamepadAxis::LeftY), 1.0f);
    EXPECT_EQ(Input::getAxis("Vertical"), 1.0f);
    EXPECT_NEAR(Input::state().gamepad.axis(GamepadAxis::TriggerLeft), 0.5f, 1e-4);

    send(padDevice(SDL_CONTROLLERDEVICEREMOVED, 100));
    send(padDevice(SDL_CONTROLLERDEVICEREMOVED, 555));  // never seen: ignored
    Input::beginFrame(kFrame);
    EXPECT_EQ(openCount_[100], 0);
    EXPECT_EQ(Input::state().gamepadCount, 1);
    // No new event came from pad 101: this is the stick value it sent while the other pad was
    // driving. The A button held on pad 100 went away with that pad, so Jump is up.
    EXPECT_EQ(Input::getAxis("Horizontal"), 1.0f) << "the remaining pad takes over";
    EXPECT_FALSE(Input::getButton("Jump"));

    send(padButton(101, SDL_CONTROLLER_BUTTON_TOUCHPAD, true));  // beyond our buttons: ignored
    send(padButton(101, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
    Input::beginFrame(kFrame);
    EXPECT_TRUE(Input::getGamepadButtonDown(GamepadButton::DpadRight));

    // Destroyed by hand here, while openCount_ can still be looked at, to see that the remaining
    // pad is closed too.
    source_.reset();  // closes what it opened
    EXPECT_EQ(openCount_[101], 0);
}

TEST(SdlInputSourceDefault, StartsAndStopsSdlsControllerSubsystem) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    {
        SdlInputSource source;
        // A machine where SDL can't start the subsystem skips the test, since there is nothing to
        // check there.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << SDL_GetError();
        InputState state;
        source.poll(kFrame, state);
        EXPECT_EQ(state.gamepadCount, 0) << "pads arrive only as events";
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

// ---- Driving input ----

TEST_F(InputTest, DriveInputFromKeysAndPad) {
    script_.connectGamepad();
    struct Row {
        const char* label;
        Key key;
        GamepadButton button;
        GamepadAxis axis;
        DriveInput expected;
    } rows[] = {
        {"W", Key::W, GamepadButton::Count, GamepadAxis::Count, {1, 0, 0, false, false}},
        {"Down", Key::Down, GamepadButton::Count, GamepadAxis::Count, {0, 1, 0, false, false}},
        {"Right", Key::Right, GamepadButton::Count, GamepadAxis::Count, {0, 0, 1, false, false}},
        {"Space", Key::Space, GamepadButton::Count, GamepadAxis::Count, {0, 0, 0, true, false}},
        {"Shift", Key::LeftShift, GamepadButton::Count, GamepadAxis::Count, {0, 0, 0, false, true}},
        {"pad A", Key::None, GamepadButton::A, GamepadAxis::Count, {0, 0, 0, true, false}},
        {"pad X", Key::None, GamepadButton::X, GamepadAxis::Count, {0, 0, 0, false, true}},
        {"right trigger",
         Key::None,
         GamepadButton::Count,
         GamepadAxis::TriggerRight,
         {1, 0, 0, false, false}},
        {"left trigger",
         Key::None,
         GamepadButton::Count,
         GamepadAxis::TriggerLeft,
         {0, 1, 0, false, false}},
        {"stick right",
         Key::None,
         GamepadButton::Count,
         GamepadAxis::LeftX,
         {0, 0, 1, false, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        if (r.key != Key::None) script_.hold(r.key);
        if (r.button != GamepadButton::Count) script_.hold(r.button);
        if (r.axis != GamepadAxis::Count) script_.setGamepadAxis(r.axis, 1.0f);
        frames(30);  // keys fully ramped
        EXPECT_EQ(readDriveInput(), r.expected);
        script_.releaseAll();
        if (r.axis != GamepadAxis::Count) script_.setGamepadAxis(r.axis, 0.0f);
        // Lets key-driven axes ramp down to zero. Without this wait a row would start with what is
        // left of the one before it.
        frames(30);
        EXPECT_EQ(readDriveInput(), DriveInput{});
    }
}

// ---- The player's keys, devices, dead zone and sensitivity ----

TEST_F(InputTest, RemappedKeysDriveAndTheOldOnesNoLonger) {
    // Replaces Up in slot 0, while W stays in slot 1 and keeps working. Only after this is Up
    // free, so the handbrake line below would be refused if it came first.
    ASSERT_TRUE(InputBindings::bind(DriveAction::Throttle, 0, Key::I));
    ASSERT_TRUE(InputBindings::bind(DriveAction::Handbrake, 1, Key::Up));  // freed just now
    // Key::None empties a slot, which is how right shift stops giving boost while left shift still
    // does.
    ASSERT_TRUE(InputBindings::bind(DriveAction::Boost, 1, Key::None));
    struct Row {
        Key key;
        DriveInput expected;
    } rows[] = {
        {Key::I, {1, 0, 0, false, false}},          {Key::W, {1, 0, 0, false, false}},
        {Key::Up, {0, 0, 0, true, false}},          {Key::Space, {0, 0, 0, true, false}},
        {Key::RightShift, {0, 0, 0, false, false}}, {Key::LeftShift, {0, 0, 0, false, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(keyName(r.key));
        script_.hold(r.key);
        frames(30);
        EXPECT_EQ(readDriveInput(), r.expected);
        script_.releaseAll();
        frames(30);
    }
}

// Refusals cover a key of another action, the same action's other slot, a key reserved for the
// game, and a slot number out of range (2, with slots 0 and 1). A refused bind must leave the
// whole table at its defaults.
TEST_F(InputTest, AKeyInUseOrKeptForTheGameIsRefusedAndNothingChanges) {
    struct Row {
        DriveAction action;
        int slot;
        Key key;
        const char* message;
    } rows[] = {
        {DriveAction::Throttle, 0, Key::Space, "Space is already used for handbrake"},
        {DriveAction::Throttle, 0, Key::W, "W is already used for throttle"},
        {DriveAction::Reset, 1, Key::F11, "F11 is kept for the game"},
        {DriveAction::Pause, 2, Key::P, "no such key slot"},
    };
    for (const Row& r : rows) {
        Status s = InputBindings::bind(r.action, r.slot, r.key);
        ASSERT_FALSE(s) << r.message;
        EXPECT_NE(s.error().find(r.message), std::string::npos) << s.error();
    }
    for (int a = 0; a < kDriveActionCount; ++a)
        for (int slot = 0; slot < InputBindings::kSlots; ++slot)
            EXPECT_EQ(InputBindings::key(DriveAction(a), slot),
                      InputBindings::defaultKey(DriveAction(a), slot));
    // A key doesn't clash with itself: binding W to the slot it already holds succeeds.
    EXPECT_TRUE(InputBindings::bind(DriveAction::Throttle, 1, Key::W)) << "its own slot again";
}

// One text per action, its two slots joined by a comma; an empty slot leaves nothing after the
// comma, as in "Space,".
TEST_F(InputTest, TheWholeTableIsReadBackFromItsTextOrRefusedWhole) {
    std::array<std::string, kDriveActionCount> texts;
    for (int a = 0; a < kDriveActionCount; ++a)
        texts[size_t(a)] = InputBindings::toText(DriveAction(a));
    EXPECT_EQ(texts[0], "Up,W");
    EXPECT_EQ(texts[4], "Space,");
    // Taken one action at a time, this swap would clash with keys still in use, so duplicates have
    // to be judged on the finished table and not while reading it.
    std::swap(texts[0], texts[1]);  // throttle and brake swapped: valid as a whole
    ASSERT_TRUE(InputBindings::fromTexts(texts));
    EXPECT_EQ(InputBindings::key(DriveAction::Throttle, 0), Key::Down);
    EXPECT_EQ(InputBindings::actionOf(Key::W), DriveAction::Brake);

    // Brake holds "Up,W" by now, so several of these rows also clash with it. The messages show
    // the order of checks: unknown names and a wrong number of keys are reported before
    // duplicates.
    const std::pair<std::string, const char*> bad[] = {{"Banana,W", "unknown key"},
                                                       {"Up", "two keys"},
                                                       {"Space,W", "also used"},
                                                       {"F11,", "kept for the game"},
                                                       {"Up,W,S", "two keys"}};
    for (const auto& [text, why] : bad) {
        // A fresh copy for each case, so only the throttle text is bad and the rest of the table
        // is valid.
        auto broken = texts;
        broken[0] = text;
        Status s = InputBindings::fromTexts(broken);
        ASSERT_FALSE(s) << text;
        EXPECT_NE(s.error().find(why), std::string::npos) << s.error();
        EXPECT_EQ(InputBindings::key(DriveAction::Throttle, 0), Key::Down) << "unchanged";
    }
}

TEST_F(InputTest, DevicesThatDoNotDriveStillAnswerRawQueries) {
    script_.connectGamepad();
    script_.hold(Key::W);
    script_.setGamepadAxis(GamepadAxis::TriggerLeft, 1.0f);
    script_.hold(GamepadButton::A);
    frames(30);
    // Turns W off for driving only. The trigger and A give full brake and handbrake, while getKey
    // still reports W, so menus and shortcuts can go on using the keyboard.
    Input::setDrivingDevices(/*keyboard=*/false, /*gamepad=*/true);
    frames(30);
    EXPECT_EQ(readDriveInput(), (DriveInput{0, 1, 0, true, false}));
    EXPECT_TRUE(Input::getKey(Key::W));
    Input::setDrivingDevices(/*keyboard=*/true, /*gamepad=*/false);
    frames(30);  // the keys ramp up again
    EXPECT_EQ(readDriveInput(), (DriveInput{1, 0, 0, false, false}));
    EXPECT_FLOAT_EQ(Input::getGamepadAxis(GamepadAxis::TriggerLeft), 1.0f);
}

TEST_F(InputTest, DeadZoneAndSensitivityShapeTheStick) {
    script_.connectGamepad();
    struct Row {
        float deadZone, sensitivity, stick, steer;
    } rows[] = {
        {0.2f, 1.0f, 0.15f, 0.0f},       // inside the usual dead zone
        {0.05f, 1.0f, 0.15f, 0.10526f},  // a smaller one lets it through: (0.15-0.05)/0.95
        {0.0f, 1.0f, 0.03f, 0.0f},       // clamped to the smallest dead zone, 0.05
        {0.2f, 2.0f, 0.6f, 0.70711f},    // (0.4/0.8)^(1/2): more steering for a small push
        {0.2f, 0.5f, -0.6f, -0.25f},     // (0.5)^2: less, the sign kept
        {0.2f, 2.0f, 1.0f, 1.0f},        // full lock stays full lock
        {0.2f, 9.0f, 0.6f, 0.70711f},    // clamped to 2
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.deadZone << " " << r.sensitivity << " " << r.stick);
        // The dead zone is taken off first, then the rest is raised to the power 1/sensitivity. A
        // stick at 0.6 with zone 0.2 leaves 0.5, and at sensitivity 2 the square root gives
        // 0.70711.
        Input::setStickDeadZone(r.deadZone);
        Input::setSteeringSensitivity(r.sensitivity);
        script_.setGamepadAxis(GamepadAxis::LeftX, r.stick);
        frames(1);
        EXPECT_NEAR(Input::getAxis("Horizontal"), r.steer, 1e-4);
    }
}

TEST_F(InputTest, SensitivityChangesHowFastKeysTurnTheWheel) {
    for (float sensitivity : {0.5f, 1.0f, 2.0f}) {
        Input::setSteeringSensitivity(sensitivity);
        script_.hold(Key::Right);
        frames(6);  // 0.1 s at 3 units a second, times the sensitivity
        EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f * sensitivity, 1e-4) << sensitivity;
        script_.releaseAll();
        // Long enough for the axis to return to the centre, so each sensitivity is measured from
        // 0: after 6 frames that gives 0.15, 0.3 and 0.6.
        frames(60);
    }
}

TEST(DriveInputs, CombineAndClamp) {
    DriveInput keys{0.4f, 0, -0.2f, false, true};
    DriveInput screen{0.1f, 0.7f, 0.9f, true, false};
    // Each analog field takes the value with the larger magnitude, so 0.9 beats -0.2 for steering,
    // and the two switches are or-ed. The result doesn't depend on the argument order.
    EXPECT_EQ(combine(keys, screen), (DriveInput{0.4f, 0.7f, 0.9f, true, true}));
    EXPECT_EQ(combine(screen, keys), combine(keys, screen));
    EXPECT_EQ(clamped({2, -1, -3, false, false}), (DriveInput{1, 0, -1, false, false}));
    // Values that aren't finite become 0. For infinity that means no brake at all, not the full
    // brake that plain clamping to 1 would give.
    EXPECT_EQ(clamped({NAN, INFINITY, NAN, true, false}), (DriveInput{0, 0, 0, true, false}));
}

}  // namespace
}  // namespace engine
