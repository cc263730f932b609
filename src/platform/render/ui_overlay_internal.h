// Dear ImGui hosted by the OpenGL render server: context, SDL2 + OpenGL3 back ends, the font
// sized to the window, and event forwarding. Internal: no promise to other modules.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/render/render_types.h"

namespace engine {
class Window;
}

namespace engine::render_internal {

class UiOverlay {
  public:
    UiOverlay(Window& window, std::string fontPath, float fontPixelsAt720);
    ~UiOverlay();
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    /// Runs one UI frame around `draw` and draws it over the current framebuffer.
    void frame(Extent drawable, const std::function<void()>& draw);
    /// Draws the last UI frame again into the bound framebuffer at `scale` × its size (captures).
    void redraw(float scale);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render_internal
