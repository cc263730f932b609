// A real HTTP server on loopback for tests (cpp-httplib on a thread of its own): it records every
// request it receives and answers through a handler the test sets, which may misbehave on
// purpose (a status of 500, a body that is not JSON, a slow answer, a connection closed half
// way). Each test binary uses its own ports from the project's test range.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    /// The headers as sent, without cpp-httplib's own REMOTE_ADDR and the like.
    std::multimap<std::string, std::string> headers;
};

class HttpTestServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit HttpTestServer(int port) : port_(port) {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                ReceivedRequest r{req.method, req.path, req.body, {}};
                for (const auto& [k, v] : req.headers)
                    if (k != "REMOTE_ADDR" && k != "REMOTE_PORT" && k != "LOCAL_ADDR" &&
                        k != "LOCAL_PORT")
                        r.headers.emplace(k, v);
                received_.push_back(std::move(r));
            }
            Handler h;
            {
                std::lock_guard lock(mutex_);
                h = handler_;
            }
            if (h) h(req, res);
        };
        // One request a connection: a kept-alive one would hold the server's end for seconds.
        server_.set_keep_alive_max_count(1);
        server_.Post(R"(/.*)", handle);
        server_.Get(R"(/.*)", handle);
        ok_ = server_.bind_to_port("127.0.0.1", port_);
        if (ok_) thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop runs would be lost.
        while (ok_ && !server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpTestServer() {
        release();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    bool ok() const { return ok_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void setHandler(Handler h) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(h);
    }
    /// Answers every request with `status` and `body`.
    void answer(int status, std::string body) {
        setHandler([status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    /// Holds every answer back until release() (or the server's end).
    void holdAnswers(int status, std::string body) {
        {
            std::lock_guard lock(mutex_);
            held_ = true;
        }
        setHandler([this, status, body](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            releasedCv_.wait(lock, [this] { return !held_; });
            lock.unlock();
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        releasedCv_.notify_all();
    }

    std::vector<ReceivedRequest> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }

  private:
    int port_;
    bool ok_ = false;
    httplib::Server server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable releasedCv_;
    bool held_ = false;
    Handler handler_;
    std::vector<ReceivedRequest> received_;
};

}  // namespace testing_support
