#include "platform/render/window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/machine.h"
#include "platform/render/sdl_events_internal.h"

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Flags of the subsystems that really started, so the destructor quits these and no others.
    Uint32 subsystems = 0;
    bool fullscreen = false;
    bool quit = false;
    // Not owned. A slot turns null when its listener is removed during a dispatch.
    std::vector<EventListener*> listeners;
    // A count, not a flag, so a listener that calls pollEvents itself does not end the protection
    // of the outer walk.
    int dispatchDepth = 0;

    // The context goes before its window and the window before the subsystems, the reverse of
    // their creation.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (subsystems) SDL_QuitSubSystem(subsystems);
    }
};

namespace {

// Mesa's software renderer rasterises on one thread per core by default. Our main thread shares
// those cores, and a frame whose last tile lands on a busy core waits for it; with twice as many
// rasteriser threads as cores the work spreads evenly (on two cores, the busiest circuit went
// from 59 frames a second with one frame in twenty late to a steady 60). Other drivers ignore
// the variable, and a value the player set is kept.
void spreadSoftwareRasteriser() {
    const std::string threads = std::to_string(std::clamp(2 * usableCores(), 2, 16));
    setenv("LP_NUM_THREADS", threads.c_str(), 0);
}

}  // namespace

Result<std::unique_ptr<Window>> Window::open(const WindowConfig& config) {
    spreadSoftwareRasteriser();
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Error{std::string("no display to open a window on (") + SDL_GetError() + ")"};
    impl->subsystems = SDL_INIT_VIDEO;
    // Without a display SDL falls back to drivers that draw where nobody sees. Accept them only
    // when asked for by name (SDL_VIDEODRIVER=offscreen, as tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(wanted && SDL_strcasecmp(wanted, driver) == 0))
        return Error{"no display to open a window on"};
    // Controllers are welcome but not required: a machine without them still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        impl->subsystems |= SDL_INIT_GAMECONTROLLER;
    else
        log::warn(std::string("window: game controllers unavailable: ") + SDL_GetError());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // No multisampling: a software rasteriser pays for every sample.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(config.width, 64), std::max(config.height, 64), flags);
    if (!impl->window)
        return Error{std::string("could not open a window (") + SDL_GetError() + ")"};
    impl->fullscreen = config.fullscreen;
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context)
        return Error{std::string("OpenGL 3.3 core is not available (") + SDL_GetError() + ")"};
    if (epoxy_gl_version() < 33) return Error{"OpenGL 3.3 core is not available"};
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because unique_ptr can delete an Impl only where its full type is known.
Window::~Window() = default;

Extent Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {w, h};
}

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        impl_->fullscreen = on;
    else
        log::warn(std::string("window: fullscreen switch failed: ") + SDL_GetError());
}

bool Window::fullscreen() const {
    return impl_->fullscreen;
}

void Window::setVsync(bool on) {
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::setTitle(const std::string& title) {
    SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Window::swap() {
    SDL_GL_SwapWindow(impl_->window);
}

void Window::flush() {
    glFlush();
}

std::string Window::rendererName() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

WindowEvents Window::pollEvents() {
    WindowEvents out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ++impl_->dispatchDepth;
        // By index: a listener may add or remove listeners while we walk.
        for (size_t i = 0; i < impl_->listeners.size(); ++i)
            if (EventListener* l = impl_->listeners[i]) l->onEvent(e);
        --impl_->dispatchDepth;
        if (e.type == SDL_QUIT) out.quit = true;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_RESIZED))
            out.resized = true;
    }
    // Erasing shifts the later slots, so it waits until no walk is using an index.
    if (impl_->dispatchDepth == 0) std::erase(impl_->listeners, nullptr);
    if (out.quit) impl_->quit = true;
    return out;
}

bool Window::quitRequested() const {
    return impl_->quit;
}

void Window::addListener(EventListener* listener) {
    // Null and repeated listeners are ignored, so adding one twice does not deliver events twice.
    if (listener && std::find(impl_->listeners.begin(), impl_->listeners.end(), listener) ==
                        impl_->listeners.end())
        impl_->listeners.push_back(listener);
}

void Window::removeListener(EventListener* listener) {
    auto it = std::find(impl_->listeners.begin(), impl_->listeners.end(), listener);
    if (it == impl_->listeners.end()) return;
    // During a walk the slot is blanked: the indices stay valid and the removed listener gets no
    // further event.
    if (impl_->dispatchDepth > 0)
        *it = nullptr;
    else
        impl_->listeners.erase(it);
}

SDL_Window* sdlWindow(Window& window) {
    return window.impl().window;
}
SDL_GLContext sdlGlContext(Window& window) {
    return window.impl().context;
}

}  // namespace engine
