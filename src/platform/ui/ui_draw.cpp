/*
 * Paints the laid-out widgets into Dear ImGui's background draw list, with icons built from
 * shapes. addFonts fills the shared g_fonts while the font atlas is being set up, and text drawing
 * later picks from it. Each frame drawScreen takes the list from layoutScreen and sends every
 * entry to the drawing code for its type. Rectangles stay in UI units, 720 to the screen's height,
 * until Painter turns them into pixels.
 */
#include "platform/ui/ui_draw.h"

#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/pointer.h"

namespace engine::ui {

namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The atlas owns these fonts. They are valid only as long as it keeps them, so a cleared or
// replaced atlas needs addFonts again.
struct Fonts {
    ImFont* small[2] = {nullptr, nullptr};  // regular, bold
    ImFont* large[2] = {nullptr, nullptr};
    float smallSize = 0, largeSize = 0;
};
Fonts g_fonts;

// alphaScale lets a part fade with its widget: a shadow of 0.55 on a widget of alpha 0.5 comes out
// at 0.275.
ImU32 rgba(Color c, float alphaScale = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alphaScale));
}

// A factor below 1 darkens and one above 1 brightens, capped at full: 0.9 times 1.15 gives 1, not
// 1.035. Alpha is left alone.
Color shade(Color c, float f) {
    return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a};
}

// Borrows the draw list for one drawScreen call. Rect arguments are in UI units, while ImVec2
// positions and the star's radius are already in pixels.
struct Painter {
    ImDrawList* dl;
    float scale;  // pixels per UI unit

    ImVec2 px(float x, float y) const { return ImVec2(x * scale, y * scale); }
    ImVec2 min(const Rect& r) const { return px(r.x, r.y); }
    ImVec2 max(const Rect& r) const { return px(r.x + r.w, r.y + r.h); }

    // The large font takes over once text is more than a quarter bigger than the small one: with a
    // small size of 26 the limit is 32.5, so 32 stays small and 33 goes large. A missing large
    // font falls back to the small one, and a missing small one to ImGui's current font.
    ImFont* font(float pixelSize, bool bold) const {
        int i = bold ? 1 : 0;
        ImFont* f = pixelSize > g_fonts.smallSize * 1.25f && g_fonts.large[i] ? g_fonts.large[i]
                                                                              : g_fonts.small[i];
        return f ? f : ImGui::GetFont();
    }

    void text(const Rect& r, const std::string& s, float size, Color color, Align align, bool bold,
              bool shadow = true) const {
        if (s.empty()) return;
        float pixelSize = size * scale;
        if (pixelSize < 1) return;  // scaled all but away
        ImFont* f = font(pixelSize, bold);
        float wrap = r.w * scale;
        // Measured with the same font, size and wrap width as the drawing below; otherwise centred
        // and right-aligned text would be misplaced. The height covers all wrapped lines.
        ImVec2 sz = f->CalcTextSizeA(pixelSize, FLT_MAX, wrap, s.c_str());
        float x = r.x * scale;
        // For text 120 pixels wide in a 200 pixel rectangle, centring shifts it by 40 and right
        // alignment by 80.
        if (align == Align::Center) x += (r.w * scale - sz.x) * 0.5f;
        if (align == Align::Right) x += r.w * scale - sz.x;
        // Text taller than the rectangle makes this offset negative, so it sticks out equally
        // above and below.
        float y = r.y * scale + (r.h * scale - sz.y) * 0.5f;
        if (shadow) {
            // The offset follows the text size but stays at least one pixel: 1.56 for 26 pixel
            // text, 1 for 10 pixel text.
            float o = std::max(1.0f, pixelSize * 0.06f);
            // The draw list paints in call order, so the shadow has to go in before the text.
            dl->AddText(f, pixelSize, ImVec2(x + o, y + o), rgba(Color(0, 0, 0, 0.55f), color.a),
                        s.c_str(), nullptr, wrap);
        }
        dl->AddText(f, pixelSize, ImVec2(x, y), rgba(color), s.c_str(), nullptr, wrap);
    }

    void star(ImVec2 c, float radius, ImU32 col, bool filled) const {
        ImVec2 pts[10];
        // Outer and inner points alternate every 36 degrees. Screen y grows downwards, so starting
        // at minus a quarter turn puts the first tip at the top.
        for (int i = 0; i < 10; ++i) {
            float a = -kPi / 2 + i * kPi / 5;
            float rr = (i % 2 == 0) ? radius : radius * 0.45f;
            pts[i] = ImVec2(c.x + std::cos(a) * rr, c.y + std::sin(a) * rr);
        }
        if (filled) {
            // Convex pieces: the centre fan keeps the concave outline right.
            for (int i = 0; i < 10; ++i) dl->AddTriangleFilled(c, pts[i], pts[(i + 1) % 10], col);
        } else {
            dl->AddPolyline(pts, 10, col, ImDrawFlags_Closed, std::max(1.5f, radius * 0.12f));
        }
    }

    /// Icons are drawn from shapes: the game ships no image files.
    void picture(const Rect& r, const Picture& p, float alpha) const {
        // Icons are built around the centre c from fractions of s, the shorter side, so they keep
        // their proportions in an oblong rectangle: 100 by 40 pixels gives an s of 40.
        ImVec2 a = min(r), b = max(r);
        ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        float s = std::min(b.x - a.x, b.y - a.y);
        ImU32 col = rgba(p.tint, alpha);
        // Second tone for inner details, at 55 percent of the tint's brightness and the same
        // alpha.
        ImU32 dark = rgba(shade(p.tint, 0.55f), alpha);
        const std::string& n = p.name;
        if (n == "star" || n == "star_empty") {
            star(c, s * 0.48f, col, n == "star");
        } else if (n == "coin") {
            dl->AddCircleFilled(c, s * 0.46f, col, 32);
            dl->AddCircle(c, s * 0.32f, dark, 32, std::max(1.5f, s * 0.07f));
        } else if (n == "cash") {
            ImVec2 h(s * 0.48f, s * 0.3f);
            dl->AddRectFilled(ImVec2(c.x - h.x, c.y - h.y), ImVec2(c.x + h.x, c.y + h.y), col,
                              s * 0.06f);
            dl->AddCircle(c, s * 0.16f, dark, 24, std::max(1.5f, s * 0.06f));
        } else if (n == "lock") {
            float w = s * 0.6f, h = s * 0.45f;
            dl->AddRectFilled(ImVec2(c.x - w / 2, c.y - h * 0.2f),
                              ImVec2(c.x + w / 2, c.y + h * 0.8f), col, s * 0.06f);
            // With y pointing down, the angles from pi to 2 pi pass over the top, so this is the
            // upper half circle, its ends resting on the body's top edge.
            dl->PathArcTo(ImVec2(c.x, c.y - h * 0.2f), w * 0.32f, kPi, 2 * kPi, 16);
            dl->PathStroke(col, 0, std::max(2.0f, s * 0.1f));
            dl->AddCircleFilled(ImVec2(c.x, c.y + h * 0.25f), s * 0.06f, dark);
        } else if (n == "arrow_left" || n == "arrow_right" || n == "play") {
            // d mirrors the triangle: the tip lies at d times 0.35 s from the centre and the base
            // on the opposite side. "play" shares the right arrow.
            float d = (n == "arrow_left") ? -1.0f : 1.0f;
            dl->AddTriangleFilled(ImVec2(c.x + d * s * 0.35f, c.y),
                                  ImVec2(c.x - d * s * 0.25f, c.y - s * 0.38f),
                                  ImVec2(c.x - d * s * 0.25f, c.y + s * 0.38f), col);
        } else if (n == "arrow_up" || n == "arrow_down") {
            // Up is -1 because y grows downwards.
            float d = (n == "arrow_up") ? -1.0f : 1.0f;
            dl->AddTriangleFilled(ImVec2(c.x, c.y + d * s * 0.35f),
                                  ImVec2(c.x - s * 0.38f, c.y - d * s * 0.25f),
                                  ImVec2(c.x + s * 0.38f, c.y - d * s * 0.25f), col);
        } else if (n == "pause") {
            float w = s * 0.14f, h = s * 0.36f;
            // Each bar is 1.5 w wide with a gap of w between them: for s = 100 that is 21, 14 and
            // 21 pixels.
            dl->AddRectFilled(ImVec2(c.x - w * 2, c.y - h), ImVec2(c.x - w * 0.5f, c.y + h), col);
            dl->AddRectFilled(ImVec2(c.x + w * 0.5f, c.y - h), ImVec2(c.x + w * 2, c.y + h), col);
        } else if (n == "reset") {
            // The arc runs from 45 to 333 degrees, leaving a gap on the right where the arrow head
            // goes.
            dl->PathArcTo(c, s * 0.32f, kPi * 0.25f, kPi * 1.85f, 24);
            dl->PathStroke(col, 0, std::max(2.0f, s * 0.1f));
            dl->AddTriangleFilled(ImVec2(c.x + s * 0.38f, c.y - s * 0.05f),
                                  ImVec2(c.x + s * 0.1f, c.y - s * 0.05f),
                                  ImVec2(c.x + s * 0.24f, c.y + s * 0.2f), col);
        } else if (n == "heart") {
            float r0 = s * 0.2f;
            // The lobes reach r0 + 1.05 r0 = 2.05 r0 from the centre, which is where the
            // triangle's upper corners sit, so the outline has no step.
            dl->AddCircleFilled(ImVec2(c.x - r0, c.y - r0 * 0.6f), r0 * 1.05f, col, 20);
            dl->AddCircleFilled(ImVec2(c.x + r0, c.y - r0 * 0.6f), r0 * 1.05f, col, 20);
            dl->AddTriangleFilled(ImVec2(c.x - r0 * 2.05f, c.y - r0 * 0.3f),
                                  ImVec2(c.x + r0 * 2.05f, c.y - r0 * 0.3f),
                                  ImVec2(c.x, c.y + r0 * 2.1f), col);
        } else if (n == "clock") {
            dl->AddCircle(c, s * 0.42f, col, 32, std::max(2.0f, s * 0.08f));
            dl->AddLine(c, ImVec2(c.x, c.y - s * 0.28f), col, std::max(2.0f, s * 0.07f));
            dl->AddLine(c, ImVec2(c.x + s * 0.2f, c.y), col, std::max(2.0f, s * 0.07f));
        } else if (n == "gear") {
            // Eight thick spokes, 45 degrees apart, serve as teeth. The disc drawn afterwards
            // covers them out to 0.3 s, so only the part from there to 0.45 s shows.
            for (int i = 0; i < 8; ++i) {
                float ang = i * kPi / 4;
                ImVec2 d(std::cos(ang), std::sin(ang));
                dl->AddLine(ImVec2(c.x + d.x * s * 0.2f, c.y + d.y * s * 0.2f),
                            ImVec2(c.x + d.x * s * 0.45f, c.y + d.y * s * 0.45f), col, s * 0.14f);
            }
            dl->AddCircleFilled(c, s * 0.3f, col, 24);
            dl->AddCircleFilled(c, s * 0.12f, dark, 16);
        } else if (n == "car") {
            float w = s * 0.46f;
            dl->AddRectFilled(ImVec2(c.x - w, c.y - s * 0.02f), ImVec2(c.x + w, c.y + s * 0.18f),
                              col, s * 0.05f);
            dl->AddRectFilled(ImVec2(c.x - w * 0.5f, c.y - s * 0.2f), ImVec2(c.x + w * 0.45f, c.y),
                              col, s * 0.06f);
            dl->AddCircleFilled(ImVec2(c.x - w * 0.55f, c.y + s * 0.2f), s * 0.1f, dark, 16);
            dl->AddCircleFilled(ImVec2(c.x + w * 0.55f, c.y + s * 0.2f), s * 0.1f, dark, 16);
        } else if (n == "gamepad") {
            float w = s * 0.46f, h = s * 0.24f;
            // The corner radius equals half the body's height, which makes both ends round.
            dl->AddRectFilled(ImVec2(c.x - w, c.y - h), ImVec2(c.x + w, c.y + h), col, h);
            dl->AddRectFilled(ImVec2(c.x - w * 0.62f, c.y - h * 0.15f),
                              ImVec2(c.x - w * 0.22f, c.y + h * 0.15f), dark);
            dl->AddRectFilled(ImVec2(c.x - w * 0.57f, c.y - h * 0.55f + h * 0.15f),
                              ImVec2(c.x - w * 0.27f, c.y + h * 0.55f - h * 0.15f), dark);
            dl->AddCircleFilled(ImVec2(c.x + w * 0.35f, c.y - h * 0.2f), s * 0.05f, dark);
            dl->AddCircleFilled(ImVec2(c.x + w * 0.55f, c.y + h * 0.15f), s * 0.05f, dark);
        } else if (n == "check") {
            dl->AddLine(ImVec2(c.x - s * 0.3f, c.y), ImVec2(c.x - s * 0.08f, c.y + s * 0.25f), col,
                        s * 0.12f);
            dl->AddLine(ImVec2(c.x - s * 0.08f, c.y + s * 0.25f),
                        ImVec2(c.x + s * 0.35f, c.y - s * 0.28f), col, s * 0.12f);
        } else if (n == "flag") {
            float w = s * 0.32f;
            dl->AddLine(ImVec2(c.x - w, c.y - s * 0.42f), ImVec2(c.x - w, c.y + s * 0.42f), col,
                        s * 0.07f);
            // A cell is filled when row plus column is even, 6 of the 12; the others stay
            // see-through.
            for (int row = 0; row < 3; ++row)
                for (int colIdx = 0; colIdx < 4; ++colIdx)
                    if ((row + colIdx) % 2 == 0)
                        dl->AddRectFilled(
                            ImVec2(c.x - w + colIdx * w * 0.4f, c.y - s * 0.42f + row * s * 0.14f),
                            ImVec2(c.x - w + (colIdx + 1) * w * 0.4f,
                                   c.y - s * 0.42f + (row + 1) * s * 0.14f),
                            col);
        } else {
            // An unknown name ends up as a plain rounded box, so it shows on screen instead of
            // vanishing.
            dl->AddRectFilled(a, b, col, s * 0.1f);
        }
    }
};

void drawImage(const Painter& p, const Image& img, const Rect& r) {
    Color c = img.color;
    // With a picture, the image's colour supplies only the alpha, and the hue comes from the
    // picture's tint. Without one, the colour fills the rectangle itself.
    if (img.picture) {
        Rect shown = r;
        if (img.fill == FillMethod::Horizontal) shown.w = r.w * clamp01(img.fillAmount);
        // Vertical fills grow from the bottom: at y 50 and height 100, an amount of 0.25 shows 25
        // units starting at y 125.
        if (img.fill == FillMethod::Vertical) {
            shown.y = r.y + r.h * (1 - clamp01(img.fillAmount));
            shown.h = r.h * clamp01(img.fillAmount);
        }
        if (img.fill != FillMethod::None && img.fillAmount <= 0) return;
        // The icon is clipped, not shrunk: it is laid out on the full rectangle and cut at the
        // fill's edge. The clip also stays within the one already in force, and needs the matching
        // pop.
        p.dl->PushClipRect(p.min(shown), p.max(shown), true);
        p.picture(r, img.picture, c.a);
        p.dl->PopClipRect();
        return;
    }
    if (c.a <= 0) return;
    float radius = img.cornerRadius * p.scale;
    // Clamped, so an amount such as 1.5 cannot paint past the rectangle. FillMethod::None ignores
    // it.
    float f = clamp01(img.fillAmount);
    switch (img.fill) {
        case FillMethod::None:
            p.dl->AddRectFilled(p.min(r), p.max(r), rgba(c), radius);
            break;
        case FillMethod::Horizontal:
            if (f > 0)
                p.dl->AddRectFilled(p.min(r), p.px(r.x + r.w * f, r.y + r.h), rgba(c), radius);
            break;
        case FillMethod::Vertical:
            if (f > 0)
                p.dl->AddRectFilled(p.px(r.x, r.y + r.h * (1 - f)), p.max(r), rgba(c), radius);
            break;
        case FillMethod::Radial: {
            ImVec2 a = p.min(r), b = p.max(r);
            ImVec2 centre((a.x + b.x) / 2, (a.y + b.y) / 2);
            float rad = std::min(b.x - a.x, b.y - a.y) / 2;
            if (f <= 0) break;
            p.dl->PathLineTo(centre);
            // The wedge starts at twelve o'clock and grows clockwise, since y points down: an
            // amount of 0.25 ends at three o'clock.
            p.dl->PathArcTo(centre, rad, -kPi / 2, -kPi / 2 + 2 * kPi * f, 48);
            p.dl->PathFillConvex(rgba(c));
            break;
        }
    }
}

void drawButton(const Painter& p, const Button& b, const Rect& r, bool hovered, float textScale) {
    Color c = b.color;
    // One state wins: disabled before held, held before hovered. The grey replaces the button's
    // own colour but keeps its alpha.
    if (!b.interactable)
        c = Color(0.35f, 0.37f, 0.42f, c.a);
    else if (b.isHeld())
        c = shade(c, 0.78f);
    else if (hovered)
        c = shade(c, 1.15f);
    // Half the height, but at most 14 units: a button 20 tall gets 10, one 60 tall gets 14.
    float radius = std::min(r.h * 0.5f, 14.0f) * p.scale;
    // Solid buttons get a drop shadow and a sheen. See-through ones (the driving buttons over
    // the road) are one flat layer: blended layers are what a software renderer pays most for.
    bool solid = c.a > 0.95f;
    // Shifted down by 4 units and painted before the body, which then covers all but its lower
    // edge.
    if (solid)
        p.dl->AddRectFilled(p.px(r.x, r.y + 4), p.px(r.x + r.w, r.y + r.h + 4),
                            rgba(Color(0, 0, 0, 0.35f), c.a), radius);
    // At alpha 0 only the body is skipped; the picture and caption below are still drawn, so a
    // button can be a bare icon.
    if (c.a > 0) p.dl->AddRectFilled(p.min(r), p.max(r), rgba(c), radius);
    if (solid)
        p.dl->AddRectFilled(p.min(r), p.px(r.x + r.w, r.y + r.h * 0.45f),
                            rgba(Color(1, 1, 1, 0.08f), c.a), radius, ImDrawFlags_RoundCornersTop);
    if (b.picture) {
        float s = std::min(r.w, r.h) * 0.6f;
        Rect icon{r.x + (r.w - s) / 2, r.y + (r.h - s) / 2, s, s};
        // Beside a caption the icon moves to the left edge. On a button of 200 by 50 its side is
        // 30, and it starts 85 units in when alone, 10 with a caption. The caption stays centred
        // on the whole button.
        if (!b.caption.empty()) icon.x = r.x + r.h * 0.2f;
        p.picture(icon, b.picture, b.interactable ? 1.0f : 0.5f);
    }
    Color tc = b.interactable ? b.textColor : shade(b.textColor, 0.7f);
    p.text(r, b.caption, b.fontSize * textScale, tc, Align::Center, true);
}

void drawToggle(const Painter& p, const Toggle& t, const Rect& r, float textScale) {
    // The switch sits at the right end and stops growing at 44 units. In a row 60 tall it is 44
    // high, 83.6 wide and 8 units below the top.
    float h = std::min(r.h, 44.0f);
    Rect track{r.x + r.w - h * 1.9f, r.y + (r.h - h) / 2, h * 1.9f, h};
    Color on = Color::hex(0x43aa8b), off = Color::hex(0x5c677d);
    p.dl->AddRectFilled(p.min(track), p.max(track), rgba(t.isOn() ? on : off), h * 0.5f * p.scale);
    // The knob's centre stays half a track height from either end. Its radius of 0.42 h then
    // leaves a rim of 0.08 h around it.
    float knobX = t.isOn() ? track.x + track.w - h * 0.5f : track.x + h * 0.5f;
    p.dl->AddCircleFilled(p.px(knobX, track.y + h / 2), h * 0.42f * p.scale, rgba(Color::white()),
                          24);
    // The caption gets the width left of the switch less a gap of 12, so a long one wraps before
    // it reaches the switch.
    Rect label{r.x, r.y, r.w - track.w - 12, r.h};
    p.text(label, t.caption, 28 * textScale, Color::white(), Align::Left, false);
}

void drawTextField(const Painter& p, const TextField& f, const Rect& r, float textScale) {
    float radius = 8 * p.scale;
    p.dl->AddRectFilled(p.min(r), p.max(r), rgba(Color(0.05f, 0.08f, 0.12f, 0.92f)), radius);
    p.dl->AddRect(p.min(r), p.max(r), rgba(f.focused ? Color::hex(0xf77f00) : Color::hex(0x415a77)),
                  radius, 0, 2.0f * p.scale);
    Rect inner{r.x + 14, r.y, r.w - 28, r.h};
    std::string shown = f.text;
    if (f.password) {
        // One star a character, not a byte: the length is all a masked field gives away.
        size_t chars = 0;
        // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is C3 A9 and
        // gives one star.
        for (char ch : f.text)
            if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
        shown.assign(chars, '*');
    }
    // ImGui's clock is in seconds, so the caret shows during the first half of each one.
    bool blink = f.focused && std::fmod(ImGui::GetTime(), 1.0) < 0.5;
    // The placeholder gives way as soon as the field is focused, even while empty, so the caret
    // has the line to itself.
    if (shown.empty() && !f.focused)
        p.text(inner, f.placeholder, f.fontSize * textScale, Color(0.6f, 0.65f, 0.72f), Align::Left,
               false, false);
    else
        p.text(inner, shown + (blink ? "|" : ""), f.fontSize * textScale, Color::white(),
               Align::Left, false, false);
}

void drawShapes(const Painter& p, const Shapes& s, const Rect& r) {
    // Points are fractions of the rectangle, from 0,0 at the top left to 1,1 at the bottom right,
    // so a drawing stretches with its widget. Line widths and dot radii follow only the window's
    // scale.
    auto at = [&](Vec2 f) { return p.px(r.x + f.x * r.w, r.y + f.y * r.h); };
    std::vector<ImVec2> points;
    for (const Shapes::Line& line : s.lines) {
        if (line.points.size() < 2 || line.color.a <= 0) continue;
        points.clear();
        for (Vec2 f : line.points) points.push_back(at(f));
        // Held to at least one pixel, so thin lines do not fade away in a small window.
        p.dl->AddPolyline(points.data(), static_cast<int>(points.size()), rgba(line.color),
                          line.closed ? ImDrawFlags_Closed : ImDrawFlags_None,
                          std::max(1.0f, line.width * p.scale));
    }
    for (const Shapes::Dot& dot : s.dots) {
        float radius = std::max(1.0f, dot.radius * p.scale);
        // Few segments: a dot is a handful of pixels across.
        if (dot.color.a > 0) p.dl->AddCircleFilled(at(dot.at), radius, rgba(dot.color), 12);
        // Fill and outline are tested separately: a dot with a clear fill and a visible outline is
        // drawn as a ring.
        if (dot.outline.a > 0)
            p.dl->AddCircle(at(dot.at), radius, rgba(dot.outline), 12,
                            std::max(1.0f, 1.5f * p.scale));
    }
}

}  // namespace

void addFonts(ImFontAtlas& atlas, float pixelsPer720) {
    // Cleared first, so no pointer from an earlier atlas survives.
    g_fonts = Fonts{};
    // Whole pixel sizes for the window's scale: a factor of 1.5 gives 39 here and 108 for the
    // large font.
    g_fonts.smallSize = std::round(26.0f * pixelsPer720);
    g_fonts.largeSize = std::round(72.0f * pixelsPer720);
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    const char* files[2] = {kRegularFont, kBoldFont};
    for (int i = 0; i < 2; ++i) {
        g_fonts.small[i] = atlas.AddFontFromFileTTF(files[i], g_fonts.smallSize, &cfg);
        g_fonts.large[i] = atlas.AddFontFromFileTTF(files[i], g_fonts.largeSize, &cfg);
    }
    // The small regular font decides. If it is missing, the fallback serves both weights, and the
    // null large fonts make Painter::font use it at any size.
    if (!g_fonts.small[0]) {
        // No DejaVu on this machine: ImGui's own font, scaled.
        ImFontConfig fallback;
        fallback.SizePixels = g_fonts.smallSize;
        g_fonts.small[0] = g_fonts.small[1] = atlas.AddFontDefault(&fallback);
        g_fonts.large[0] = g_fonts.large[1] = nullptr;
    }
    // Where a bold file is missing, the regular font stands in. The large regular may itself be
    // null, which Painter::font accepts.
    if (!g_fonts.small[1]) g_fonts.small[1] = g_fonts.small[0];
    if (!g_fonts.large[1]) g_fonts.large[1] = g_fonts.large[0];
}

void drawScreen(Vec2 pixels, const PointerRouter* router) {
    // A window without height has nothing to show and would give a scale of zero.
    if (pixels.y <= 0) return;
    // Must run inside an ImGui frame. This list lies behind ImGui's own windows, so those stay on
    // top. A picture of 1920 by 1080 gives a scale of 1.5 and a screen of 1280 by 720 units.
    Painter p{ImGui::GetBackgroundDrawList(), pixels.y / 720.0f};
    Vec2 screen = screenUnits(pixels);
    // Only compared with the widgets below. It is null without a router, or when the hovered
    // widget is gone, and then no button is highlighted.
    Widget* hovered = router ? router->hovered() : nullptr;
    for (const PlacedWidget& pw : layoutScreen(screen)) {
        Widget* w = pw.widget;
        // The first matching type decides, and a widget of a type not tested here draws nothing.
        if (auto* img = dynamic_cast<Image*>(w)) {
            drawImage(p, *img, pw.rect);
        } else if (auto* b = dynamic_cast<Button*>(w)) {
            drawButton(p, *b, pw.rect, w == hovered, pw.scale);
        } else if (auto* l = dynamic_cast<Label*>(w)) {
            p.text(pw.rect, l->text, l->fontSize * pw.scale, l->color, l->align, l->bold);
        } else if (auto* t = dynamic_cast<Toggle*>(w)) {
            drawToggle(p, *t, pw.rect, pw.scale);
        } else if (auto* f = dynamic_cast<TextField*>(w)) {
            drawTextField(p, *f, pw.rect, pw.scale);
        } else if (auto* s = dynamic_cast<Shapes*>(w)) {
            drawShapes(p, *s, pw.rect);
        }
    }
}

}  // namespace engine::ui
