// The HTTP client against real servers on loopback: what goes on the wire, replies handed over
// in the frame loop, and every way a transfer can fail ending as one failed reply.
#include <gmock/gmock.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/settings.h"
#include "platform/net/http.h"
#include "support/engine_fixture.h"
#include "support/http_test_server.h"

namespace {

using namespace engine;
using net::Http;
using net::Reply;
using testing_support::HttpTestServer;

// Each test has a port of its own: CTest runs them side by side.
constexpr int kNobodyPort = 18629;

class HttpTest : public testing_support::EngineTest {
  protected:
    /// Runs frames (with short sleeps: the transfer runs on another thread) until `done`, for at
    /// most ten seconds of real time.
    template <class Pred>
    static void frameUntil(Pred done) {
        // A real-time limit: a reply that never comes makes the caller's check fail after ten
        // seconds instead of hanging the run. The steady clock isn't moved by changes to the
        // system time.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Runtime::frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    /// Posts and waits for the reply.
    static Reply exchange(net::Request r) {
        std::optional<Reply> got;
        Http::post(std::move(r), [&](const Reply& reply) { got = reply; });
        frameUntil([&] { return got.has_value(); });
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // The empty Reply below lets the caller's own checks run on.
        EXPECT_TRUE(got.has_value()) << "no reply";
        return got.value_or(Reply{});
    }
    static net::Request post(const std::string& url, std::string body = "{}") {
        net::Request r;
        r.url = url;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = std::move(body);
        return r;
    }
};

// The request reaching the test server, within a generous bound: a port taken by someone else
// must fail the test, not hang it.
bool waitForRequest(const HttpTestServer& server) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.count() == 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(HttpTest, SendsThePostAsGivenAndHandsTheReplyOverInTheFrameLoop) {
    HttpTestServer server(18620);
    ASSERT_TRUE(server.ok());
    server.answer(200, R"({"ok":true})");
    net::Request r = post(server.url() + "/userInfo", R"({"a":"é","b":1})");
    r.headers.push_back({"Authorization", "JWT abc.def"});
    bool ran = false;
    Http::post(r, [&](const Reply& reply) {
        ran = true;
        EXPECT_TRUE(reply.completed);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, R"({"ok":true})");
    });
    // Nothing runs outside the frame loop, however long the answer has been there.
    ASSERT_TRUE(waitForRequest(server));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(ran);
    EXPECT_EQ(Http::inFlight(), 1u);
    frameUntil([&] { return ran; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(Http::inFlight(), 0u);

    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, "/userInfo");
    EXPECT_EQ(got[0].body, R"({"a":"é","b":1})");
    // Ours, then the stack's own: Host, Content-Length, Accept and nothing else.
    std::multimap<std::string, std::string> expected = {
        {"Content-Type", "application/json"},
        {"Authorization", "JWT abc.def"},
        {"Host", "127.0.0.1:" + std::to_string(18620)},
        {"Content-Length", "16"},
        {"Accept", "*/*"}};
    EXPECT_EQ(got[0].headers, expected);
}

// `completed` tells whether a whole HTTP answer arrived, not whether the service was happy: a 500
// is completed with its status. A transfer that broke off has status 0 and a reason in `failure`.
TEST_F(HttpTest, EveryKindOfFaultEndsAsOneFailedReply) {
    HttpTestServer server(18621);
    ASSERT_TRUE(server.ok());
    struct Case {
        const char* name;
        HttpTestServer::Handler handler;
        bool completed;
        int status;
    };
    // One byte over the limit. Dropping its first character gives a body of exactly the limit, so
    // the two cases sit on either side of the boundary.
    const std::string big(net::kMaxReplyBytes + 1, 'x');
    const Case cases[] = {
        {"500 with a message",
         [](const httplib::Request&, httplib::Response& res) {
             res.status = 500;
             res.set_content(R"({"message":"down"})", "application/json");
         },
         true, 500},
        {"closed half way",
         [](const httplib::Request&, httplib::Response& res) {
             // Promises 100 bytes and delivers 15: the first call writes at offset 0, and the
             // next, with offset 15, returns false. The client must treat the short body as a
             // failure and not hand over the part it got.
             res.set_content_provider(100, "application/json",
                                      [](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0) return false;  // ends the connection
                                          sink.write(R"({"status":"succ)", 15);
                                          return true;
                                      });
         },
         false, 0},
        {"a body over 1 MiB",
         [&big](const httplib::Request&, httplib::Response& res) {
             res.set_content(big, "application/json");
         },
         false, 0},
        {"exactly 1 MiB is taken",
         [&big](const httplib::Request&, httplib::Response& res) {
             res.set_content(big.substr(1), "application/json");
         },
         true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler(c.handler);
        Reply r = exchange(post(server.url() + "/x"));
        EXPECT_EQ(r.completed, c.completed);
        EXPECT_EQ(r.status, c.status);
        if (!c.completed) EXPECT_FALSE(r.failure.empty());
    }
    // Nothing listens on this port, so this covers a connection that can't even be opened.
    Reply down = exchange(post("http://127.0.0.1:" + std::to_string(kNobodyPort) + "/x"));
    EXPECT_FALSE(down.completed);
    EXPECT_FALSE(down.failure.empty());
}

TEST_F(HttpTest, ASlowServiceNeverHoldsAFrameAndTimesOut) {
    Settings::applyOverrides(R"({"http_timeout_seconds": 1})", "test");
    HttpTestServer server(18622);
    ASSERT_TRUE(server.ok());
    server.holdAnswers(200, "{}");
    std::optional<Reply> got;
    Http::post(post(server.url() + "/slow"), [&](const Reply& r) { got = r; });
    ASSERT_TRUE(waitForRequest(server));
    // The frame loop runs on while the service sits on the request.
    uint64_t before = Time::frameCount();
    for (int i = 0; i < 30; ++i) Runtime::frame(1.0f / 60);
    EXPECT_EQ(Time::frameCount() - before, 30u);
    EXPECT_FALSE(got.has_value());
    frameUntil([&] { return got.has_value(); });
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->completed);
    EXPECT_EQ(got->failure, "timed out");
    server.release();
}

TEST_F(HttpTest, QuittingWithTransfersInFlightDropsThemWithoutRunningHandlers) {
    HttpTestServer server(18623);
    ASSERT_TRUE(server.ok());
    server.holdAnswers(200, "{}");
    int ran = 0;
    for (int i = 0; i < 3; ++i)
        Http::post(post(server.url() + "/hung"), [&](const Reply&) { ++ran; });
    while (server.count() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Called only after all three requests have reached the server, so each one is truly waiting
    // for its answer when the client shuts down.
    Http::shutdown();  // the test's time-out catches a shutdown that waits for the service
    EXPECT_EQ(Http::inFlight(), 0u);
    server.release();
    // The held answers are free to go out now, and a few more frames give a leftover handler its
    // chance to run. The count must stay at 0.
    frames(3);
    EXPECT_EQ(ran, 0);
}

TEST_F(HttpTest, SecretsGoOnlyOverHttpsOrToThisMachine) {
    struct Row {
        const char* url;
        bool usable, secure, loopback;
    };
    const Row rows[] = {
        {"https://rewards.example.com/register", true, true, false},
        {"http://rewards.example.com/register", true, false, false},
        {"http://127.0.0.1:47615/register", true, false, true},
        {"http://127.4.5.6/x", true, false, true},
        {"http://LOCALHOST:80/x", true, false, true},
        {"http://[::1]:8080/x", true, false, true},
        {"http://127.0.0.1.example.com/x", true, false, false},
        {"ftp://127.0.0.1/x", false, false, true},
        {"rewards.example.com/register", false, false, false},
        {"", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        net::UrlCheck c = net::checkUrl(row.url);
        EXPECT_EQ(c.usable, row.usable);
        // For an unusable address the other two answers have no meaning, so those columns aren't
        // compared.
        if (!row.usable) continue;
        EXPECT_EQ(c.secure, row.secure);
        EXPECT_EQ(c.loopback, row.loopback);
    }
    // Refused before any traffic: the host below does not exist.
    net::Request r = post("http://rewards.invalid/register", R"({"password":"hunter2-secret"})");
    // Marks the body as secret. Plain http to a host that isn't loopback is then refused, and the
    // text "refused" tells this apart from a failed name lookup.
    r.carriesSecret = true;
    Reply refused = exchange(r);
    EXPECT_FALSE(refused.completed);
    EXPECT_THAT(refused.failure, testing::HasSubstr("refused"));
    // The refusal is allowed to be logged, but no captured line may contain any part of the
    // password from the body.
    for (const std::string& line : log::captured())
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
}

}  // namespace
