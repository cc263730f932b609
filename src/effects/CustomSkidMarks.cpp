/*
 * Turns the wheel's ground hit into one section per physics step, chained to the previous one by
 * the index the renderer returned. onStart looks up the wheel and the renderer once; while either
 * is absent, onFixedUpdate does nothing. The logging switch is shared by all wheels.
 */
#include "effects/CustomSkidMarks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/time.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"

namespace {
std::optional<bool>& pointLogging() {
    // Empty means undecided: the first logPoints() reads the environment and keeps the answer, so
    // a later change to the variable goes unnoticed until a reset.
    static std::optional<bool> on;
    return on;
}
}  // namespace

bool CustomSkidMarks::logPoints() {
    std::optional<bool>& on = pointLogging();
    if (!on) {
        const char* env = std::getenv("VARNOK_DEBUG_SKIDMARKS");
        on = env && *env && std::strcmp(env, "0") != 0;
    }
    return *on;
}

void CustomSkidMarks::setLogPoints(bool on) {
    pointLogging() = on;
}

void CustomSkidMarks::onStart() {
    wheelCollider = getComponent<engine::WheelCollider>();
    engine::SkidMarks* found = gameObject().scene().findObjectOfType<engine::SkidMarks>();
    if (!found) {
        engine::log::info(kNoRendererLine);
        return;
    }
    skidmarks = found;
}

void CustomSkidMarks::onFixedUpdate() {
    engine::SkidMarks* marks = skidmarks.get();
    if (!marks || !wheelCollider) return;
    engine::WheelHit hit;
    if (!wheelCollider->getGroundHit(hit)) {
        // In the air the strip ends, so a jump leaves a gap; the landing starts a new one.
        lastSkidmark = -1;
        return;
    }
    // At fifty steps a second this is 2 × 0.02 = 0.04, added to x, y and z alike, whatever the
    // ground's normal.
    float lift = 2 * engine::Time::fixedDeltaTime();
    engine::Vec3 point = hit.point + engine::Vec3{lift, lift, lift};
    if (logPoints()) {
        char line[96];
        std::snprintf(line, sizeof line, "Point %.3f %.3f %.3f", point.x, point.y, point.z);
        engine::log::info(line);
    }
    lastSkidmark = marks->addSkidMark(point, hit.normal, kIntensity, lastSkidmark);
}

namespace {
// Back to what VARNOK_DEBUG_SKIDMARKS says.
const bool kReset =
    engine::ProgramReset::add("CustomSkidMarks", {}, [] { pointLogging().reset(); });
}  // namespace
