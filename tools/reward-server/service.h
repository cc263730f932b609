// The reference reward service: accounts, balances, wallets and payout claims in SQLite,
// passwords kept only as Argon2id hashes and access tokens only as hashes.
//
// Payout rule: a claim is granted when a wallet is on file (for PayPal, an e-mail address) and
// the balance is at least the minimum claim; it pays out the whole balance, which goes back to
// 0, and is recorded in the claims table.
//
// Points reports are checked with the game's five constants: `sepo` must be point × multiplier
// + addend, and `seti` must be the check value of a time within five minutes of the service's
// clock. Reports of 1 to 1000 points are taken.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;

namespace reward {

/// The five constants the game uses for the check values of a points report.
struct CheckConstants {
    int32_t pointMultiplier = 0;
    int32_t pointAddend = 0;
    int32_t timeModulus = 1;
    int32_t timeMultiplier = 0;
    int32_t timeAddend = 0;
};

struct Answer {
    int httpStatus = 200;
    std::string body;     ///< a JSON object
    std::string outcome;  ///< for the service's log: "success", "refused", ...
};

class Service {
  public:
    /// Opens (or creates) the database; false with `error` set when it cannot.
    bool open(const std::string& path, std::string& error);
    ~Service();

    CheckConstants constants;
    /// The smallest balance that can be claimed, in points.
    int32_t minClaim = 1000;

    /// Handles one POST to `path` with `body` and the request's Authorization header.
    Answer handle(const std::string& path, const std::string& body,
                  const std::string& authorization);

    /// Check values as the game computes them.
    int32_t sepo(int32_t point) const;
    int32_t seti(double unixSeconds) const;

  private:
    Answer registerAccount(const std::string& body);
    Answer withAccount(const std::string& path, const std::string& body, int64_t account);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace reward
