// How scripts reach the input module: key names and the scripted key source.
#pragma once

#include <optional>
#include <string>

#include "platform/input/input.h"

namespace engine {

class ScriptedInputSource;

/// The scripted key source of headless runs (and of scripts in the window).
ScriptedInputSource& scriptedInput();
/// A fresh scripted source, installed as the input source.
void resetScriptedInput();

/// A key by its name in scripts ("Escape", "Space", "Up", "A", "F1", ...); case-insensitive.
std::optional<Key> scriptKey(const std::string& name);
/// Down for one frame, then up.
void scriptPress(Key key);
void scriptHold(Key key);
void scriptRelease(Key key);

}  // namespace engine
