// Pointer and keyboard routing for the widgets: which widget is under the mouse or a finger,
// presses, holds and clicks, and typing into the focused text field. Runs in the input step of
// the frame; pure logic on widget rectangles, so it works (and is tested) without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/widgets.h"

namespace engine::ui {

/// A visible widget and its rectangle, in drawing order (back to front).
struct PlacedWidget {
    Widget* widget;
    Rect rect;
    /// How much its text is scaled by the scales of its object and their parents.
    float scale = 1;
};

/// Every visible widget of the active scene, then of the objects kept across loads (so their
/// overlays are on top), with rectangles on a screen of `screen` UI units.
std::vector<PlacedWidget> layoutScreen(Vec2 screen);

/// A digest of everything the widgets laid out on `screen` draw (with `hovered` drawn as
/// hovered): two equal digests draw the same picture. A focused text field's blinking caret
/// makes every digest new.
uint64_t screenDigest(Vec2 screen, const Widget* hovered);

/// UI units of a window `pixels` in size: always 720 tall.
inline Vec2 screenUnits(Vec2 pixels) {
    float h = pixels.y > 0 ? pixels.y : 720;
    return {pixels.x * 720 / h, 720};
}

struct PointerFrame {
    Vec2 position;          ///< UI units
    bool down = false;      ///< held now
    bool pressed = false;   ///< went down this frame
    bool released = false;  ///< went up this frame
    std::string typed;      ///< text typed this frame
    bool backspace = false;
    bool enter = false;
};

class PointerRouter {
  public:
    /// One frame of pointer input against the widgets laid out on `screen`.
    void update(Vec2 screen, const PointerFrame& frame);
    /// The topmost widget under the pointer that takes input (button, toggle, text field, or an
    /// image that blocks input), or nullptr.
    static Widget* hit(const std::vector<PlacedWidget>& placed, Vec2 position);
    Widget* hovered() const;
    void reset();

  private:
    ObjectId pressedId_ = 0;
    Widget* pressed_ = nullptr;
    ObjectId hoveredId_ = 0;
    Widget* hovered_ = nullptr;
    ObjectId focusId_ = 0;
    TextField* focus_ = nullptr;
    std::string editing_;
};

}  // namespace engine::ui
