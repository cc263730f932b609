// The UI widget model: labels, images, buttons, toggles, text fields and shapes as components.
//
// A widget is shown and hidden with its object. Its rectangle is laid out against its parent
// widget's rectangle (or the screen) by anchors and offsets in UI units, where the screen is
// always 720 units tall and as wide as its aspect ratio makes it; screens therefore scale with the
// window. An object's scale (x and y) shrinks or grows its widget and everything below it about
// the widget's centre, text included (a pop-up that scales in). Widgets draw in tree order:
// later siblings and children on top.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine::ui {

/// Screen-space rectangle in UI units, origin top left, y down.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

/// Where a widget sits inside its parent: anchors are fractions of the parent's size (0,0 top
/// left, 1,1 bottom right); offsets are added to the anchored corners, in UI units.
struct Layout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin{-50, -20};
    Vec2 offsetMax{50, 20};

    /// A box of `size` centred on an anchor point, moved by `offset`.
    static Layout at(Vec2 anchor, Vec2 size, Vec2 offset = {});
    /// Stretches over the whole parent, inset by `margin` on every side.
    static Layout fill(float margin = 0);
    /// Stretches between two anchor corners with no offsets.
    static Layout span(Vec2 anchorMin, Vec2 anchorMax);
    Rect resolve(const Rect& parent) const;
};

/// A named picture drawn by the UI (no image files: icons are drawn from shapes).
struct Picture {
    std::string name;  ///< "star", "star_empty", "lock", "coin", "cash", "arrow_left", ...
    Color tint = Color::white();
    bool operator==(const Picture&) const = default;
    explicit operator bool() const { return !name.empty(); }
};

enum class Align { Left, Center, Right };

/// The scale of an object and its parents, as it acts on a rectangle laid out unscaled:
/// x' = x * sx + tx, y' = y * sy + ty.
struct UiScale {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    Rect apply(const Rect& r) const { return {r.x * sx + tx, r.y * sy + ty, r.w * sx, r.h * sy}; }
    /// This scale followed by the object scale `s` about the centre of `around` (unscaled).
    UiScale then(Vec2 s, const Rect& around) const;
};

class Widget : public Component {
  public:
    Layout layout;
    /// The rectangle on a screen of `screen` UI units, through the parent widgets and the
    /// scales of its object and their objects.
    Rect screenRect(Vec2 screen) const;
    /// How much text on this widget is scaled by its object's and its parents' scales.
    float screenScale(Vec2 screen) const;
    /// Visible: the component is enabled and its object shown.
    bool visible() const { return isActiveAndEnabled(); }
};

class Label : public Widget {
  public:
    std::string text;
    float fontSize = 28;  ///< UI units
    Color color = Color::white();
    Align align = Align::Center;
    bool bold = false;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Widget {
  public:
    Picture picture;  ///< empty: a plain rectangle of `color`
    Color color = Color::white();
    /// 0 to 1; how much is drawn when `fill` is not None (health bars, loading bars).
    float fillAmount = 1;
    FillMethod fill = FillMethod::None;
    float cornerRadius = 0;
    /// Blocks clicks to widgets underneath (a pop-up's background).
    bool blocksInput = true;
};

class Button : public Widget {
  public:
    /// Text drawn centred on the button; a child Label can be used instead.
    std::string caption;
    Picture picture;
    Color color = Color::hex(0x2d6cdf);
    Color textColor = Color::white();
    float fontSize = 28;
    bool interactable = true;
    std::vector<std::function<void()>> onClick;
    /// Runs after every click that has a handler to run: the window's click sound.
    static inline std::function<void()> clickFeedback;

    /// Adds a handler (handlers run in the order added).
    void addListener(std::function<void()> handler) { onClick.push_back(std::move(handler)); }
    /// Runs the handlers, as a click by the player does. Does nothing when not interactable or
    /// not visible. Returns whether it ran.
    bool click();
    /// True while a pointer (or a script) holds the button down: on-screen driving buttons
    /// read this every frame.
    bool isHeld() const { return held_ && interactable && visible(); }
    void setHeld(bool held) { held_ = held; }

  protected:
    void onHide() override { held_ = false; }

  private:
    bool held_ = false;
};

class Toggle : public Widget {
  public:
    std::string caption;
    bool isOn() const { return on_; }
    /// Changes the state; handlers run only when it changes and `notify` is set.
    void setIsOn(bool on, bool notify = true);
    std::vector<std::function<void(bool)>> onValueChanged;
    bool interactable = true;
    /// Flips the state, as a click by the player does.
    bool click();

  private:
    bool on_ = false;
};

class TextField : public Widget {
  public:
    std::string text;
    std::string placeholder;
    /// Shows dots instead of the characters.
    bool password = false;
    /// Characters (not bytes); 0 for no limit.
    int characterLimit = 0;
    float fontSize = 26;
    bool interactable = true;
    std::vector<std::function<void(const std::string&)>> onEndEdit;
    /// Replaces the text (cut to the limit) and runs onEndEdit, as typing and leaving does.
    void submit(std::string value);
    /// Typing into the field (the pointer router keeps at most one focused).
    bool focused = false;
};

/// Lines and dots inside the widget's rectangle: a map of the track, the arc of a gauge. Points
/// are fractions of the rectangle (0,0 top left, 1,1 bottom right), so the picture scales with
/// the layout; widths and radii are UI units. Drawn lines first, then dots, each in list order.
/// Takes no input.
class Shapes : public Widget {
  public:
    struct Line {
        std::vector<Vec2> points;
        Color color = Color::white();
        float width = 2;
        /// Joins the last point back to the first.
        bool closed = false;
    };
    struct Dot {
        Vec2 at;
        float radius = 4;
        Color color = Color::white();
        /// A ring round the dot, 1.5 units wide; clear for none.
        Color outline = Color::clear();
    };
    std::vector<Line> lines;
    std::vector<Dot> dots;
};

/// Cuts UTF-8 text to at most `maxChars` characters, never inside a character.
void truncateUtf8(std::string& text, size_t maxChars);

}  // namespace engine::ui
