// The facade over the transport: handlers kept on the frame-loop thread by request id, the
// frame hook that runs them, and the check of addresses before anything is sent.
#include "platform/net/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"

namespace engine::net {

namespace {

// Has no lock of its own, so every caller must be on the frame-loop thread; the transport guards
// what its worker shares.
struct State {
    std::unique_ptr<Transport> transport;
    std::map<uint64_t, ReplyHandler> handlers;
    // Requests refused before sending: they fail in the next frame, as a transfer would.
    std::vector<std::pair<uint64_t, Reply>> refused;
    // Counts on through shutdown(), so a request posted afterwards never shares an id with one
    // that was dropped.
    uint64_t nextId = 1;
    ObjectId driver = 0;

    ~State() {
        if (transport) transport->stop();
    }
};

State& st() {
    static State s;
    return s;
}

/// Hands the replies over in the frame hooks of the frame loop.
class HttpReplyDriver final : public Component {
  protected:
    void onUpdate() override { Http::deliver(); }
};

// Runs at each post because the stored id may name an object that has since been destroyed;
// without a new one no frame hook would call deliver().
void ensureDriver() {
    State& s = st();
    if (s.driver && isAlive(s.driver)) return;
    GameObject& o = SceneManager::persistentScene().createObject("HttpReplies");
    o.addComponent<HttpReplyDriver>();
    s.driver = o.id();
}

std::string lower(std::string s) {
    // std::tolower is undefined for a negative char, hence the unsigned char parameter.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool loopbackHost(const std::string& host) {
    if (lower(host) == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    // curl gives an IPv6 host in its brackets, which inet_pton rejects, so "[::1]" is cut to
    // "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 &&
               IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}

}  // namespace

UrlCheck checkUrl(std::string_view url) {
    UrlCheck check;
    if (url.empty() || url.size() > 4096) return check;
    CURLU* u = curl_url();
    if (!u) return check;
    // curl needs a terminated string, which a string_view does not promise.
    std::string text(url);
    // The scheme must be written out: no guessing "http://" for a bare host.
    if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host) {
            std::string sc = lower(scheme);
            check.usable = sc == "http" || sc == "https";
            check.secure = sc == "https";
            check.loopback = loopbackHost(host);
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return check;
}

void Http::post(Request request, ReplyHandler handler) {
    State& s = st();
    ensureDriver();
    const uint64_t id = s.nextId++;
    // Stored before the check, so a refusal also reaches its handler through deliver() and never
    // from inside post().
    s.handlers[id] = std::move(handler);
    UrlCheck check = checkUrl(request.url);
    std::string why;
    if (!check.usable)
        why = "not an http or https address";
    else if (request.carriesSecret && !check.secure && !check.loopback)
        why = "a password or token goes only over https, or to this machine";
    if (!why.empty()) {
        log::warn("HTTP request refused: " + why);
        Reply r;
        r.failure = "refused: " + why;
        s.refused.emplace_back(id, std::move(r));
        return;
    }
    // The first request to pass the check makes the transport, and the time-out is read only then;
    // a later change of the setting does not reach a transport that exists. A setting of 0 becomes
    // 1 second.
    if (!s.transport) {
        double timeout = Settings::getFloat("http_timeout_seconds");
        s.transport = makeCurlTransport(std::clamp(timeout, 1.0, 600.0));
    }
    s.transport->start(id, std::move(request));
}

size_t Http::inFlight() {
    return st().handlers.size();
}

void Http::deliver() {
    State& s = st();
    // Moved to a local list because a handler may post: a request refused in there joins s.refused
    // for the next call instead of growing the list being walked.
    std::vector<std::pair<uint64_t, Reply>> done = std::move(s.refused);
    s.refused.clear();
    if (s.transport)
        for (auto& each : s.transport->takeFinished()) done.push_back(std::move(each));
    for (auto& [id, reply] : done) {
        auto it = s.handlers.find(id);
        // An earlier handler in this loop may have called shutdown(), which empties the table; the
        // replies left over are then dropped here.
        if (it == s.handlers.end()) continue;
        // Out of the table first: a handler may send the next request.
        ReplyHandler handler = std::move(it->second);
        s.handlers.erase(it);
        if (handler) handler(reply);
    }
}

// A null transport is allowed: the next accepted post then makes the libcurl one.
void Http::install(std::unique_ptr<Transport> transport) {
    State& s = st();
    if (s.transport) s.transport->stop();
    s.transport = std::move(transport);
}

void Http::shutdown() {
    State& s = st();
    if (s.transport) s.transport->stop();
    s.transport.reset();
    s.handlers.clear();
    s.refused.clear();
}

namespace {
const bool kReset = ProgramReset::add("Http", {}, &Http::resetForTest, ResetStage::Services);
}

}  // namespace engine::net
