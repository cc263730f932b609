// Scripted runs: one command a line, fed to the game between frames.
//
//   wait SECONDS      run frames until SECONDS of game time have passed
//   waitreal SECONDS  run frames until SECONDS of real time have passed (while the game is
//                     slowed down, by a pause screen for instance)
//   wait-net          run frames until every HTTP request sent has been answered and handled
//                     (or has failed)
//   key NAME          press and release a key (two frames), e.g. "key Escape"
//   hold NAME SECONDS hold a key down for SECONDS of game time
//   click NAME        click the button (or toggle) on the object of that name; a path such as
//                     "SETTING_MENU/CloseSubMenu" picks one of several equal names: each part
//                     is the nearest object of that name anywhere below the one before
//   type NAME TEXT    enter TEXT into the text field on that object
//   print NAME        "NAME: <text>" for a label, "NAME: on" / "off" for a toggle, "NAME: fill
//                     0.500" for an image with a fill, "NAME: active" / "inactive" otherwise; a
//                     hidden toggle or image says "inactive, " first
//   capture FILE      save what the window shows now as a PNG picture FILE (the size of the
//                     window); an error when it cannot be written, and always in a headless run
//   scene             the active scene's name
//   quit              end the run
// Lines starting with '#' and blank lines are skipped. The game can add commands (save, ads).
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace engine {

class GameObject;

class ScriptRunner {
  public:
    /// A command's handler: prints to `out`; returns an error message to stop the run.
    using Handler = std::function<std::optional<std::string>(const std::vector<std::string>& args,
                                                             std::ostream& out)>;

    explicit ScriptRunner(std::ostream& out);
    Status loadFile(const std::string& path);
    void loadText(const std::string& text);
    void addCommand(const std::string& name, Handler handler);

    enum class State { Running, Finished, Failed };
    /// Runs commands until one needs frames to pass. Call before every frame.
    State beforeFrame();
    State state() const { return state_; }
    /// The error that stopped the run ("script line 3: ...").
    const std::string& error() const { return error_; }
    /// Line number of the command being run, from 1.
    int line() const { return line_; }

    /// An object of the active scene (or kept across loads) by name or path ("A/B": the nearest
    /// B anywhere below the first A), inactive ones included.
    static GameObject* findObject(const std::string& nameOrPath);

  private:
    std::optional<std::string> run(const std::vector<std::string>& words);
    void fail(const std::string& message);

    std::ostream& out_;
    std::vector<std::pair<int, std::vector<std::string>>> lines_;
    size_t next_ = 0;
    int line_ = 0;
    std::map<std::string, Handler> commands_;
    State state_ = State::Running;
    std::string error_;

    // What the last command waits for before the next one runs.
    int framesToRun_ = 0;
    std::optional<double> waitUntil_;      // game time
    std::optional<double> waitRealUntil_;  // real time
    bool waitNet_ = false;                 // until no HTTP request is in flight
    std::function<void()> afterWait_;
};

}  // namespace engine
