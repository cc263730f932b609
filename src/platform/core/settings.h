// Settings of the build: web addresses, ad unit identifiers, service constants, frame cap.
//
// Defaults come from assets/settings.json, compiled in; an optional "settings.json" in the data
// directory overrides single keys. Unknown keys in the user file are ignored with a warning.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Settings {
  public:
    /// Reads the user file of the current data directory on top of the defaults.
    static void load();
    /// Applies overrides from a JSON object text (for tests and --set).
    static bool applyOverrides(std::string_view jsonText, std::string_view origin);
    /// An unknown key is a programmer error; it answers "", 0 or false.
    static std::string getString(std::string_view key);
    static int getInt(std::string_view key);
    static float getFloat(std::string_view key);
    static bool getBool(std::string_view key);
    static bool has(std::string_view key);
    /// The compiled-in defaults, as JSON text.
    static std::string_view defaultsText();
    static void resetForTest();
};

}  // namespace engine
