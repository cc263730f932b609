// Drawing the widgets through Dear ImGui. Call drawScreen inside the UI frame that the render
// server opens (its UI callback); everything is drawn on ImGui's background draw list, so no
// ImGui window state is involved.
#pragma once

#include "platform/core/math.h"

struct ImFont;
struct ImFontAtlas;

namespace engine::ui {

class PointerRouter;

/// Adds the UI fonts to the atlas before it is built: regular and bold, each at a small and a
/// large size for `pixelsPer720` (the drawable height / 720), so text stays sharp at any size.
void addFonts(ImFontAtlas& atlas, float pixelsPer720);

/// Draws every visible widget on a window of `pixels` size. `router` (may be null) tells which
/// widget is under the pointer, for hover looks.
void drawScreen(Vec2 pixels, const PointerRouter* router);

}  // namespace engine::ui
