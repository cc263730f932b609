/*
 * Answers the game's reward requests from a SQLite database of accounts, tokens and payout claims.
 * Service::handle is the way in: it sends a registration on directly, and for other known paths it
 * turns the token of the Authorization header into an account id and passes that to withAccount.
 * Service::open has to succeed first, as it starts libsodium and creates the tables. The database
 * handle is shared between requests, so it is used under mutex_, while password hashing is kept
 * outside that lock. Replies are built by reply(), which gives them one common JSON shape.
 */
#include "service.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace reward {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The most points one /rewardPoint report may carry.
constexpr int kMaxReportPoints = 1000;
// How far, in seconds, a report's time may lie before or after the service's clock.
constexpr int kClockWindowSeconds = 300;
// The upper limit for the starting score a client asks for when it registers.
constexpr int kMaxInitPoint = 500;

int64_t now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Computes a * b + c modulo 2^32. The work is done unsigned because signed overflow is undefined:
// 2000000000 * 2 + 0 is 4000000000, which comes back as -294967296.
int32_t mulAdd(int32_t a, int32_t b, int32_t c) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b) +
                                static_cast<uint32_t>(c));
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx). "é" is C3
// A9: A9 & C0 is 80 and is skipped, so the length is 1.
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The cast matters where char is signed: without it the bytes of non-ASCII letters would be
// negative, so below 0x20, and count as control characters.
bool hasControl(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// Text of nothing but blanks gives an empty string. For "  ab " the first kept index is 2 and the
// last is 3, so 3 - 2 + 1 = 2 characters remain.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string text(const json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing key, a text or a fraction gives 0, which the range check on "point" then refuses and
// "initPoint" takes as no bonus.
int64_t integer(const json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

/// The hash under which a token is kept: the database never holds a usable token.
std::string tokenHash(const std::string& token) {
    // The hash has no key or salt, so the same token gives the same hash and can be found by
    // equality. 32 bytes make 64 hex digits, plus one byte for the closing zero.
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

// 32 random bytes as 64 hex digits. The token carries no data of its own; its meaning comes from
// its row in the tokens table.
std::string newToken() {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

// One row of the accounts table in memory. A default-made Account also serves as the blank "data"
// of replies that have no account.
struct Account {
    int64_t id = 0;
    std::string username;
    std::string passwordHash;
    int32_t score = 0;
    std::string wallet;
    std::string memo;
    int32_t lastClaimed = 0;
};

// The ordered type keeps the keys in the order they are set here. The password goes out blank, and
// passwordHash must not be added, since this object is sent to the client.
ordered_json userModel(const Account& a) {
    ordered_json d;
    d["username"] = a.username;
    d["password"] = "";
    d["wallet"] = a.wallet;
    d["memo"] = a.memo;
    d["score"] = a.score;
    d["point"] = 0;
    d["lastClaimed"] = a.lastClaimed;
    d["sepo"] = 0;
    d["seti"] = 0;
    d["textInfo"] = "";
    d["initPoint"] = 0;
    return d;
}

// With the default httpStatus a refusal travels as HTTP 200 and the client finds the real result
// in "statusCode"; callers pass 401, 500 and the like to change the HTTP status too. The replace
// handler keeps dump() from throwing on text that is not valid UTF-8.
Answer reply(const std::string& status, int code, const std::string& message,
             const std::optional<Account>& account = std::nullopt, const std::string& token = "",
             int httpStatus = 200) {
    ordered_json r;
    r["status"] = status;
    r["statusCode"] = code;
    r["message"] = message;
    r["token"] = token;
    r["data"] = userModel(account.value_or(Account{}));
    return {httpStatus, r.dump(-1, ' ', false, json::error_handler_t::replace),
            status == "success" ? "success" : "refused"};
}

/// One prepared statement, finalised at the end of its scope.
class Statement {
  public:
    // If the SQL cannot be prepared, st_ stays null, and row() and run() then return false, so
    // callers see one kind of failure.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, which allows binding temporaries such
        // as the result of tokenHash(). Parameters count from 1, while the columns of textAt() and
        // intAt() count from 0.
        sqlite3_bind_text(st_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    bool row() { return st_ && sqlite3_step(st_) == SQLITE_ROW; }
    bool run() {
        if (!st_) return false;
        int rc = sqlite3_step(st_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    std::string textAt(int i) {
        // The pointer belongs to the statement and is valid only until the next step or finalise,
        // so the text is copied out. NULL becomes an empty string.
        const unsigned char* t = sqlite3_column_text(st_, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    int64_t intAt(int i) { return sqlite3_column_int64(st_, i); }

  private:
    sqlite3_stmt* st_ = nullptr;
};

// readAccount() reads these columns by position, so both must change together. The space at the
// end lets a WHERE clause be appended.
constexpr const char* kAccountColumns =
    "SELECT id, username, password_hash, score, wallet, memo, last_claimed FROM accounts ";

Account readAccount(Statement& s) {
    Account a;
    a.id = s.intAt(0);
    a.username = s.textAt(1);
    a.passwordHash = s.textAt(2);
    a.score = static_cast<int32_t>(s.intAt(3));
    a.wallet = s.textAt(4);
    a.memo = s.textAt(5);
    a.lastClaimed = static_cast<int32_t>(s.intAt(6));
    return a;
}

std::optional<Account> accountById(sqlite3* db, int64_t id) {
    Statement s(db, (std::string(kAccountColumns) + "WHERE id = ?").c_str());
    s.bind(1, id);
    if (!s.row()) return std::nullopt;
    return readAccount(s);
}

// The username column is declared NOCASE, so ASCII case does not matter here: "Anna" and "anna"
// find the same account.
std::optional<Account> accountByName(sqlite3* db, const std::string& name) {
    Statement s(db, (std::string(kAccountColumns) + "WHERE username = ?").c_str());
    s.bind(1, name);
    if (!s.row()) return std::nullopt;
    return readAccount(s);
}

// Stores the hash and returns the token itself, which cannot be read back later. Tokens given out
// before stay valid, because a row is added and none is replaced. An empty result means the insert
// failed.
std::string issueToken(sqlite3* db, int64_t account) {
    std::string token = newToken();
    Statement s(db, "INSERT INTO tokens (hash, account, created) VALUES (?, ?, ?)");
    s.bind(1, tokenHash(token)).bind(2, account).bind(3, now());
    return s.run() ? token : std::string();
}

bool looksLikeEmail(const std::string& s) {
    size_t at = s.find('@');
    return at != std::string::npos && at > 0 && s.find('.', at) != std::string::npos &&
           s.find(' ') == std::string::npos;
}

}  // namespace

bool Service::open(const std::string& path, std::string& error) {
    // sodium_init() returns 1 when the library is already running, so only a negative value is a
    // failure.
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return false;
    }
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message is read from it,
        // and the destructor closes it.
        error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 2000);
    const char* schema = R"(
        PRAGMA journal_mode = WAL;
        CREATE TABLE IF NOT EXISTS accounts (
            id INTEGER PRIMARY KEY,
            username TEXT NOT NULL UNIQUE COLLATE NOCASE,
            password_hash TEXT NOT NULL,
            score INTEGER NOT NULL DEFAULT 0,
            wallet TEXT NOT NULL DEFAULT '',
            memo TEXT NOT NULL DEFAULT '',
            last_claimed INTEGER NOT NULL DEFAULT 0,
            created INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS tokens (
            hash TEXT PRIMARY KEY,
            account INTEGER NOT NULL REFERENCES accounts(id),
            created INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS claims (
            id INTEGER PRIMARY KEY,
            account INTEGER NOT NULL REFERENCES accounts(id),
            kind TEXT NOT NULL,
            points INTEGER NOT NULL,
            wallet TEXT NOT NULL,
            memo TEXT NOT NULL,
            time INTEGER NOT NULL);
    )";
    char* msg = nullptr;
    // Runs at each start; IF NOT EXISTS leaves existing tables and their rows as they are.
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = std::string("cannot set up the database: ") + (msg ? msg : "");
        sqlite3_free(msg);
        return false;
    }
    return true;
}

Service::~Service() {
    if (db_) sqlite3_close(db_);
}

// The check value expected with a points report. With a multiplier of 3 and an addend of 7, for
// example, 10 points give 37.
int32_t Service::sepo(int32_t point) const {
    return mulAdd(point, constants.pointMultiplier, constants.pointAddend);
}

int32_t Service::seti(double unixSeconds) const {
    // Converting NaN, infinity or a value beyond int64_t to an integer is undefined, so such input
    // is replaced by 0 first.
    int64_t whole = std::isfinite(unixSeconds) && std::fabs(unixSeconds) < 9e18
                        ? static_cast<int64_t>(unixSeconds)
                        : 0;
    int32_t t = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
    // The test also prevents a division by zero when the setting is missing. With modulus 1000,
    // multiplier 3 and addend 7, the time 1700000123 leaves 123 and gives 376.
    int32_t rest = constants.timeModulus > 0 ? t % constants.timeModulus : t;
    return mulAdd(rest, constants.timeMultiplier, constants.timeAddend);
}

Answer Service::handle(const std::string& path, const std::string& body,
                       const std::string& authorization) {
    static const std::vector<std::string> kPaths = {"/register",     "/userInfo",  "/rewardPoint",
                                                    "/updateWallet", "/claimCoin", "/claimPaypal"};
    if (std::find(kPaths.begin(), kPaths.end(), path) == kPaths.end())
        return reply("error", 404, "No such endpoint.", std::nullopt, "", 404);
    // Registration needs no token and must be called before the lock below is taken, since
    // registerAccount() locks mutex_ itself.
    if (path == "/register") return registerAccount(body);

    const std::string prefix = "JWT ";
    if (authorization.compare(0, prefix.size(), prefix) != 0 ||
        authorization.size() == prefix.size())
        return reply("error", 401, "Please sign in.", std::nullopt, "", 401);
    const std::string hash = tokenHash(authorization.substr(prefix.size()));
    // Held until withAccount() has returned, so the checks on an account and the update that
    // follows cannot mix with another request's.
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT account FROM tokens WHERE hash = ?");
    s.bind(1, hash);
    if (!s.row()) return reply("error", 401, "Please sign in again.", std::nullopt, "", 401);
    return withAccount(path, body, s.intAt(0));
}

// Serves as sign-in too: a known name with the right password gets a new token, an unknown name
// gets a new account.
Answer Service::registerAccount(const std::string& raw) {
    json body = json::parse(raw, nullptr, false);
    if (!body.is_object()) return reply("error", 400, "Bad request.", std::nullopt, "", 400);
    const std::string name = trim(text(body, "username"));
    const std::string password = text(body, "password");
    if (utf8Length(name) < 3 || utf8Length(name) > 32 || hasControl(name))
        return reply("error", 422, "Please choose a name of 3 to 32 characters.");
    // The minimum counts characters and the maximum counts bytes. The password is not trimmed, so
    // blanks at its ends are part of it.
    if (utf8Length(password) < 6 || password.size() > 256)
        return reply("error", 422, "Please choose a password of at least 6 characters.");

    std::optional<Account> existing;
    {
        std::lock_guard lock(mutex_);
        existing = accountByName(db_, name);
    }
    if (existing) {
        // Verified outside the lock: Argon2id takes its time on purpose.
        if (crypto_pwhash_str_verify(existing->passwordHash.c_str(), password.c_str(),
                                     password.size()) != 0)
            return reply("error", 403, "This name is taken, or the password is wrong.");
        // Taken again for the insert alone, as the first lock ended with its block.
        std::lock_guard lock(mutex_);
        std::string token = issueToken(db_, existing->id);
        if (token.empty()) return reply("error", 500, "Please try again.", std::nullopt, "", 500);
        return reply("success", 200, "Welcome back, " + existing->username + ".", existing, token);
    }

    char hashed[crypto_pwhash_STRBYTES];
    // Hashed before the lock is taken, so that other requests need not wait. The resulting text
    // includes the salt and the cost settings, which is why verifying needs no other column.
    if (crypto_pwhash_str(hashed, password.c_str(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return reply("error", 500, "Please try again.", std::nullopt, "", 500);
    // The client proposes this value, so it is clamped: -5 becomes 0 and 9000 becomes 500.
    const int64_t init = std::clamp<int64_t>(integer(body, "initPoint"), 0, kMaxInitPoint);
    std::lock_guard lock(mutex_);
    Statement insert(db_,
                     "INSERT INTO accounts (username, password_hash, score, created) "
                     "VALUES (?, ?, ?, ?)");
    insert.bind(1, name).bind(2, std::string(hashed)).bind(3, init).bind(4, now());
    if (!insert.run())  // taken meanwhile by a request that came in at the same moment
        return reply("error", 409, "This name is taken, or the password is wrong.");
    // Read back to learn the id the database assigned, which the token row needs.
    std::optional<Account> created = accountByName(db_, name);
    std::string token = created ? issueToken(db_, created->id) : std::string();
    if (token.empty()) return reply("error", 500, "Please try again.", std::nullopt, "", 500);
    return reply("success", 201, "Welcome, " + name + "! Your account is ready.", created, token);
}

// The caller must hold mutex_; nothing in here locks it.
Answer Service::withAccount(const std::string& path, const std::string& raw, int64_t id) {
    json body = json::parse(raw, nullptr, false);
    if (!body.is_object()) return reply("error", 400, "Bad request.", std::nullopt, "", 400);
    std::optional<Account> account = accountById(db_, id);
    if (!account) return reply("error", 401, "Please sign in again.", std::nullopt, "", 401);

    if (path == "/userInfo") return reply("success", 200, "", account);

    if (path == "/rewardPoint") {
        const int64_t point = integer(body, "point");
        if (point < 1 || point > kMaxReportPoints)
            return reply("error", 422, "This points report is out of range.", account);
        // The cast loses nothing, because the range check above has already limited point to 1000.
        if (integer(body, "sepo") != sepo(static_cast<int32_t>(point)))
            return reply("error", 422, "This points report does not check out.", account);
        const int64_t seti = integer(body, "seti");
        bool inTime = false;
        const int64_t t = now();
        // seti() takes a remainder and may wrap, so the time cannot be worked back from the value.
        // Instead the seconds from t - 300 to t + 300, 601 at most, are tried until one matches.
        // this-> is needed because the local seti hides the method.
        for (int64_t d = -kClockWindowSeconds; d <= kClockWindowSeconds && !inTime; ++d)
            inTime = this->seti(static_cast<double>(t + d)) == seti;
        if (!inTime)
            return reply("error", 422,
                         "This points report's time is too far from the service's clock.", account);
        // The cap keeps the score within int32_t, to which readAccount() casts it: 1999999500 +
        // 1000 is stored as 2000000000.
        Statement add(db_, "UPDATE accounts SET score = MIN(score + ?, 2000000000) WHERE id = ?");
        add.bind(1, point).bind(2, id);
        if (!add.run()) return reply("error", 500, "Please try again.", account, "", 500);
        // Loaded again so that the reply shows the stored score, not the one from before the
        // update.
        account = accountById(db_, id);
        return reply("success", 200, std::to_string(point) + " points added.", account);
    }

    if (path == "/updateWallet") {
        const std::string wallet = trim(text(body, "wallet"));
        const std::string memo = trim(text(body, "memo"));
        if (wallet.empty()) return reply("error", 422, "Please enter a wallet address.", account);
        if (utf8Length(wallet) > 128 || utf8Length(memo) > 64 || hasControl(wallet) ||
            hasControl(memo))
            return reply("error", 422, "This wallet address or memo is too long.", account);
        Statement save(db_, "UPDATE accounts SET wallet = ?, memo = ? WHERE id = ?");
        save.bind(1, wallet).bind(2, memo).bind(3, id);
        if (!save.run()) return reply("error", 500, "Please try again.", account, "", 500);
        account = accountById(db_, id);
        return reply("success", 200, "Wallet saved.", account);
    }

    // A payout claim.
    const bool paypal = path == "/claimPaypal";
    const char* kind = paypal ? "PayPal" : "coin wallet";
    if (account->wallet.empty())
        return reply("error", 422, "Please save a wallet address first.", account);
    if (paypal && !looksLikeEmail(account->wallet))
        return reply("error", 422, "A PayPal payout needs the e-mail address of a PayPal account.",
                     account);
    if (account->score < minClaim)
        return reply("error", 422,
                     "You need at least " + std::to_string(minClaim) +
                         " points to claim; you have " + std::to_string(account->score) + ".",
                     account);
    const int64_t when = now();
    // Takes the write lock at once, so the claim row and the emptied score are stored together or
    // not at all.
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    Statement claim(db_,
                    "INSERT INTO claims (account, kind, points, wallet, memo, time) "
                    "VALUES (?, ?, ?, ?, ?, ?)");
    // The row keeps its own copy of points, wallet and memo, so a later wallet change does not
    // alter a claim already made.
    claim.bind(1, id)
        .bind(2, std::string(paypal ? "paypal" : "coin"))
        .bind(3, int64_t{account->score})
        .bind(4, account->wallet)
        .bind(5, account->memo)
        .bind(6, when);
    Statement pay(db_, "UPDATE accounts SET score = 0, last_claimed = ? WHERE id = ?");
    pay.bind(1, static_cast<int64_t>(static_cast<int32_t>(when))).bind(2, id);
    // If the claim cannot be stored, || skips the second statement and the score is left alone.
    if (!claim.run() || !pay.run()) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return reply("error", 500, "Please try again.", account, "", 500);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    // Saved before the reload, after which account->score is 0.
    const int32_t points = account->score;
    account = accountById(db_, id);
    return reply(
        "success", 200,
        "Your claim of " + std::to_string(points) + " points to your " + kind + " is on its way.",
        account);
}

}  // namespace reward
