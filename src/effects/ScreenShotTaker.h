// A keyboard tool for pictures of the game: P all but freezes game time, R restores it, S saves
// the screen at four times its resolution into the data directory.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "platform/core/object.h"

class ScreenShotTaker : public engine::Component {
  public:
    /// Time scale set by P: not 0, so game time keeps creeping forward.
    static constexpr float kFrozenTimeScale = 0.0001f;
    static constexpr int kSizeFactor = 4;

    /// Full path of the next picture: the data directory, "/", the local date and time as
    /// "yyyy-MM-dd_HH-mm-ss", then ".png". Two pictures within a second share a name.
    static std::string ScreenShotName();
    /// The same for a given local time.
    static std::string ScreenShotName(const std::tm& local);

    /// The wall clock the names are taken from (a picture's name is the one place game code
    /// reads it); tests put a fixed one in. An empty function restores the real clock.
    static void setClock(std::function<std::time_t()> clock);

  protected:
    void onUpdate() override;
};
