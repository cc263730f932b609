/*
 * Turns anchors, offsets and object scales into rectangles on the screen, and carries out the
 * clicks, toggles and text entry of the widgets. Layout is worked out from the outermost widget
 * inwards without any scale, while the scales are gathered separately in one UiScale and applied
 * last, so a pop-up that is scaling does not change how its children are laid out. Handlers run
 * from a copy of their list, so one may add or remove listeners meanwhile.
 */
#include "platform/ui/widgets.h"

namespace engine::ui {

Layout Layout::at(Vec2 anchor, Vec2 size, Vec2 offset) {
    Layout l;
    l.anchorMin = l.anchorMax = anchor;
    l.offsetMin = {offset.x - size.x * 0.5f, offset.y - size.y * 0.5f};
    l.offsetMax = {offset.x + size.x * 0.5f, offset.y + size.y * 0.5f};
    return l;
}

Layout Layout::fill(float margin) {
    Layout l;
    l.anchorMin = {0, 0};
    l.anchorMax = {1, 1};
    l.offsetMin = {margin, margin};
    l.offsetMax = {-margin, -margin};
    return l;
}

Layout Layout::span(Vec2 anchorMin, Vec2 anchorMax) {
    Layout l;
    l.anchorMin = anchorMin;
    l.anchorMax = anchorMax;
    l.offsetMin = l.offsetMax = {};
    return l;
}

Rect Layout::resolve(const Rect& p) const {
    float x0 = p.x + p.w * anchorMin.x + offsetMin.x;
    float y0 = p.y + p.h * anchorMin.y + offsetMin.y;
    float x1 = p.x + p.w * anchorMax.x + offsetMax.x;
    float y1 = p.y + p.h * anchorMax.y + offsetMax.y;
    // Edges that cross give an empty size, not a negative one: a fill margin of 30 in a parent 50
    // wide has x0 = 30 and x1 = 20, so the width is 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiScale UiScale::then(Vec2 s, const Rect& around) const {
    // Scaling by s about the centre c maps x to c + (x - c) * s.
    const float cx = around.x + around.w * 0.5f, cy = around.y + around.h * 0.5f;
    UiScale out;
    out.sx = sx * s.x;
    out.sy = sy * s.y;
    // The new scale acts first, then the one already held. From the identity, a centre of 100 and
    // s.x = 0.5 give tx = 50: x = 100 stays put and x = 80 moves to 90.
    out.tx = sx * (cx - cx * s.x) + tx;
    out.ty = sy * (cy - cy * s.y) + ty;
    return out;
}

namespace {

/// The unscaled rectangle and the scale of `w`, through its widget ancestors.
void place(const Widget& w, Vec2 screen, Rect& rect, UiScale& scale) {
    // Nearest ancestor that is a widget gives the parent rectangle.
    const Transform* t = w.transform().parent();
    while (t && !t->gameObject().getComponent<Widget>()) t = t->parent();
    // The screen stands in as parent for a widget with no widget above it; otherwise the recursive
    // call overwrites both this and the scale.
    Rect parent{0, 0, screen.x, screen.y};
    scale = {};
    if (t) place(*t->gameObject().getComponent<Widget>(), screen, parent, scale);
    rect = w.layout.resolve(parent);
    const Vec3 s = w.transform().localScale();
    if (s.x != 1 || s.y != 1) scale = scale.then({s.x, s.y}, rect);
}

}  // namespace

Rect Widget::screenRect(Vec2 screen) const {
    Rect rect;
    UiScale scale;
    place(*this, screen, rect, scale);
    return scale.apply(rect);
}

float Widget::screenScale(Vec2 screen) const {
    Rect rect;
    UiScale scale;
    place(*this, screen, rect, scale);
    return scale.sy;
}

bool Button::click() {
    if (!interactable || !visible()) return false;
    // Copy: a handler may change the list (or destroy this button's scene at frame end).
    auto handlers = onClick;
    bool ran = false;
    for (auto& h : handlers)
        if (h) {
            h();
            ran = true;
        }
    if (ran && clickFeedback) clickFeedback();
    return true;
}

void Toggle::setIsOn(bool on, bool notify) {
    // Stops a handler that sets the same state again from recursing without end.
    if (on_ == on) return;
    on_ = on;
    if (!notify) return;
    auto handlers = onValueChanged;
    for (auto& h : handlers)
        if (h) h(on_);
}

bool Toggle::click() {
    if (!interactable || !visible()) return false;
    setIsOn(!on_);
    return true;
}

void truncateUtf8(std::string& text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
        if (chars++ == maxChars) {
            // Here i is the first byte of the first character too many, so the cut falls between
            // characters: "aéb" is 4 bytes, and a limit of 2 cuts at byte 3, leaving "aé".
            text.resize(i);
            return;
        }
    }
}

void TextField::submit(std::string value) {
    if (characterLimit > 0) truncateUtf8(value, static_cast<size_t>(characterLimit));
    text = std::move(value);
    auto handlers = onEndEdit;
    for (auto& h : handlers)
        if (h) h(text);
}

}  // namespace engine::ui
