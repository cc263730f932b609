// HTTP for the game's web services. A POST returns at once; the transfer runs on a worker
// thread, and its reply waits in a queue until the frame loop hands it to the caller's handler,
// on the frame-loop thread (an object kept across loads, "HttpReplies", does that in its frame
// hook). Game code never waits for the network and never sees a thread.
//
// Safe by default: only http and https; no redirects; certificates verified; a request that
// carries a secret (a password, an access token) goes only over https or to a loopback address
// and is refused before a byte is sent otherwise; a reply body over kMaxReplyBytes and a
// transfer not finished within the time-out ("http_timeout_seconds", 60 s by default) end as
// failed transfers, so a hung service cannot pile up connections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::net {

/// Largest reply body taken, in bytes; a longer one fails the transfer.
inline constexpr size_t kMaxReplyBytes = 1u << 20;

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    std::string url;
    /// Sent in this order; the HTTP stack adds its own (Host, Content-Length, Accept).
    std::vector<Header> headers;
    std::string body;
    /// The request holds a secret: refused unless it goes over https or to a loopback address.
    bool carriesSecret = false;
};

/// How one exchange ended.
struct Reply {
    /// An HTTP status and a whole body came back.
    bool completed = false;
    int status = 0;
    std::string body;
    /// Why it did not complete ("Couldn't connect to server", "timed out", ...); never holds
    /// anything of the request.
    std::string failure;
};

using ReplyHandler = std::function<void(const Reply&)>;

/// Carries transfers: the real one runs libcurl on a worker thread. Called on the frame-loop
/// thread only.
class Transport {
  public:
    virtual ~Transport() = default;
    /// Starts a transfer and returns at once.
    virtual void start(uint64_t id, Request request) = 0;
    /// The transfers that ended since the last call, in the order they ended.
    virtual std::vector<std::pair<uint64_t, Reply>> takeFinished() = 0;
    /// Drops every transfer; returns within a second whatever the network does.
    virtual void stop() = 0;
};

/// libcurl on one worker thread with one multi handle. `timeoutSeconds` bounds each transfer.
std::unique_ptr<Transport> makeCurlTransport(double timeoutSeconds);

/// Whether `url` is http or https with a host, and whether it may carry a secret.
struct UrlCheck {
    bool usable = false;
    bool secure = false;    ///< https
    bool loopback = false;  ///< localhost, 127.0.0.0/8 or [::1]
};
UrlCheck checkUrl(std::string_view url);

class Http {
  public:
    /// Sends a POST. `handler` runs once, on the frame-loop thread in a later frame, with the
    /// reply or the failure; a refused request fails in the next frame without any traffic.
    static void post(Request request, ReplyHandler handler);
    /// Requests sent whose handler has not run yet.
    static size_t inFlight();
    /// Runs the handlers of the replies that have come in. The frame hook calls it; tests may.
    static void deliver();
    /// Replaces the transport (tests); the default one is libcurl's, made at the first post.
    static void install(std::unique_ptr<Transport> transport);
    /// Drops everything in flight without running handlers and stops the transport (quit).
    static void shutdown();
    static void resetForTest() { shutdown(); }
};

}  // namespace engine::net
