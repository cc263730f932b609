/*
 * Builds menu widgets by creating a named scene object under a parent, adding one UI component and
 * filling in its fields. The builders return references, so callers can nest further widgets or
 * adjust what they got. Pop-ups are composed from the same builders, while the two lookup helpers
 * find finished screens again by name and fall back to a usable object when the lookup fails.
 */
#include "scenes/ui_kit.h"

#include "platform/core/assert.h"

namespace kit {

using namespace engine;

GameObject& group(GameObject& parent, const std::string& name, Layout layout) {
    GameObject& o = parent.scene().createObject(name, &parent);
    auto& w = o.addComponent<ui::Widget>();
    w.layout = layout;
    return o;
}

ui::Image& image(GameObject& parent, const std::string& name, Layout layout, Color color,
                 float cornerRadius) {
    GameObject& o = parent.scene().createObject(name, &parent);
    auto& img = o.addComponent<ui::Image>();
    img.layout = layout;
    img.color = color;
    img.cornerRadius = cornerRadius;
    return img;
}

ui::Image& picture(GameObject& parent, const std::string& name, Layout layout,
                   const std::string& pictureName, Color tint) {
    ui::Image& img = image(parent, name, layout, Color::white());
    img.picture = {pictureName, tint};
    // Set here because image() leaves this flag at the component's default; a picture laid over a
    // button must not take its clicks.
    img.blocksInput = false;
    return img;
}

ui::Label& label(GameObject& parent, const std::string& name, Layout layout,
                 const std::string& text, float size, Color color, ui::Align align) {
    GameObject& o = parent.scene().createObject(name, &parent);
    auto& l = o.addComponent<ui::Label>();
    l.layout = layout;
    l.text = text;
    l.fontSize = size;
    l.color = color;
    l.align = align;
    return l;
}

ui::Button& button(GameObject& parent, const std::string& name, Layout layout,
                   const std::string& caption, std::function<void()> onClick, Color color,
                   float fontSize) {
    GameObject& o = parent.scene().createObject(name, &parent);
    auto& b = o.addComponent<ui::Button>();
    b.layout = layout;
    b.caption = caption;
    b.color = color;
    b.fontSize = fontSize;
    // An empty callback is not registered, since calling an empty std::function throws; listeners
    // can still be added through the returned button.
    if (onClick) b.addListener(std::move(onClick));
    return b;
}

// The shade is the pop-up's root and the panel its child, so showing or hiding the whole pop-up
// needs `root`, not the returned panel.
GameObject& popup(GameObject& parent, const std::string& name, const std::string& title, Vec2 size,
                  GameObject** root) {
    ui::Image& shade = image(parent, name, Layout::fill(), theme::dim);
    GameObject& panelObj =
        image(shade.gameObject(), "Panel", Layout::at({0.5f, 0.5f}, size), theme::panelSolid, 18)
            .gameObject();
    // The title is 40 narrower than the panel: a 600-wide panel gets a 560-wide title.
    label(panelObj, "Title", Layout::at({0.5f, 0}, {size.x - 40, 60}, {0, 50}), title, 40,
          theme::gold);
    if (root) *root = &shade.gameObject();
    return panelObj;
}

GameObject& screen(Scene& scene, const char* name) {
    GameObject* o = scene.findByName(name, true);
    if (!ENGINE_CHECK(o, "the menu scene builds its menus and pop-ups first")) {
        GameObject& standIn = scene.createObject(name);
        standIn.setActive(false);
        return standIn;
    }
    return *o;
}

GameObject& panelOf(GameObject& popupRoot) {
    // The name must match the one popup() gives its panel.
    Transform* panel = popupRoot.transform().find("Panel");
    if (!ENGINE_CHECK(panel, "a pop-up has its panel")) return popupRoot;
    return panel->gameObject();
}

}  // namespace kit
