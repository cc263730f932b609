// The preference store: small text and 32-bit integer values by key, kept in "prefs.json" in the
// data directory. Every change is written at once, atomically.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
  public:
    /// Loads the store of the current data directory. A file that cannot be read is kept aside
    /// as "prefs.json.bad" and the store starts empty; the log says so.
    static void load();
    static bool hasKey(std::string_view key);
    static std::string getString(std::string_view key, std::string_view fallback = "");
    static int32_t getInt(std::string_view key, int32_t fallback = 0);
    static void setString(std::string_view key, std::string_view value);
    static void setInt(std::string_view key, int32_t value);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    static std::string filePath();
    static void resetForTest();
};

}  // namespace engine
