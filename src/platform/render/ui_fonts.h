// Lets the UI drawer choose the fonts of the UI overlay.
#pragma once

struct ImFontAtlas;

namespace engine {

/// Adds the fonts to a cleared atlas for a drawable `pixelsPer720` pixels tall per 720; the
/// first font added becomes the default.
using UiFontHook = void (*)(ImFontAtlas& atlas, float pixelsPer720);
/// Set before the window opens; the overlay calls it whenever it rebuilds its fonts.
void setUiFontHook(UiFontHook hook);
UiFontHook uiFontHook();

}  // namespace engine
