// reward-server: the reference reward service the game talks to out of the box, on loopback.
//
//   reward-server [--port N] [--db FILE] [--settings FILE] [--min-claim N] [--host ADDRESS]
//   reward-server --play-check DATA_DIR
//
// The five check constants and the default port come from the game's settings: the build's
// assets/settings.json, then the file of --settings on top. --play-check tells scripts/play
// whether to start one: status 0 when the game's "baseURL" (with DATA_DIR's settings.json) is
// the local default and nothing listens there, 1 otherwise.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "service.h"

namespace {

using nlohmann::json;

// Defaults for options that are not given. An empty playCheck means the server runs, an empty
// settings adds no file on top of the build's own, and main replaces port 0.
struct Options {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: the port of the default "baseURL"
    std::string db = "reward-server.sqlite";
    std::string settings;
    int minClaim = 1000;
    std::string playCheck;
};

// A file that cannot be opened gives a null value, and text that is not JSON gives a discarded
// one, because the parser is told not to throw. Neither is an object, so callers test is_object().
json readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) return json();
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

/// The settings of the game: the build's defaults with `overrides` on top.
json gameSettings(const std::string& overrides) {
    json s = readJson(std::string(VARNOK_ASSET_DIR) + "/settings.json");
    if (!s.is_object()) s = json::object();
    if (!overrides.empty()) {
        json o = readJson(overrides);
        // An override counts when its key exists in the defaults and the types agree; other
        // entries are dropped. contains(k) comes first because s[k] would insert a null for an
        // unknown key. Differing number types may mix, since the parser stores 5 as unsigned and
        // -5 as signed.
        if (o.is_object())
            for (auto& [k, v] : o.items())
                if (s.contains(k) &&
                    (s[k].type() == v.type() || (s[k].is_number() && v.is_number())))
                    s[k] = v;
    }
    return s;
}

std::string baseUrlOf(const json& s) {
    auto it = s.find("baseURL");
    return it != s.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// The port of "http://127.0.0.1:PORT"; 0 when the address is not of that form.
int localPort(const std::string& url) {
    const std::string prefix = "http://127.0.0.1:";
    if (url.compare(0, prefix.size(), prefix) != 0) return 0;
    try {
        size_t used = 0;
        // stoi stops at the first character that does not fit, so used must reach the end: in
        // "8080/api" it is 4 of 8 and the result is 0. Text without a number, or one too big for
        // int, throws and also ends in 0.
        int port = std::stoi(url.substr(prefix.size()), &used);
        return used == url.size() - prefix.size() && port > 0 && port < 65536 ? port : 0;
    } catch (...) {
        return 0;
    }
}

bool somethingListens(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

int playCheck(const std::string& dataDir) {
    const std::string def = baseUrlOf(gameSettings(""));
    const std::string used = baseUrlOf(gameSettings(dataDir + "/settings.json"));
    int port = localPort(def);
    // A data directory without settings.json yields the default address and so counts as
    // unchanged. A default that is not a local address leaves no port to probe and gives status 1
    // too.
    if (used != def || !port) {
        std::cerr << "reward-server: the game uses another reward service (" << used << ")\n";
        return 1;
    }
    if (somethingListens(port)) {
        std::cerr << "reward-server: something already listens on " << def << "\n";
        return 1;
    }
    return 0;
}

bool loopback(const std::string& host) {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i, captured by reference, onto the value, so that the loop does not read it as the
        // next option.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        // The number must fill the whole argument and lie within lo and hi. An exception from stoi
        // ends in the same error as a bad range.
        auto number = [&](int& into, int lo, int hi) {
            std::string v;
            if (!value(v)) return false;
            try {
                size_t used = 0;
                into = std::stoi(v, &used);
                if (used == v.size() && into >= lo && into <= hi) return true;
            } catch (...) {
            }
            error = a + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        };
        // Only the branch whose name matches is run. The last one uses the comma operator to store
        // the error and still yield false.
        bool ok = a == "--port"         ? number(o.port, 1, 65535)
                  : a == "--min-claim"  ? number(o.minClaim, 1, 2000000000)
                  : a == "--db"         ? value(o.db)
                  : a == "--settings"   ? value(o.settings)
                  : a == "--host"       ? value(o.host)
                  : a == "--play-check" ? value(o.playCheck)
                                        : (error = "unknown option " + a, false);
        if (!ok) return false;
    }
    if (!loopback(o.host)) {
        error =
            "--host must be a loopback address (127.0.0.1 or ::1): the service is for this "
            "machine only";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::cerr << "reward-server: " << error << "\n";
        return 2;
    }
    if (!o.playCheck.empty()) return playCheck(o.playCheck);

    json settings = gameSettings(o.settings);
    reward::Service service;
    service.minClaim = o.minClaim;
    auto constant = [&](const char* key) {
        auto it = settings.find(key);
        return it != settings.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
    };
    service.constants = {constant("reward_point_multiplier"), constant("reward_point_addend"),
                         constant("reward_time_modulus"), constant("reward_time_multiplier"),
                         constant("reward_time_addend")};
    // Uses the merged settings, so a --settings file that changes baseURL also moves the port,
    // unless --port was given.
    if (!o.port) o.port = localPort(baseUrlOf(settings));
    if (!o.port) {
        std::cerr << "reward-server: no --port, and the game's baseURL is not a local address\n";
        return 2;
    }

    // The database holds password hashes and token hashes: the owner's alone.
    umask(077);
    if (!service.open(o.db, error)) {
        std::cerr << "reward-server: " << error << "\n";
        return 1;
    }

    // SIGINT and SIGTERM stop the server from a thread of their own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the first thread starts. Threads inherit the mask, so the signal does not
    // end the process by its default action but stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    server.set_payload_max_length(64 * 1024);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    for (const char* path :
         {"/register", "/userInfo", "/rewardPoint", "/updateWallet", "/claimCoin", "/claimPaypal"})
        server.Post(path, [&service, path](const httplib::Request& req, httplib::Response& res) {
            reward::Answer a =
                service.handle(path, req.body, req.get_header_value("Authorization"));
            res.status = a.httpStatus;
            res.set_content(a.body, "application/json");
            // Never the body or the header: they hold passwords and tokens.
            std::fprintf(stderr, "reward-server: POST %s %d %s\n", path, a.httpStatus,
                         a.outcome.c_str());
        });

    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    if (!server.bind_to_port(o.host.c_str(), o.port)) {
        std::cerr << "reward-server: cannot listen on " << o.host << ":" << o.port << "\n";
        // The stopper still waits in sigwait, so it is sent a signal to wake it. Without this
        // join() would block, and destroying an unjoined std::thread calls std::terminate.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        return 1;
    }
    std::fprintf(stderr, "reward-server: listening on http://%s:%d, accounts in %s\n",
                 o.host.c_str(), o.port, o.db.c_str());
    server.listen_after_bind();
    // Listening can end without a signal having arrived; the stopper is then still waiting and
    // needs the same wake-up before the join.
    if (stopper.joinable()) {
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    std::fprintf(stderr, "reward-server: stopped\n");
    return 0;
}
