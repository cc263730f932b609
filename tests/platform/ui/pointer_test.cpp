/*
 * Checks how screen widgets are placed and how pointer frames turn into clicks, holds and text
 * edits. Widgets are created in the active scene with a layout, and each simulated frame is packed
 * into a PointerFrame and passed to one router that lives as long as the test. Press and focus
 * carry over from one frame to the next, so presses, drags and releases have to be fed in the
 * order a real pointer would produce them. Results are read from the widgets' rectangles, flags
 * and listeners.
 */
#include <gmock/gmock.h>

#include "platform/ui/pointer.h"
#include "support/engine_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class PointerTest : public testing_support::EngineTest {
  protected:
    Scene& scene() { return SceneManager::activeScene(); }
    // Creation order matters to callers: a root widget made later lies above earlier ones and
    // takes their clicks.
    template <class W>
    W& widget(const char* name, Layout layout, GameObject* parent = nullptr) {
        auto& w = scene().createObject(name, parent).addComponent<W>();
        w.layout = layout;
        return w;
    }
    /// One frame of the pointer at `at`: pressed, held or released as asked.
    void pointer(Vec2 at, bool pressed, bool down, bool released, std::string typed = {},
                 bool enter = false, bool backspace = false) {
        PointerFrame f;
        f.position = at;
        f.pressed = pressed;
        f.down = down;
        f.released = released;
        f.typed = std::move(typed);
        f.enter = enter;
        f.backspace = backspace;
        router.update(kScreen, f);
    }
    // A click takes two frames, since the press and the release are separate events and the button
    // is no longer down in the second.
    void tap(Vec2 at) {
        pointer(at, true, true, false);
        pointer(at, false, false, true);
    }
    static constexpr Vec2 kScreen{1280, 720};
    PointerRouter router;
};

TEST_F(PointerTest, AnchorsLayOutAgainstTheParentAndScaleWithTheScreen) {
    auto& panel = widget<Image>("panel", Layout::at({0.5f, 0.5f}, {400, 200}));
    auto& corner =
        widget<Label>("corner", Layout::at({1, 1}, {100, 40}, {-60, -30}), &panel.gameObject());
    // The panel is centred: (1280 - 400) / 2 = 440 and (720 - 200) / 2 = 260. The label's centre
    // starts at the panel's lower right corner and moves by its offset, then half its size is
    // taken off to reach its left edge: 840 - 60 - 50 = 730.
    Rect p = panel.screenRect(kScreen);
    EXPECT_FLOAT_EQ(p.x, 440);
    EXPECT_FLOAT_EQ(p.y, 260);
    Rect c = corner.screenRect(kScreen);
    EXPECT_FLOAT_EQ(c.x, 440 + 400 - 60 - 50);
    EXPECT_FLOAT_EQ(c.y, 260 + 200 - 30 - 20);
    // A wider window keeps the height at 720 units and widens the screen.
    EXPECT_EQ(screenUnits({1920, 1080}), Vec2(1280, 720));
    EXPECT_EQ(screenUnits({2560, 1080}).x, 2560.0f * 720 / 1080);
    EXPECT_FLOAT_EQ(Layout::fill(10).resolve({0, 0, 100, 50}).w, 80);
}

TEST_F(PointerTest, AnObjectsScaleShrinksItsWidgetAndEverythingBelowAboutItsCentre) {
    auto& panel = widget<Image>("panel", Layout::at({0.5f, 0.5f}, {400, 200}));
    auto& corner =
        widget<Button>("corner", Layout::at({1, 1}, {100, 40}, {-60, -30}), &panel.gameObject());
    int clicks = 0;
    corner.addListener([&] { ++clicks; });
    panel.transform().setLocalScale({0.5f, 0.5f, 1});
    // The panel keeps its centre (640, 360); the corner button keeps its place in the panel.
    Rect p = panel.screenRect(kScreen);
    EXPECT_FLOAT_EQ(p.x, 540);
    EXPECT_FLOAT_EQ(p.w, 200);
    Rect c = corner.screenRect(kScreen);
    // Offsets inside the panel shrink along with it: 290 units from its left edge become 145, so
    // the button starts at 685.
    EXPECT_FLOAT_EQ(c.x, 540 + (400 - 60 - 50) * 0.5f);
    EXPECT_FLOAT_EQ(c.h, 20);
    EXPECT_FLOAT_EQ(corner.screenScale(kScreen), 0.5f);
    std::vector<PlacedWidget> placed = layoutScreen(kScreen);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FLOAT_EQ(placed[1].rect.x, c.x);
    EXPECT_FLOAT_EQ(placed[1].scale, 0.5f);
    tap({c.x + 5, c.y + 5});  // inside the shrunk button, outside where it stood unscaled
    EXPECT_EQ(clicks, 1);
    panel.transform().setLocalScale({0, 0, 1});
    EXPECT_FLOAT_EQ(corner.screenRect(kScreen).w, 0);
}

TEST_F(PointerTest, ClicksGoToTheTopmostWidgetAndPopupsBlockWhatIsUnderThem) {
    int below = 0, onTop = 0;
    auto& b = widget<Button>("below", Layout::at({0.5f, 0.5f}, {200, 80}));
    b.addListener([&] { ++below; });
    tap({640, 360});
    EXPECT_EQ(below, 1);

    auto& shade = widget<Image>("shade", Layout::fill());
    auto& top =
        widget<Button>("top", Layout::at({0.5f, 0.5f}, {100, 40}, {0, 100}), &shade.gameObject());
    top.addListener([&] { ++onTop; });
    tap({640, 360});  // covered by the pop-up's backdrop
    EXPECT_EQ(below, 1);
    tap({640, 460});
    EXPECT_EQ(onTop, 1);

    // Deactivating the backdrop takes its child button out as well and uncovers the first button
    // again.
    shade.gameObject().setActive(false);
    tap({640, 360});
    EXPECT_EQ(below, 2);
}

TEST_F(PointerTest, AClickNeedsPressAndReleaseOnTheSameButtonAndHoldIsTracked) {
    int clicks = 0;
    auto& b = widget<Button>("b", Layout::at({0.5f, 0.5f}, {200, 80}));
    b.addListener([&] { ++clicks; });
    pointer({640, 360}, true, true, false);
    EXPECT_TRUE(b.isHeld());
    pointer({10, 10}, false, true, false);  // dragged off: no longer held
    EXPECT_FALSE(b.isHeld());
    pointer({10, 10}, false, false, true);
    EXPECT_EQ(clicks, 0);
    pointer({10, 10}, true, true, false);  // pressed elsewhere, released on it
    pointer({640, 360}, false, false, true);
    EXPECT_EQ(clicks, 0);
    b.interactable = false;
    tap({640, 360});
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerTest, TextFieldsTakeTypingUntilEnterOrAClickElsewhere) {
    std::vector<std::string> ended;
    auto& f = widget<TextField>("field", Layout::at({0.5f, 0.3f}, {400, 60}));
    f.password = true;
    f.characterLimit = 6;
    f.onEndEdit.push_back([&](const std::string& t) { ended.push_back(t); });
    // The field's centre is at 0.3 * 720 = 216.
    tap({640, 216});
    EXPECT_TRUE(f.focused);
    pointer({0, 0}, false, false, false, "s3cr");
    // The é takes two bytes in UTF-8 but counts as one character, both for the limit and for a
    // backspace, which must not leave half of it behind.
    pointer({0, 0}, false, false, false, "é!xyz");
    pointer({0, 0}, false, false, false, "", false, /*backspace=*/true);
    pointer({0, 0}, false, false, false, "", false, /*backspace=*/true);
    EXPECT_EQ(f.text, "s3cr");  // cut at 6 characters ("s3cré!"), then two backspaces
    pointer({0, 0}, false, false, false, "", /*enter=*/true);
    EXPECT_FALSE(f.focused);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "s3cr");

    tap({640, 216});
    // Typing continues after the text kept from the first edit, and each edit that ends reports
    // once with the whole text, unmasked although this is a password field.
    pointer({0, 0}, false, false, false, "!");
    tap({100, 700});  // somewhere else ends the edit too
    EXPECT_FALSE(f.focused);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], "s3cr!");
}

}  // namespace
