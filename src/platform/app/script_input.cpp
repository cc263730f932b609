#include "platform/app/script_input.h"

#include "platform/core/program_reset.h"
#include "platform/input/scripted_input.h"

namespace engine {

ScriptedInputSource& scriptedInput() {
    static ScriptedInputSource source;
    return source;
}

std::optional<Key> scriptKey(const std::string& name) {
    return keyFromName(name);
}
void scriptPress(Key key) {
    scriptedInput().press(key);
}
void scriptHold(Key key) {
    scriptedInput().hold(key);
}
void scriptRelease(Key key) {
    scriptedInput().release(key);
}

void resetScriptedInput() {
    scriptedInput() = ScriptedInputSource{};
    Input::setSource(&scriptedInput());
}

namespace {
// Only its own keys: which source the input reads is the program's (or the test's) choice.
const bool kReset = ProgramReset::add(
    "scripted input", {}, [] { scriptedInput() = ScriptedInputSource{}; }, ResetStage::Services);
}  // namespace

}  // namespace engine
