// Small helpers for building screens out of widgets, with the game's colours.
#pragma once

#include <functional>
#include <string>

#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

namespace kit {

namespace theme {
inline constexpr engine::Color backdrop = engine::Color::hex(0x0d1b2a);
inline constexpr engine::Color panel = engine::Color::hex(0x1b263b, 0.96f);
/// A pop-up's panel: opaque, so that nothing of the screen beneath shows through its text.
inline constexpr engine::Color panelSolid = engine::Color::hex(0x1b263b);
inline constexpr engine::Color panelEdge = engine::Color::hex(0x415a77);
inline constexpr engine::Color dim = engine::Color(0, 0, 0, 0.6f);
inline constexpr engine::Color primary = engine::Color::hex(0xf77f00);
inline constexpr engine::Color secondary = engine::Color::hex(0x2d6cdf);
inline constexpr engine::Color quiet = engine::Color::hex(0x415a77);
inline constexpr engine::Color danger = engine::Color::hex(0xd62828);
inline constexpr engine::Color gold = engine::Color::hex(0xfcbf49);
inline constexpr engine::Color cash = engine::Color::hex(0x7bd389);
inline constexpr engine::Color text = engine::Color::hex(0xf1faee);
inline constexpr engine::Color muted = engine::Color::hex(0xa8b2c1);
}  // namespace theme

using engine::GameObject;
using engine::ui::Layout;

/// An empty widget that only lays out its children.
GameObject& group(GameObject& parent, const std::string& name, Layout layout);
engine::ui::Image& image(GameObject& parent, const std::string& name, Layout layout,
                         engine::Color color, float cornerRadius = 0);
engine::ui::Image& picture(GameObject& parent, const std::string& name, Layout layout,
                           const std::string& pictureName,
                           engine::Color tint = engine::Color::white());
engine::ui::Label& label(GameObject& parent, const std::string& name, Layout layout,
                         const std::string& text, float size = 28,
                         engine::Color color = theme::text,
                         engine::ui::Align align = engine::ui::Align::Center);
engine::ui::Button& button(GameObject& parent, const std::string& name, Layout layout,
                           const std::string& caption, std::function<void()> onClick,
                           engine::Color color = theme::secondary, float fontSize = 28);
/// A screen or pop-up of the menu scene that was built before (a hidden stand-in if it was not).
GameObject& screen(engine::Scene& scene, const char* name);
/// The panel of a pop-up made by popup() (the pop-up itself if it has none).
GameObject& panelOf(GameObject& popupRoot);
/// A full-screen dimmed pop-up with a centred panel of `size` and a title; returns the panel.
GameObject& popup(GameObject& parent, const std::string& name, const std::string& title,
                  engine::Vec2 size, GameObject** root = nullptr);

}  // namespace kit
