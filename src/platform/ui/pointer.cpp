/*
 * Flattens the scenes' widgets into a back-to-front list of rectangles and routes each frame's
 * pointer and keyboard input through it. Both PointerRouter::update and screenDigest start from
 * layoutScreen, so input and change detection see the same placement. Between frames the router
 * keeps the hovered, pressed and focused widgets as a pointer with an object id, and uses the
 * pointer only after the id has proved alive.
 */
#include "platform/ui/pointer.h"

#include <functional>

#include "platform/core/scene.h"

namespace engine::ui {

namespace {

// Visits a parent before its children, so children come later in the list and are painted over it.
// An inactive or destroyed object drops its whole subtree. The scale is passed by value, so one
// child's scale does not leak into its siblings.
void collect(GameObject& o, const Rect& parentRect, UiScale scale, Vec2 screen,
             std::vector<PlacedWidget>& out) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    // An object without a widget passes its parent's rectangle on unchanged.
    Rect rect = parentRect;
    if (auto* w = o.getComponent<Widget>()) {
        rect = w->layout.resolve(parentRect);
        const Vec3 s = o.transform().localScale();
        // Children are laid out against the unscaled rect; the accumulated scale is applied only
        // to the rectangles that enter the list.
        if (s.x != 1 || s.y != 1) scale = scale.then({s.x, s.y}, rect);
        // A disabled widget component hides only itself, like a disabled renderer.
        for (Widget* each : o.getComponents<Widget>())
            if (each->enabled()) out.push_back({each, scale.apply(rect), scale.sy});
    }
    for (Transform* child : o.transform().children())
        collect(child->gameObject(), rect, scale, screen, out);
}

// Kinds not named here, such as labels, give false, so the pointer reaches whatever lies beneath
// them.
bool takesInput(Widget* w) {
    if (auto* b = dynamic_cast<Button*>(w)) return b->interactable;
    if (auto* t = dynamic_cast<Toggle*>(w)) return t->interactable;
    if (auto* f = dynamic_cast<TextField*>(w)) return f->interactable;
    if (auto* i = dynamic_cast<Image*>(w)) return i->blocksInput;
    return false;
}

// The id is checked first because ptr may dangle once its object is gone; the && chain stops
// before it is dereferenced. A hidden widget counts as gone too.
template <class T>
T* alive(ObjectId id, T* ptr) {
    return id && isAlive(id) && ptr && ptr->visible() ? ptr : nullptr;
}

}  // namespace

std::vector<PlacedWidget> layoutScreen(Vec2 screen) {
    std::vector<PlacedWidget> out;
    Rect full{0, 0, screen.x, screen.y};
    for (Scene* scene : {&SceneManager::activeScene(), &SceneManager::persistentScene()})
        for (GameObject* root : scene->roots()) collect(*root, full, {}, screen, out);
    return out;
}

namespace {

/// FNV-1a over the bytes of what is mixed in.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    // The length goes in first, so "ab" then "c" and "a" then "bc" feed different bytes.
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    void add(const Color& c) { bytes(&c, sizeof c); }
    void add(const Picture& p) {
        add(p.name);
        add(p.tint);
    }
};

}  // namespace

uint64_t screenDigest(Vec2 screen, const Widget* hovered) {
    // Kept across calls, so a focused field mixes in a number that earlier calls did not use.
    static uint64_t caretTicks = 0;
    Digest d;
    d.add(screen);
    for (const PlacedWidget& pw : layoutScreen(screen)) {
        const Widget* w = pw.widget;
        d.add(w);
        d.add(pw.rect);
        d.add(w == hovered);
        if (auto* i = dynamic_cast<const Image*>(w)) {
            d.add(i->picture);
            d.add(i->color);
            d.add(i->fillAmount);
            d.add(i->fill);
            d.add(i->cornerRadius);
        } else if (auto* b = dynamic_cast<const Button*>(w)) {
            d.add(b->caption);
            d.add(b->picture);
            d.add(b->color);
            d.add(b->textColor);
            d.add(b->fontSize);
            d.add(b->interactable);
            d.add(b->isHeld());
        } else if (auto* l = dynamic_cast<const Label*>(w)) {
            d.add(l->text);
            d.add(l->fontSize);
            d.add(l->color);
            d.add(l->align);
            d.add(l->bold);
        } else if (auto* t = dynamic_cast<const Toggle*>(w)) {
            d.add(t->caption);
            d.add(t->isOn());
            d.add(t->interactable);
        } else if (auto* f = dynamic_cast<const TextField*>(w)) {
            d.add(f->text);
            d.add(f->placeholder);
            d.add(f->password);
            d.add(f->fontSize);
            d.add(f->interactable);
            if (f->focused) d.add(++caretTicks);
        }
    }
    return d.h;
}

Widget* PointerRouter::hit(const std::vector<PlacedWidget>& placed, Vec2 position) {
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        if (it->rect.contains(position) && takesInput(it->widget)) return it->widget;
    return nullptr;
}

Widget* PointerRouter::hovered() const {
    return alive(hoveredId_, hovered_);
}

void PointerRouter::reset() {
    // The held button is let go before its pointer is forgotten, or it would go on looking
    // pressed.
    if (auto* b = dynamic_cast<Button*>(alive(pressedId_, pressed_))) b->setHeld(false);
    *this = PointerRouter{};
}

// The steps run in the order hover, press, hold, release, typing. A press and release in the same
// frame still click, because the press stores its target before the release looks for it.
void PointerRouter::update(Vec2 screen, const PointerFrame& f) {
    std::vector<PlacedWidget> placed = layoutScreen(screen);
    Widget* top = hit(placed, f.position);
    hovered_ = top;
    hoveredId_ = top ? top->objectId() : 0;

    TextField* focus = alive(focusId_, focus_);
    if (f.pressed) {
        pressed_ = top;
        pressedId_ = top ? top->objectId() : 0;
        if (auto* b = dynamic_cast<Button*>(top)) b->setHeld(true);
        // Pressing anywhere but the focused field ends its edit.
        if (focus && top != focus) {
            focus->focused = false;
            focus->submit(focus->text);
            focus = nullptr;
        }
    }
    // Looked up again by id, so a widget destroyed or hidden since the press gets no click.
    Widget* pressed = alive(pressedId_, pressed_);
    // Sliding off the button drops its held look, and sliding back while still down restores it.
    if (auto* b = dynamic_cast<Button*>(pressed)) b->setHeld(f.down && top == pressed);
    if (f.released) {
        if (pressed && pressed == top) {
            if (auto* b = dynamic_cast<Button*>(pressed)) {
                b->setHeld(false);
                b->click();
            } else if (auto* t = dynamic_cast<Toggle*>(pressed)) {
                t->click();
            } else if (auto* field = dynamic_cast<TextField*>(pressed)) {
                // A field gains focus on release, so a press that slides off it first does not
                // start an edit.
                if (focus && focus != field) focus->focused = false;
                focus = field;
                focus->focused = true;
            }
        } else if (auto* b = dynamic_cast<Button*>(pressed)) {
            b->setHeld(false);
        }
        pressed_ = nullptr;
        pressedId_ = 0;
    }
    focus_ = focus;
    focusId_ = focus ? focus->objectId() : 0;
    if (!focus) return;

    // Typing goes into the focused field; Enter ends the edit.
    std::string text = focus->text;
    if (f.backspace && !text.empty()) {
        // Drop one whole UTF-8 character.
        size_t i = text.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
        // For "aé", bytes 61 C3 A9, the index steps back from A9 to C3 and the erase leaves "a".
        text.erase(i);
    }
    // Tabs, newlines and other control bytes are dropped. Without the cast, UTF-8 bytes from 0x80
    // up could be negative and be dropped as well.
    for (char c : f.typed)
        if (static_cast<unsigned char>(c) >= 0x20) text += c;
    if (focus->characterLimit > 0) truncateUtf8(text, static_cast<size_t>(focus->characterLimit));
    focus->text = text;
    if (f.enter) {
        focus->focused = false;
        focus_ = nullptr;
        focusId_ = 0;
        // Called last, with the focus already cleared, so whatever the handler changes is not
        // overwritten here.
        focus->submit(text);
    }
}

}  // namespace engine::ui
