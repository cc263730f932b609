#include "rewards/RewardToken.h"

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/credentials/credentials.h"

std::string RewardToken::read() {
    std::string token = engine::Credentials::get(kKey);
    if (!token.empty()) return token;
    std::string old = engine::Prefs::getString(kKey);
    if (old.empty()) return token;
    // Moved only once the protected store holds it: a store that refuses leaves the old copy
    // where it was rather than losing the sign-in.
    if (engine::Credentials::set(kKey, old)) {
        engine::Prefs::deleteKey(kKey);
        engine::log::info(
            "The reward account's token moved from the preferences to the "
            "credential store");
    }
    return old;
}

void RewardToken::store(const std::string& token) {
    engine::Credentials::set(kKey, token);
}

void RewardToken::clear() {
    engine::Credentials::erase(kKey);
    if (engine::Prefs::hasKey(kKey)) engine::Prefs::deleteKey(kKey);
}
