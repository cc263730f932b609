// SDL adapter side of the window, for the platform code that must see raw SDL events or handles
// (the window backend, the UI drawer). Game code never includes it.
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
