// The reward service's protocol. Every exchange is one POST to `baseURL` + path whose body is a
// `UserModel` as compact UTF-8 JSON (all eleven members, in field order), with
// "Content-Type: application/json" and, on every path but "/register", "Authorization: JWT "
// followed by the stored token. The answer is read by member name into a `ServerResponse`:
// unknown members are ignored, absent ones keep their defaults. Its handler runs on the
// frame-loop thread only for a completed exchange with an HTTP status below 400 and a body that
// is a JSON object; anything else is logged (never with the token or the password) and dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rewards/UserModel.h"

class RewardService {
  public:
    using AnswerHandler = std::function<void(const ServerResponse&)>;

    /// The service's address, scheme, host and port (the setting "baseURL").
    static std::string baseURL();
    /// Sends `body` to `path` and returns at once; `onAnswer` runs later, or never.
    static void send(std::string_view path, const UserModel& body, AnswerHandler onAnswer);

    /// The request body: one object with every member in field order, no white space.
    static std::string toJson(const UserModel& model);
    /// Reads an answer body; nothing when it is not a JSON object.
    static std::optional<ServerResponse> readAnswer(std::string_view body);

    /// Check value of a points report's `point`: point × multiplier + addend, in 32-bit signed
    /// arithmetic (wrapping), with the constants of the settings.
    static int32_t sepo(int32_t point);
    /// Check value of the sending time, `unixSeconds` since 1970-01-01 UTC: truncated to a
    /// 32-bit signed integer, reduced modulo the modulus, × multiplier + addend.
    static int32_t seti(double unixSeconds);
    /// Seconds since 1970-01-01 00:00:00 UTC, from the wall clock.
    static double nowSeconds();
};
