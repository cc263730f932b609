// The records of the reward service's exchanges: `UserModel`, the body of every request and the
// account in every answer, and `ServerResponse`, the body of every answer. Each lists its
// members once, in field order, in a member table (as the progress record does); the JSON text
// of a request and the reading of an answer both walk these tables.
#pragma once

#include <cstdint>
#include <string>

#include "state/PlayerDataSerializeable.h"

/// The account as the game sends it and the service returns it. A field a request does not fill
/// keeps its default: the empty text, 0.
struct UserModel {
    std::string username;
    std::string password;
    std::string wallet;  ///< a PayPal account or a coin wallet address
    std::string memo;    ///< the memo or tag that goes with a coin wallet
    int32_t score = 0;   ///< the balance as the service counts it
    int32_t point = 0;   ///< points of one won race
    int32_t lastClaimed = 0;
    int32_t sepo = 0;  ///< check value of `point`
    int32_t seti = 0;  ///< check value of the sending time
    std::string textInfo;
    int32_t initPoint = 0;  ///< points the device brings into a new account, at most 500

    bool operator==(const UserModel&) const = default;

    /// The member table, in field order: the JSON member name is the field name.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("username", self.username);
        visit("password", self.password);
        visit("wallet", self.wallet);
        visit("memo", self.memo);
        visit("score", self.score);
        visit("point", self.point);
        visit("lastClaimed", self.lastClaimed);
        visit("sepo", self.sepo);
        visit("seti", self.seti);
        visit("textInfo", self.textInfo);
        visit("initPoint", self.initPoint);
    }
};
static_assert(memberwise::listsEveryField<UserModel>(), "a UserModel member is not in its table");

/// The body of every answer.
struct ServerResponse {
    std::string status;  ///< "success" marks a granted payout claim
    int32_t statusCode = 0;
    std::string message;  ///< a sentence for the player
    std::string token;    ///< the access token; empty when a sign-up or sign-in was refused
    UserModel data;

    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("status", self.status);
        visit("statusCode", self.statusCode);
        visit("message", self.message);
        visit("token", self.token);
        visit("data", self.data);
    }
};
static_assert(memberwise::listsEveryField<ServerResponse>(),
              "a ServerResponse member is not in its table");
