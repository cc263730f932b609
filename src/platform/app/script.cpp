/*
 * Plays a text script against the running game, one command to a line. loadText turns the text
 * into numbered word lists, and beforeFrame, called ahead of each frame, works through them until
 * a command sets a wait, fails or ends the script. Waits are kept in fields, by frames, game time,
 * real time or network traffic, so a command returns at once and the game goes on drawing. run
 * holds the built-in commands and then looks among those registered with addCommand; an error text
 * it returns becomes the Failed state, with the line's number.
 */
#include "platform/app/script.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "platform/app/script_input.h"
#include "platform/core/app.h"
#include "platform/core/scene.h"
#include "platform/core/storage.h"
#include "platform/core/time.h"
#include "platform/net/http.h"
#include "platform/render/components.h"
#include "platform/ui/widgets.h"

namespace engine {

namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    // Splits at any run of white space and knows no quotes, so an object whose name contains a
    // space cannot be given as an argument.
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::optional<double> number(const std::string& s) {
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        // The whole word must be a number, so "5s" is refused. Writing !(v >= 0) instead of v < 0
        // also refuses NaN, and the upper bound refuses infinity.
        if (used != s.size() || !(v >= 0) || v > 1e6) return std::nullopt;
        return v;
    } catch (...) {
        // std::stod throws both for text that is no number and for one out of range; either way
        // the caller gets nothing and words its own error.
        return std::nullopt;
    }
}

/// The nearest object named `name` below `root` (breadth first: children before grandchildren).
GameObject* findBelow(GameObject& root, std::string_view name) {
    std::vector<Transform*> level = root.transform().children();
    while (!level.empty()) {
        std::vector<Transform*> next;
        for (Transform* t : level) {
            GameObject& o = t->gameObject();
            // Skipping here also leaves out everything below a destroyed object, since its
            // children are not added to the next level.
            if (o.isDestroyed()) continue;
            if (o.name() == name) return &o;
            next.insert(next.end(), t->children().begin(), t->children().end());
        }
        level = std::move(next);
    }
    return nullptr;
}

/// "A/B/C": the first A of the scene, then the nearest B anywhere below it, then C below that.
GameObject* findIn(Scene& scene, const std::string& path) {
    // For "Panel/Row/Ok" the first slash is at 5, giving "Panel"; then start is 6 and slash 9,
    // giving "Row"; then start is 10 with no slash left, giving "Ok". The search does not go back:
    // if the nearest Row has no Ok below it, another Row is not tried and the result is null.
    size_t slash = path.find('/');
    GameObject* o = scene.findByName(path.substr(0, slash), true);
    while (o && slash != std::string::npos) {
        size_t start = slash + 1;
        slash = path.find('/', start);
        o = findBelow(*o,
                      std::string_view(path).substr(
                          start, slash == std::string::npos ? std::string::npos : slash - start));
    }
    return o;
}

/// What `print` says about an object that is not a label: "on" or "off" for a toggle, "fill
/// 0.500" for an image with a fill, "active" or "inactive" for anything else; a hidden toggle or
/// image says "inactive, " first.
std::string describe(GameObject& o) {
    const bool active = o.activeInHierarchy();
    std::string value;
    // The toggle is asked first, so an object with both a toggle and a filled image is described
    // by its toggle.
    if (auto* t = o.getComponent<ui::Toggle>()) {
        value = t->isOn() ? "on" : "off";
    } else if (auto* img = o.getComponent<ui::Image>(); img && img->fill != ui::FillMethod::None) {
        char fill[32];
        std::snprintf(fill, sizeof fill, "fill %.3f", static_cast<double>(img->fillAmount));
        value = fill;
    } else {
        return active ? "active" : "inactive";
    }
    return active ? value : "inactive, " + value;
}

}  // namespace

ScriptRunner::ScriptRunner(std::ostream& out) : out_(out) {}

Status ScriptRunner::loadFile(const std::string& path) {
    auto text = Storage::readText(path, 4u << 20);
    // On a read error the lines and the state stay as they were.
    if (!text) return Error{"cannot read the script: " + text.error()};
    loadText(*text);
    return {};
}

void ScriptRunner::loadText(const std::string& text) {
    lines_.clear();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank lines and comments are counted too, so that an error names the line as an editor
        // shows it.
        ++n;
        auto words = split(line);
        // The test for empty must come first, as words[0] does not exist on a blank line. Only a #
        // at the start of the first word marks a comment; later in a line it is an ordinary
        // argument.
        if (words.empty() || words[0][0] == '#') continue;
        lines_.emplace_back(n, std::move(words));
    }
    next_ = 0;
    state_ = State::Running;
}

void ScriptRunner::addCommand(const std::string& name, Handler handler) {
    // A second handler under the same name replaces the first. The built-in names are compared
    // first in run, so a handler registered under one of them is not called.
    commands_[name] = std::move(handler);
}

GameObject* ScriptRunner::findObject(const std::string& nameOrPath) {
    // The active scene wins when both scenes hold a match.
    if (GameObject* o = findIn(SceneManager::activeScene(), nameOrPath)) return o;
    return findIn(SceneManager::persistentScene(), nameOrPath);
}

void ScriptRunner::fail(const std::string& message) {
    state_ = State::Failed;
    error_ = "script line " + std::to_string(line_) + ": " + message;
}

ScriptRunner::State ScriptRunner::beforeFrame() {
    while (state_ == State::Running) {
        // A count of 2 lets exactly two frames pass: this call lowers it to 1 and returns, the
        // next lowers it to 0 and returns, and the third goes on to the next line.
        if (framesToRun_ > 0) {
            --framesToRun_;
            return state_;
        }
        if (waitNet_) {
            if (net::Http::inFlight() > 0) {
                // The answers come from another thread: a fast headless run need not spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return state_;
            }
            waitNet_ = false;
        }
        if (waitRealUntil_) {
            // The small allowance keeps a rounding error in the sum from costing one more frame.
            if (Time::realTime() + 1e-9 < *waitRealUntil_) return state_;
            waitRealUntil_.reset();
        }
        if (waitUntil_) {
            if (Time::time() + 1e-9 < *waitUntil_) return state_;
            waitUntil_.reset();
            if (afterWait_) {
                // Moved out and cleared before the call, so the action runs once. The loop then
                // starts again from the top, and the next line can run ahead of the same frame as
                // the action.
                auto then = std::move(afterWait_);
                afterWait_ = nullptr;
                then();
                continue;
            }
        }
        if (next_ >= lines_.size()) {
            state_ = State::Finished;
            break;
        }
        auto& [n, words] = lines_[next_++];
        // Set before the command runs, because fail puts this number in its message.
        line_ = n;
        if (auto err = run(words)) fail(*err);
    }
    return state_;
}

std::optional<std::string> ScriptRunner::run(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    // Counts the arguments without the command word; an empty result means that the number is
    // right.
    auto arity = [&](size_t n) -> std::optional<std::string> {
        if (w.size() != n + 1)
            return "\"" + cmd + "\" takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
        return std::nullopt;
    };

    if (cmd == "wait" || cmd == "waitreal") {
        if (auto e = arity(1)) return e;
        auto s = number(w[1]);
        if (!s) return "\"" + w[1] + "\" is not a number of seconds";
        // Game time follows the game's clock, so "wait" stretches when the game is slowed down;
        // "waitreal" does not.
        if (cmd == "wait")
            waitUntil_ = Time::time() + *s;
        else
            waitRealUntil_ = Time::realTime() + *s;
        return std::nullopt;
    }
    if (cmd == "wait-net") {
        if (auto e = arity(0)) return e;
        // One frame first: a scene loaded by the last command sends its requests as it starts.
        framesToRun_ = 1;
        // beforeFrame tests the frame count before this flag, so requests sent during that one
        // frame are already in flight when it looks.
        waitNet_ = true;
        return std::nullopt;
    }
    if (cmd == "key" || cmd == "hold") {
        if (auto e = arity(cmd == "key" ? 1 : 2)) return e;
        auto key = scriptKey(w[1]);
        if (!key) return "unknown key \"" + w[1] + "\"";
        if (cmd == "key") {
            scriptPress(*key);
            framesToRun_ = 2;  // down in one frame, up in the next
        } else {
            // The number is checked before the key goes down, so a bad line does not leave a key
            // held.
            auto s = number(w[2]);
            if (!s) return "\"" + w[2] + "\" is not a number of seconds";
            scriptHold(*key);
            waitUntil_ = Time::time() + *s;
            // The key is captured by value, since the local variable is gone when the wait ends.
            afterWait_ = [k = *key] { scriptRelease(k); };
        }
        return std::nullopt;
    }
    if (cmd == "click") {
        if (auto e = arity(1)) return e;
        GameObject* o = findObject(w[1]);
        if (!o) return "no object named \"" + w[1] + "\"";
        if (auto* b = o->getComponent<ui::Button>()) {
            if (!b->click())
                return "\"" + w[1] + "\" cannot be clicked: it is hidden or not interactable";
        } else if (auto* t = o->getComponent<ui::Toggle>()) {
            if (!t->click())
                return "\"" + w[1] + "\" cannot be clicked: it is hidden or not interactable";
        } else {
            return "\"" + w[1] + "\" is not a button";
        }
        // One frame passes before the next line, so that line finds the game after it has had a
        // frame to respond.
        framesToRun_ = 1;
        return std::nullopt;
    }
    if (cmd == "type") {
        if (w.size() < 2) return std::string("\"type\" takes a field and a text");
        GameObject* o = findObject(w[1]);
        if (!o) return "no object named \"" + w[1] + "\"";
        auto* f = o->getComponent<ui::TextField>();
        if (!f || !f->visible()) return "\"" + w[1] + "\" is not a visible text field";
        std::string text;
        // Words are joined with single spaces, so several spaces in the script become one. With no
        // words after the field's name, an empty text is submitted.
        for (size_t i = 2; i < w.size(); ++i) text += (i > 2 ? " " : "") + w[i];
        f->submit(text);
        framesToRun_ = 1;
        return std::nullopt;
    }
    // Sets no wait, so several prints in a row describe the same moment between two frames.
    if (cmd == "print") {
        if (auto e = arity(1)) return e;
        GameObject* o = findObject(w[1]);
        if (!o) return "no object named \"" + w[1] + "\"";
        if (auto* l = o->getComponent<ui::Label>())
            out_ << w[1] << ": " << l->text << "\n";
        else
            out_ << w[1] << ": " << describe(*o) << "\n";
        // Flushed at once, so a program reading the output through a pipe gets each line as the
        // script reaches it.
        out_.flush();
        return std::nullopt;
    }
    if (cmd == "capture") {
        if (auto e = arity(1)) return e;
        // What the window shows now, widgets included, drawn again into the file.
        Status saved = ScreenCapture::capture(w[1]);
        if (!saved) return "\"" + w[1] + "\" was not written: " + saved.error();
        out_ << "capture: " << w[1] << "\n";
        out_.flush();
        return std::nullopt;
    }
    if (cmd == "scene") {
        if (auto e = arity(0)) return e;
        out_ << "scene: " << SceneManager::activeScene().name() << "\n";
        out_.flush();
        return std::nullopt;
    }
    if (cmd == "quit") {
        if (auto e = arity(0)) return e;
        Application::quit();
        // Ends the loop in beforeFrame as well, so lines after "quit" are not run.
        state_ = State::Finished;
        return std::nullopt;
    }
    auto it = commands_.find(cmd);
    if (it == commands_.end()) return "unknown command \"" + cmd + "\"";
    // A handler gets the arguments without the command's name and must check their number itself.
    // The text it returns is treated like a built-in error and stops the script; an empty optional
    // lets it go on.
    std::vector<std::string> args(w.begin() + 1, w.end());
    auto result = it->second(args, out_);
    out_.flush();
    return result;
}

}  // namespace engine
