// libcurl on one worker thread: one multi handle runs every transfer; new requests and a stop
// reach it through a locked queue and curl_multi_wakeup, finished ones come back through
// another. Only the worker touches curl's handles.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/log.h"
#include "platform/net/http.h"

namespace engine::net {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// One transfer on the worker.
struct Transfer {
    uint64_t id = 0;
    Request request;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() { curl_slist_free_all(headers); }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > kMaxReplyBytes) {
        t->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

/// What the worker and the frame-loop thread share. The worker holds it too, so a worker that
/// outlives its transport (stop() gave up waiting) still has it.
struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    CURLM* multi = nullptr;  // cleared by the worker, under the lock, as it ends
    bool stopping = false;
    bool workerDone = false;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::vector<std::pair<uint64_t, Reply>> finished;
};

CURL* makeEasy(Transfer& t, long timeoutMs) {
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    UrlCheck check = checkUrl(t.request.url);
    curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // A loopback service is spoken to directly, never through a proxy from the environment.
    if (check.loopback) curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(t.request.body.size()));
    for (const Header& h : t.request.headers)
        t.headers = curl_slist_append(t.headers, (h.name + ": " + h.value).c_str());
    // No "Expect: 100-continue" round trip for larger bodies.
    t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    return e;
}

Reply replyOf(CURL* e, Transfer& t, CURLcode code) {
    Reply r;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        r.completed = true;
        r.status = static_cast<int>(status);
        r.body = std::move(t.body);
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.failure = "the answer is larger than 1 MiB";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.failure = "timed out";
    } else {
        // curl's own text names no part of the request but the host.
        r.failure = curl_easy_strerror(code);
    }
    return r;
}

void runWorker(std::shared_ptr<Shared> shared, long timeoutMs) {
    CURLM* multi = shared->multi;
    std::vector<std::pair<CURL*, std::unique_ptr<Transfer>>> live;
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> fresh;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stopping) break;
            fresh.swap(shared->incoming);
        }
        for (auto& t : fresh) {
            CURL* e = makeEasy(*t, timeoutMs);
            if (!e || curl_multi_add_handle(multi, e) != CURLM_OK) {
                if (e) curl_easy_cleanup(e);
                Reply r;
                r.failure = "the transfer could not be started";
                std::lock_guard lock(shared->mutex);
                shared->finished.emplace_back(t->id, std::move(r));
                continue;
            }
            live.emplace_back(e, std::move(t));
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* e = msg->easy_handle;
            CURLcode code = msg->data.result;
            auto it = std::find_if(live.begin(), live.end(),
                                   [e](const auto& each) { return each.first == e; });
            curl_multi_remove_handle(multi, e);
            if (it != live.end()) {
                Reply r = replyOf(e, *it->second, code);
                uint64_t id = it->second->id;
                live.erase(it);
                std::lock_guard lock(shared->mutex);
                shared->finished.emplace_back(id, std::move(r));
            }
            curl_easy_cleanup(e);
        }
        // Sleeps until a socket is ready, a transfer's timer is due or the frame-loop thread
        // wakes it with new work or a stop.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [e, t] : live) {
        curl_multi_remove_handle(multi, e);
        curl_easy_cleanup(e);
    }
    live.clear();
    std::lock_guard lock(shared->mutex);
    curl_multi_cleanup(multi);
    shared->multi = nullptr;
    shared->workerDone = true;
    shared->ended.notify_all();
}

class CurlTransport final : public Transport {
  public:
    explicit CurlTransport(double timeoutSeconds) : shared_(std::make_shared<Shared>()) {
        initCurlOnce();
        shared_->multi = curl_multi_init();
        long ms = static_cast<long>(timeoutSeconds * 1000);
        worker_ = std::thread(runWorker, shared_, ms);
    }
    ~CurlTransport() override { stop(); }

    void start(uint64_t id, Request request) override {
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->request = std::move(request);
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopping) return;
        shared_->incoming.push_back(std::move(t));
        if (shared_->multi) curl_multi_wakeup(shared_->multi);
    }

    std::vector<std::pair<uint64_t, Reply>> takeFinished() override {
        std::lock_guard lock(shared_->mutex);
        std::vector<std::pair<uint64_t, Reply>> out;
        out.swap(shared_->finished);
        return out;
    }

    void stop() override {
        if (!worker_.joinable()) return;
        std::unique_lock lock(shared_->mutex);
        shared_->stopping = true;
        if (shared_->multi) curl_multi_wakeup(shared_->multi);
        // A transfer stuck in a name look-up can hold the worker; the program does not wait
        // for it longer than this.
        bool ended = shared_->ended.wait_for(lock, std::chrono::milliseconds(900),
                                             [&] { return shared_->workerDone; });
        lock.unlock();
        if (ended) {
            worker_.join();
        } else {
            log::warn("HTTP: a transfer did not stop in time; it is left behind");
            worker_.detach();
        }
    }

  private:
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<Transport> makeCurlTransport(double timeoutSeconds) {
    return std::make_unique<CurlTransport>(timeoutSeconds);
}

}  // namespace engine::net
