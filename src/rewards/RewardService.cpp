/*
 * Turns a UserModel into a JSON POST and the reply back into a ServerResponse, and computes the
 * two check values that go with a points report. Both directions walk the records' member tables,
 * so a new field needs a table entry but no change here. In send, a reply passes the transport,
 * status and parsing checks in that order before the caller's handler sees it. The service address
 * and the arithmetic constants are looked up in the settings at each use.
 */
#include "rewards/RewardService.h"

#include <chrono>
#include <cmath>
#include <type_traits>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/net/http.h"
#include "rewards/RewardToken.h"

namespace {

// Keeps the low 32 bits: 2147483648 becomes -2147483648, and 4294967301 becomes 5.
int32_t wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

/// a × b + c in 32-bit signed arithmetic that wraps, as the service computes it.
int32_t mulAdd(int32_t a, int32_t b, int32_t c) {
    // Done unsigned because signed overflow is undefined in C++. For example, 65536 × 65536 + 7
    // leaves 7.
    uint32_t r = static_cast<uint32_t>(a) * static_cast<uint32_t>(b) + static_cast<uint32_t>(c);
    return static_cast<int32_t>(r);
}

int32_t constant(const char* key) {
    return static_cast<int32_t>(engine::Settings::getInt(key));
}

/// Reads the members of a record by name: a member that is absent or of another type keeps its
/// default; numbers must be whole and fit 32 bits.
template <class Record>
void readRecord(engine::json::Reader& r, Record& record) {
    Record::members(record, [&r](std::string_view name, auto& field) {
        const std::string key(name);
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>) {
            if (auto v = r.optionalText(key.c_str())) field = *v;
        } else if constexpr (std::is_same_v<T, int32_t>) {
            // A value such as 12.5 or 3000000000 leaves the field as it was. The range test must
            // come before the cast, which is undefined for a double that doesn't fit.
            if (auto v = r.optionalNumber(key.c_str()))
                if (std::trunc(*v) == *v && *v >= INT32_MIN && *v <= INT32_MAX)
                    field = static_cast<int32_t>(*v);
        } else {
            // Nested records recurse: this is how ServerResponse's data is filled. Any member type
            // other than string or int32_t lands here and needs a member table of its own.
            if (auto child = r.object(key.c_str())) readRecord(*child, field);
        }
    });
}

}  // namespace

std::string RewardService::baseURL() {
    return engine::Settings::getString("baseURL");
}

std::string RewardService::toJson(const UserModel& model) {
    engine::json::Writer w = engine::json::Writer::object();
    UserModel::members(model,
                       [&w](std::string_view name, const auto& field) { w.add(name, field); });
    return w.dump();
}

// An object with none of the known members still counts as an answer, with every field at its
// default; Signup then sees an empty token and treats it as refused.
std::optional<ServerResponse> RewardService::readAnswer(std::string_view body) {
    auto doc = engine::json::Reader::parse(body, "answer");
    if (!doc) return std::nullopt;
    ServerResponse answer;
    readRecord(*doc, answer);
    return answer;
}

int32_t RewardService::sepo(int32_t point) {
    return mulAdd(point, constant("reward_point_multiplier"), constant("reward_point_addend"));
}

int32_t RewardService::seti(double unixSeconds) {
    int64_t whole = 0;
    // The bound lies just under the int64_t limit of about 9.22e18, keeping the cast defined. NaN,
    // infinities and larger values count as 0.
    if (std::isfinite(unixSeconds) && std::fabs(unixSeconds) < 9e18)
        whole = static_cast<int64_t>(unixSeconds);  // toward zero
    int32_t t = wrap(whole);
    int32_t modulus = constant("reward_time_modulus");
    // A modulus of zero or less skips the reduction, which also avoids dividing by zero. The
    // remainder takes the sign of t, so -7 with modulus 5 gives -2.
    int32_t rest = modulus > 0 ? t % modulus : t;
    return mulAdd(rest, constant("reward_time_multiplier"), constant("reward_time_addend"));
}

double RewardService::nowSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void RewardService::send(std::string_view path, const UserModel& body, AnswerHandler onAnswer) {
    engine::net::Request request;
    request.url = baseURL() + std::string(path);
    request.headers.push_back({"Content-Type", "application/json"});
    // Registration is the call that obtains a token, so it goes out without one.
    if (path != "/register")
        request.headers.push_back({"Authorization", "JWT " + RewardToken::read()});
    request.body = toJson(body);
    // Every exchange holds the password or the token.
    request.carriesSecret = true;
    // The path is copied into a string because the view may no longer be valid when the reply
    // arrives.
    engine::net::Http::post(std::move(request), [name = std::string(path),
                                                 onAnswer = std::move(onAnswer)](
                                                    const engine::net::Reply& r) {
        // Tested first, since a status and body mean something only for a completed exchange.
        if (!r.completed) {
            engine::log::warn("Reward service: " + name + " failed: " + r.failure);
            return;
        }
        if (r.status >= 400) {
            engine::log::warn("Reward service: " + name + " answered HTTP " +
                              std::to_string(r.status));
            return;
        }
        std::optional<ServerResponse> answer = readAnswer(r.body);
        if (!answer) {
            engine::log::warn("Reward service: the answer to " + name + " is not a JSON object");
            return;
        }
        if (onAnswer) onAnswer(*answer);
    });
}
