// The access token of the signed-in reward account, kept under "myToken" in the protected
// credential store. A token that an older build left in the ordinary preference store is moved
// over on the first read. Neither the token nor anything about it is ever written to the log.
#pragma once

#include <string>

class RewardToken {
  public:
    /// The name of the token in the stores.
    static constexpr const char* kKey = "myToken";

    /// The stored token; empty when signed out.
    static std::string read();
    /// Stores the token of a sign-up or sign-in.
    static void store(const std::string& token);
    /// Sign-out: no token is left in either store.
    static void clear();
};
