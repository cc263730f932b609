// The game window with its OpenGL 3.3 core context. SDL's video and game-controller subsystems
// are started here, so input code can open controllers once a window exists.
#pragma once

#include <memory>
#include <string>

#include "platform/core/result.h"
#include "platform/render/render_types.h"

namespace engine {

class EventListener;  // platform/render/sdl_events_internal.h

struct WindowConfig {
    int width = 1280;  ///< window size in screen coordinates
    int height = 720;
    std::string title = "Varnok";
    bool fullscreen = false;  ///< borderless, at the desktop's resolution
    bool vsync = true;
    bool resizable = true;
};

/// What one pollEvents() saw.
struct WindowEvents {
    bool quit = false;     ///< the user closed the window (or the process was asked to stop)
    bool resized = false;  ///< the drawable size changed
};

class Window {
  public:
    /// Fails with a one-line message when there is no display or no OpenGL 3.3.
    static Result<std::unique_ptr<Window>> open(const WindowConfig& config = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size of the picture in pixels (larger than the window size on high-density screens).
    Extent drawableSize() const;
    void setFullscreen(bool on);
    bool fullscreen() const;
    void setVsync(bool on);
    void setTitle(const std::string& title);
    /// Shows the frame drawn since the last swap.
    void swap();
    /// Hands the frame drawn so far to the driver without waiting for it: a software renderer
    /// starts rasterising it on its own threads while the caller does something else.
    void flush();
    /// The OpenGL renderer's name, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"; empty if it says none.
    std::string rendererName() const;
    /// Hands every pending event to the listeners, in the order they were added.
    WindowEvents pollEvents();
    /// True once a quit event has been seen.
    bool quitRequested() const;

    /// The listener must stay alive until removed; removing during dispatch is allowed.
    void addListener(EventListener* listener);
    void removeListener(EventListener* listener);

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
