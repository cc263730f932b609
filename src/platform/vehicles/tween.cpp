/*
 * Holds a table of named easing curves and a component that scales its object along one of them.
 * The curves map 0..1 to a progress from 0 to 1, though some run outside that range in between.
 * scaleFrom fills the component's fields and calls restart; onUpdate then adds time and apply sets
 * the scale until the end is reached.
 */
#include "platform/vehicles/tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace engine {

namespace tween {

namespace {

constexpr float kBack = 1.70158f;  // the usual overshoot: about 10% past the end

float linear(float t) {
    return t;
}
float inQuad(float t) {
    return t * t;
}
float outQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}
float inOutQuad(float t) {
    return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
}
float inCubic(float t) {
    return t * t * t;
}
float outCubic(float t) {
    return 1 - std::pow(1 - t, 3.0f);
}
float inOutCubic(float t) {
    return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
}
float inExpo(float t) {
    return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
}
float outExpo(float t) {
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float inOutExpo(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}
// Pulls back before moving: at 0.5 the result is 0.338 - 0.425, about -0.088.
float inBack(float t) {
    return (kBack + 1) * t * t * t - kBack * t * t;
}
float outBack(float t) {
    float u = t - 1;
    return 1 + (kBack + 1) * u * u * u + kBack * u * u;
}
// Each half fills only half the range, so the larger constant keeps the overshoot near 10%.
float inOutBack(float t) {
    const float c = kBack * 1.525f;
    return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                    : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
}
// Four parabolas that meet at 1. Shifting t centres each later arc on its lowest point, and the
// dips shrink fourfold: 1/4, 1/16, then 1/64 below 1.
float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
// A sine with a period of 0.3 fades out around 1, so results pass 1 on the way. The end is pinned
// because the fade still leaves about 0.0005 there.
float outElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}

struct Named {
    std::string_view name;
    Ease ease;
};
constexpr Named kCurves[] = {
    {"linear", linear},
    {"easeInQuad", inQuad},
    {"easeOutQuad", outQuad},
    {"easeInOutQuad", inOutQuad},
    {"easeInCubic", inCubic},
    {"easeOutCubic", outCubic},
    {"easeInOutCubic", inOutCubic},
    {"easeInExpo", inExpo},
    {"easeOutExpo", outExpo},
    {"easeInOutExpo", inOutExpo},
    {"easeInBack", inBack},
    {"easeOutBack", outBack},
    {"easeInOutBack", inOutBack},
    {"easeOutBounce", outBounce},
    {"easeOutElastic", outElastic},
};

}  // namespace

Ease find(std::string_view name) {
    for (const Named& n : kCurves)
        if (n.name == name) return n.ease;
    return nullptr;
}

float evaluate(std::string_view name, float t) {
    Ease e = find(name);
    return (e ? e : linear)(std::clamp(t, 0.0f, 1.0f));
}

ScaleTween& scaleFrom(GameObject& object, Vec3 from, float seconds, std::string_view ease,
                      bool realTime) {
    // An object's existing tween is reused. Without the check below, a second call while a 0-to-1
    // tween stands at 0.4 would make 0.4 the final size.
    ScaleTween* tw = object.getComponent<ScaleTween>();
    Vec3 own = object.transform().localScale();
    // A tween still running keeps the size it was heading for as the object's own.
    if (tw && tw->isRunning()) own = tw->to;
    if (!tw) tw = &object.addComponent<ScaleTween>();
    Ease curve = find(ease);
    if (!curve) {
        log::warn("tween: unknown ease \"" + std::string(ease) + "\", easing linearly");
        curve = linear;
    }
    // restart() reads from, to and duration at once, so they are set before it.
    tw->from = from;
    tw->to = own;
    tw->duration = seconds;
    tw->realTime = realTime;
    tw->ease = curve;
    tw->restart();
    return *tw;
}

}  // namespace tween

void ScaleTween::restart() {
    elapsed = 0;
    running_ = duration > 0;
    if (running_) {
        transform().setLocalScale(from);
    } else {
        transform().setLocalScale(to);
    }
}

void ScaleTween::apply() {
    float t = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    float k = (ease ? ease : tween::find("linear"))(t);
    // k is not clamped, so a curve such as easeOutBack carries the scale past its end before
    // settling.
    transform().setLocalScale(from + (to - from) * k);
    if (t >= 1) running_ = false;
}

void ScaleTween::onUpdate() {
    if (!running_) return;
    elapsed += realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    apply();
}

}  // namespace engine
