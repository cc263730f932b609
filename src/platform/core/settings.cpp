/*
 * Holds the settings in one shared JSON object, filled from the compiled-in text and then changed
 * key by key. Getters and overrides run ensureDefaults first, so a setting can be read before load
 * is called. An override can only replace the value of an existing key, so the set of keys stays
 * that of the defaults. load starts again from the defaults, so overrides meant to win over the
 * user file must be applied after it.
 */
#include "platform/core/settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/storage.h"

namespace engine {

namespace detail {
// Generated at build time from assets/settings.json.
extern const char* const kDefaultSettingsJson;
}  // namespace detail

namespace {

using nlohmann::json;

json& current() {
    static json j;
    return j;
}

// A fresh json value is null, so the first call parses and later ones return at once. The last
// parse argument turns exceptions off: bad text gives a discarded value, which fails the check
// below.
void ensureDefaults() {
    if (current().is_object()) return;
    current() = json::parse(detail::kDefaultSettingsJson, nullptr, false);
    // Without defaults every key is unknown, so every getter answers its fallback.
    if (!ENGINE_CHECK(current().is_object(), "compiled-in settings must be a JSON object"))
        current() = json::object();
}

// The pointer leads into the shared object, so use it before a load or reset replaces that object.
const json* lookup(std::string_view key) {
    ensureDefaults();
    auto it = current().find(std::string(key));
    if (!ENGINE_CHECK(it != current().end(), "unknown setting \"" + std::string(key) + "\""))
        return nullptr;
    return &*it;
}

}  // namespace

std::string_view Settings::defaultsText() {
    return detail::kDefaultSettingsJson;
}

bool Settings::applyOverrides(std::string_view text, std::string_view origin) {
    ensureDefaults();
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        log::warn("settings in " + std::string(origin) + " are not a JSON object; ignored");
        return false;
    }
    for (auto& [k, v] : doc.items()) {
        auto it = current().find(k);
        if (it == current().end()) {
            log::warn("unknown setting \"" + k + "\" in " + std::string(origin) + "; ignored");
            continue;
        }
        // Number kinds may differ because the parser stores 5 as unsigned, -5 as signed and 5.5 as
        // floating point. Overriding a default of 60 with 30.5 is accepted, and getInt then
        // answers 30.
        if (it->type() != v.type() && !(it->is_number() && v.is_number())) {
            log::warn("setting \"" + k + "\" in " + std::string(origin) +
                      " has the wrong type; ignored");
            continue;
        }
        *it = v;
    }
    return true;
}

void Settings::load() {
    // Back to null, so that ensureDefaults parses again and values from an earlier override do not
    // linger.
    current() = json();
    ensureDefaults();
    std::string path = Storage::dataDir() + "/settings.json";
    if (!Storage::fileExists(path)) return;
    auto text = Storage::readText(path, 1u << 20);
    if (!text) {
        log::warn("could not read " + path + ": " + text.error());
        return;
    }
    applyOverrides(*text, path);
}

bool Settings::has(std::string_view key) {
    ensureDefaults();
    return current().contains(std::string(key));
}

std::string Settings::getString(std::string_view key) {
    const json* v = lookup(key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

int Settings::getInt(std::string_view key) {
    const json* v = lookup(key);
    if (!v || !v->is_number()) return 0;
    // This is true for unsigned values too. They are read as uint64_t, because a value above the
    // int64_t range would turn negative and be clamped to the wrong end. 3000000000 gives
    // 2147483647.
    if (v->is_number_integer()) {
        // Whole numbers past the range of int are held to its ends, not wrapped.
        if (v->is_number_unsigned())
            return static_cast<int>(std::min<uint64_t>(v->get<uint64_t>(), INT_MAX));
        return static_cast<int>(std::clamp<int64_t>(v->get<int64_t>(), INT_MIN, INT_MAX));
    }
    const double d = v->get<double>();
    // Clamping lets NaN through, and converting NaN to int is undefined. For finite values the
    // cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(d)) return 0;
    return static_cast<int>(
        std::clamp(d, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

float Settings::getFloat(std::string_view key) {
    const json* v = lookup(key);
    return v && v->is_number() ? v->get<float>() : 0.0f;
}

bool Settings::getBool(std::string_view key) {
    const json* v = lookup(key);
    return v && v->is_boolean() && v->get<bool>();
}

void Settings::resetForTest() {
    current() = json();
}

namespace {
// Initialising this constant is what registers the reset; its value is not read here.
const bool kReset =
    ProgramReset::add("Settings", {}, &Settings::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine
