/*
 * Keeps one map of strings and one of 32-bit integers in process-wide state, filled from a JSON
 * file on first access. Reads are answered from memory, while a change edits the maps and then
 * rewrites the whole file through persist(). Each setter erases its key from the other map, so a
 * key that has been set has one type at a time.
 */
#include "platform/core/prefs.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/storage.h"

namespace engine {
namespace {

using nlohmann::json;

struct PrefsState {
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> strings;
    std::map<std::string, int32_t, std::less<>> ints;
};

PrefsState& ps() {
    static PrefsState s;
    return s;
}

void ensureLoaded() {
    if (!ps().loaded) Prefs::load();
}

// A failed write is logged and nothing more: the maps keep the new value, so memory and disk
// differ until a later change is saved.
void persist() {
    json doc = {{"strings", json::object()}, {"ints", json::object()}};
    for (auto& [k, v] : ps().strings) doc["strings"][k] = v;
    for (auto& [k, v] : ps().ints) doc["ints"][k] = v;
    Status s = Storage::writeTextAtomic(Prefs::filePath(), doc.dump(2) + "\n");
    if (!s) log::warn("could not save preferences: " + s.error());
}

}  // namespace

std::string Prefs::filePath() {
    return Storage::dataDir() + "/prefs.json";
}

void Prefs::load() {
    PrefsState& s = ps();
    s = PrefsState{};
    // Set before the file is looked at, so a missing or bad file also counts as loaded and
    // ensureLoaded() does not try again.
    s.loaded = true;
    std::string path = filePath();
    if (!Storage::fileExists(path)) return;
    auto text = Storage::readText(path, 1u << 20);
    // With exceptions off, bad syntax gives a discarded value, which is not an object and so fails
    // the check below just as unreadable text does.
    json doc = text ? json::parse(*text, nullptr, false) : json();
    bool good = text && doc.is_object();
    if (good) {
        auto strings = doc.value("strings", json::object());
        auto ints = doc.value("ints", json::object());
        good = strings.is_object() && ints.is_object();
        if (good) {
            for (auto& [k, v] : strings.items())
                if (v.is_string()) s.strings[k] = v.get<std::string>();
            // An integer outside the 32-bit range, such as 3000000000, is skipped without
            // rejecting the file; the next persist() then writes the file without it.
            for (auto& [k, v] : ints.items())
                if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN &&
                    v.get<int64_t>() <= INT32_MAX)
                    s.ints[k] = static_cast<int32_t>(v.get<int64_t>());
        }
    }
    if (!good) {
        // Once moved aside, the old content is out of the way of the next persist(), which writes
        // to the same path.
        auto aside = Storage::moveAside(path, ".bad");
        log::warn("preferences file could not be read; starting with empty preferences" +
                  (aside ? " (kept as " + *aside + ")" : std::string()));
        s.strings.clear();
        s.ints.clear();
    }
}

bool Prefs::hasKey(std::string_view key) {
    ensureLoaded();
    return ps().strings.count(key) || ps().ints.count(key);
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) {
    ensureLoaded();
    auto it = ps().strings.find(key);
    return it != ps().strings.end() ? it->second : std::string(fallback);
}

int32_t Prefs::getInt(std::string_view key, int32_t fallback) {
    ensureLoaded();
    auto it = ps().ints.find(key);
    return it != ps().ints.end() ? it->second : fallback;
}

void Prefs::setString(std::string_view key, std::string_view value) {
    ensureLoaded();
    ps().ints.erase(std::string(key));
    ps().strings[std::string(key)] = std::string(value);
    persist();
}

void Prefs::setInt(std::string_view key, int32_t value) {
    ensureLoaded();
    ps().strings.erase(std::string(key));
    ps().ints[std::string(key)] = value;
    persist();
}

void Prefs::deleteKey(std::string_view key) {
    ensureLoaded();
    ps().strings.erase(std::string(key));
    ps().ints.erase(std::string(key));
    persist();
}

void Prefs::deleteAll() {
    ensureLoaded();
    ps().strings.clear();
    ps().ints.clear();
    persist();
}

void Prefs::resetForTest() {
    // Only memory is dropped. The fresh state has loaded == false, so the next access reads the
    // file again.
    ps() = PrefsState{};
}

namespace {
const bool kReset = ProgramReset::add("Prefs", {}, &Prefs::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine
