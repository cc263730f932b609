// The OpenGL 3.3 render server, with the Dear ImGui overlay it hosts for the UI drawer.
#pragma once

#include <memory>
#include <string>

#include "platform/core/result.h"
#include "platform/render/render_server.h"

namespace engine {

class Window;

struct GlRenderOptions {
    /// Starts Dear ImGui (context, SDL2 and OpenGL3 back ends, event forwarding) so that the UI
    /// callback can draw widgets. Off only for programs that draw no UI at all.
    bool ui = true;
    /// UI font; ImGui's built-in font (scaled) is used when the file cannot be read.
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// UI text height in pixels per 720 pixels of drawable height (readable at 720p and 1080p).
    float fontPixelsAt720 = 18.0f;
};

/// Needs the window's context to be current; the window must outlive the server. Fails with a
/// message if the shaders cannot be built.
Result<std::unique_ptr<RenderServer>> createGlRenderServer(Window& window,
                                                           const GlRenderOptions& options = {});

}  // namespace engine
