// The player's display choices: fullscreen, vertical sync and the render scale. Game code sets
// them here; the window backend registers how to apply them. Headless runs only keep the values.
#pragma once

#include <functional>

namespace engine {

/// How much the picture may cost: shadows, texture sizes and draw distance follow it.
enum class GraphicsQuality { Low, Medium, High };

class Display {
  public:
    /// The lowest render scale offered: the 3D picture at half the window's width and height.
    static constexpr float kMinRenderScale = 0.5f;

    static void setFullscreen(bool on);
    static bool fullscreen() { return fullscreen_; }
    static void setVsync(bool on);
    static bool vsync() { return vsync_; }
    /// Fraction of the window's width and height the 3D picture is drawn at before it is
    /// stretched over the window (the UI is always drawn at full size). Clamped to
    /// kMinRenderScale..1.
    static void setRenderScale(float scale);
    static float renderScale() { return renderScale_; }
    static void setQuality(GraphicsQuality quality);
    static GraphicsQuality quality() { return quality_; }

    /// The window backend registers how to apply the values; it reads them through the getters.
    /// The hook runs at once and after every change.
    static void setApplyHook(std::function<void()> hook);
    static void resetForTest();

  private:
    static void apply();
    static inline bool fullscreen_ = false;
    static inline bool vsync_ = true;
    static inline float renderScale_ = 1.0f;
    static inline GraphicsQuality quality_ = GraphicsQuality::High;
};

}  // namespace engine
