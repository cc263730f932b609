// SDL adapter side of the window: for code that must see raw SDL events or handles (the input
// module, the UI drawer). Nothing else includes this header.
#pragma once

#include <SDL.h>

#include "platform/render/window.h"

namespace engine {

/// Receives each raw event that Window::pollEvents() takes from SDL.
class EventListener {
  public:
    virtual ~EventListener() = default;
    virtual void onEvent(const SDL_Event& event) = 0;
};

SDL_Window* sdlWindow(Window& window);
SDL_GLContext sdlGlContext(Window& window);

}  // namespace engine
