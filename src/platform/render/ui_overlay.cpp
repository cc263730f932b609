/*
 * Runs Dear ImGui on top of the window's SDL and OpenGL handles. Events reach ImGui through a
 * listener registered with the window, while frame() fits the fonts to the drawable, runs the
 * caller's drawing code and renders the result; redraw() renders that same draw data again at
 * another scale. The entry points select the overlay's own context first, because ImGui and its
 * back ends work on whichever context is current.
 */
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/render/sdl_events_internal.h"
#include "platform/render/ui_fonts.h"
#include "platform/render/ui_overlay_internal.h"

namespace engine {
namespace {
UiFontHook g_fontHook = nullptr;
}
void setUiFontHook(UiFontHook hook) {
    g_fontHook = hook;
}
UiFontHook uiFontHook() {
    return g_fontHook;
}
}  // namespace engine

namespace engine::render_internal {

// The window keeps a raw pointer to this object, so it must stay at one address until
// removeListener(). The window in turn must outlive it.
struct UiOverlay::Impl : EventListener {
    Window& window;
    std::string fontPath;
    float fontPixelsAt720;
    // Starts below the smallest size fitFont() can ask for, 13, so the first frame builds the
    // atlas.
    float fontPixels = 0;
    ImGuiContext* context = nullptr;

    Impl(Window& w, std::string path, float px)
        : window(w), fontPath(std::move(path)), fontPixelsAt720(px) {}

    void onEvent(const SDL_Event& event) override {
        ImGui::SetCurrentContext(context);
        ImGui_ImplSDL2_ProcessEvent(&event);
    }

    // Rebuilds the font atlas when the drawable height asks for another text size. Two faces:
    // the body font (first, the default) and a title font twice its size.
    void fitFont(Extent drawable) {
        // Rounding to whole pixels spares a rebuild for small height changes. With 20 pixels at
        // 720, a height of 1080 gives 30, and 300 gives 8, raised to 13.
        float wanted =
            std::clamp(std::round(fontPixelsAt720 * drawable.height / 720.0f), 13.0f, 96.0f);
        if (wanted == fontPixels) return;
        // Stored before loading, so a missing font is reported once per size and not on each
        // frame.
        fontPixels = wanted;
        ImGuiIO& io = ImGui::GetIO();
        io.Fonts->Clear();
        if (UiFontHook hook = uiFontHook()) {
            hook(*io.Fonts, static_cast<float>(drawable.height) / 720.0f);
            io.FontGlobalScale = 1.0f;
            uploadFonts(io);
            return;
        }
        bool loaded = false;
        if (FILE* f = std::fopen(fontPath.c_str(), "rb")) {
            std::fclose(f);
            // ImGui asserts on unreadable files, so the file is checked above.
            loaded = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), wanted) != nullptr &&
                     io.Fonts->AddFontFromFileTTF(fontPath.c_str(), wanted * 2) != nullptr;
        }
        if (loaded) {
            io.FontGlobalScale = 1.0f;
        } else {
            if (!fontPath.empty())
                log::warn("ui: font " + fontPath + " unavailable, using the built-in one");
            // The body face may have loaded before the title face failed; clearing again makes the
            // built-in font the first one, hence the default.
            io.Fonts->Clear();
            ImFontConfig cfg;
            cfg.SizePixels = 13.0f;
            io.Fonts->AddFontDefault(&cfg);
            io.Fonts->AddFontDefault(&cfg);
            io.FontGlobalScale = wanted / 13.0f;
        }
        uploadFonts(io);
    }

    // The atlas's pixels go to the driver; our copy of them (8 MiB at 720 lines) is let go.
    static void uploadFonts(ImGuiIO& io) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        io.Fonts->ClearTexData();
    }
};

UiOverlay::UiOverlay(Window& window, std::string fontPath, float fontPixelsAt720)
    : impl_(std::make_unique<Impl>(window, std::move(fontPath), fontPixelsAt720)) {
    IMGUI_CHECKVERSION();
    impl_->context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini dropped into the working directory
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(sdlWindow(window), sdlGlContext(window));
    ImGui_ImplOpenGL3_Init("#version 330");
    // Registered last, so no event arrives before the back ends are ready; the destructor
    // unregisters first for the same reason.
    window.addListener(impl_.get());
}

UiOverlay::~UiOverlay() {
    impl_->window.removeListener(impl_.get());
    ImGui::SetCurrentContext(impl_->context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(impl_->context);
}

void UiOverlay::frame(Extent drawable, const std::function<void()>& draw) {
    ImGui::SetCurrentContext(impl_->context);
    // Must come before ImGui::NewFrame(), which locks the font atlas until the frame ends.
    impl_->fitFont(drawable);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (draw) draw();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiOverlay::redraw(float scale) {
    ImGui::SetCurrentContext(impl_->context);
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return;
    ImVec2 saved = data->FramebufferScale;
    // Changes only the output size, not the layout. The old value is put back so that repeated
    // calls do not multiply their scales.
    data->FramebufferScale = ImVec2(saved.x * scale, saved.y * scale);
    ImGui_ImplOpenGL3_RenderDrawData(data);
    data->FramebufferScale = saved;
}

}  // namespace engine::render_internal
