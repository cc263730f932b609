#include "platform/ui/pointer.h"

#include <functional>

#include "platform/core/scene.h"

namespace engine::ui {

namespace {

void collect(GameObject& o, const Rect& parentRect, UiScale scale, Vec2 screen,
             std::vector<PlacedWidget>& out) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    Rect rect = parentRect;
    if (auto* w = o.getComponent<Widget>()) {
        rect = w->layout.resolve(parentRect);
        const Vec3 s = o.transform().localScale();
        if (s.x != 1 || s.y != 1) scale = scale.then({s.x, s.y}, rect);
        // A disabled widget component hides only itself, like a disabled renderer.
        for (Widget* each : o.getComponents<Widget>())
            if (each->enabled()) out.push_back({each, scale.apply(rect), scale.sy});
    }
    for (Transform* child : o.transform().children())
        collect(child->gameObject(), rect, scale, screen, out);
}

bool takesInput(Widget* w) {
    if (auto* b = dynamic_cast<Button*>(w)) return b->interactable;
    if (auto* t = dynamic_cast<Toggle*>(w)) return t->interactable;
    if (auto* f = dynamic_cast<TextField*>(w)) return f->interactable;
    if (auto* i = dynamic_cast<Image*>(w)) return i->blocksInput;
    return false;
}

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

Widget* PointerRouter::hit(const std::vector<PlacedWidget>& placed, Vec2 position) {
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        if (it->rect.contains(position) && takesInput(it->widget)) return it->widget;
    return nullptr;
}

Widget* PointerRouter::hovered() const {
    return alive(hoveredId_, hovered_);
}

void PointerRouter::reset() {
    if (auto* b = dynamic_cast<Button*>(alive(pressedId_, pressed_))) b->setHeld(false);
    *this = PointerRouter{};
}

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
    Widget* pressed = alive(pressedId_, pressed_);
    if (auto* b = dynamic_cast<Button*>(pressed)) b->setHeld(f.down && top == pressed);
    if (f.released) {
        if (pressed && pressed == top) {
            if (auto* b = dynamic_cast<Button*>(pressed)) {
                b->setHeld(false);
                b->click();
            } else if (auto* t = dynamic_cast<Toggle*>(pressed)) {
                t->click();
            } else if (auto* field = dynamic_cast<TextField*>(pressed)) {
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
        text.erase(i);
    }
    for (char c : f.typed)
        if (static_cast<unsigned char>(c) >= 0x20) text += c;
    if (focus->characterLimit > 0) truncateUtf8(text, static_cast<size_t>(focus->characterLimit));
    focus->text = text;
    if (f.enter) {
        focus->focused = false;
        focus_ = nullptr;
        focusId_ = 0;
        focus->submit(text);
    }
}

}  // namespace engine::ui
