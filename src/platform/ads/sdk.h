// The stand-in ad SDK: banner views, interstitials, rewarded videos and ad requests, all served
// by our own house ad network (house_network.h).
//
// Rules every user can rely on:
// - Events are raised on the main thread from the frame loop, never inside the call that caused
//   them: a load's result, an advert opening or closing arrive in a later frame.
// - Handlers run in the order they were added. Adding the same handler twice runs it twice.
//   Handlers are kept for as long as the advert lives; a handler that points into an object
//   with a shorter life must check that the object still exists (Component::guarded).
// - The network keeps an advert alive while it loads, waits to be shown or is on screen, even
//   when the caller has dropped its pointer. destroy() ends it at once: off the screen, no more
//   events, no more loads.
// - Interstitials and rewarded videos are shown once per load. Only one full-screen advert is on
//   screen at a time; a second one asked for meanwhile follows when the first closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::ads {

enum class AdFormat { Banner, Interstitial, RewardedVideo };

/// Where an advert is in its life.
enum class AdStatus {
    Idle,       ///< made, never loaded
    Loading,    ///< a load is under way
    Loaded,     ///< ready to be shown
    Failed,     ///< the last load found no advert or failed; see failure()
    Queued,     ///< asked to show while another full-screen advert is on screen
    Showing,    ///< on screen (full-screen formats)
    Used,       ///< shown and closed; load again to show again
    Destroyed,  ///< destroy() was called
};

/// Size of a banner in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    /// The standard banner, 320 × 50.
    static constexpr AdSize banner() { return {320, 50}; }
    constexpr bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

/// What a load asks for. A request that registers a test device is served test adverts
/// (marked "Test ad" on screen).
class AdRequest {
  public:
    class Builder {
      public:
        Builder& addTestDevice(std::string deviceId) {
            testDevices_.push_back(std::move(deviceId));
            return *this;
        }
        AdRequest build() const {
            AdRequest r;
            r.testDevices_ = testDevices_;
            return r;
        }

      private:
        std::vector<std::string> testDevices_;
    };

    const std::vector<std::string>& testDevices() const { return testDevices_; }
    /// True when at least one non-empty test device is registered.
    bool isTestRequest() const;

  private:
    std::vector<std::string> testDevices_;
};

struct AdEventArgs {};
struct AdFailedToLoadEventArgs {
    std::string message;  ///< "No fill", "Network error", "Invalid ad unit id"
};
struct Reward {
    std::string type;
    double amount = 0;
};

class Ad;

/// One event of an advert: a list of handlers.
template <class Args>
class AdEvent {
  public:
    using Handler = std::function<void(const Ad& sender, const Args& args)>;

    /// Returns an id for remove().
    int add(Handler handler) {
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }
    void remove(int id) {
        std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }
    size_t size() const { return handlers_.size(); }
    /// Runs every handler on a copy of the list, so a handler may add or remove handlers.
    /// Raised by the network only.
    void raise(const Ad& sender, const Args& args) const {
        auto copy = handlers_;
        for (auto& [id, h] : copy)
            if (h) h(sender, args);
    }

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

namespace detail {
struct AdAccess;
}

/// What the three formats share. Made only through the formats' create() (or instance()).
class Ad : public std::enable_shared_from_this<Ad> {
  public:
    virtual ~Ad();
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    AdFormat format() const { return format_; }
    const std::string& adUnitId() const { return adUnitId_; }
    AdStatus status() const { return status_; }
    /// Finished loading and not shown since.
    bool isLoaded() const { return status_ == AdStatus::Loaded; }
    /// The message of the last failed load; empty otherwise.
    const std::string& failure() const { return failure_; }
    /// Whether the last load was a test request.
    bool isTestAd() const { return testAd_; }
    /// Off the screen, no more events; further loads and shows are refused.
    void destroy();

    AdEvent<AdEventArgs> onAdLoaded;
    AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
    AdEvent<AdEventArgs> onAdOpening;
    AdEvent<AdEventArgs> onAdClosed;
    /// The player followed the advert out of the game (its page was opened).
    AdEvent<AdEventArgs> onAdLeavingApplication;

  protected:
    Ad(AdFormat format, std::string adUnitId);
    void load(const AdRequest& request);
    void showFullScreen();

  private:
    friend struct detail::AdAccess;
    AdFormat format_;
    std::string adUnitId_;
    AdStatus status_ = AdStatus::Idle;
    std::string failure_;
    bool testAd_ = false;
    uint64_t loadSerial_ = 0;  // the load whose result counts; older results are dropped
};

/// A strip at the top or bottom of the screen. It appears once it is both loaded and shown,
/// so show() may come before the load ends.
class BannerView final : public Ad {
  public:
    static std::shared_ptr<BannerView> create(std::string adUnitId, AdSize size,
                                              AdPosition position);
    void loadAd(const AdRequest& request) { load(request); }
    void show();
    void hide();
    /// Asked to be shown (drawn once loaded).
    bool isVisible() const { return visible_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

  private:
    friend struct detail::AdAccess;
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    AdSize size_;
    AdPosition position_;
    bool visible_ = false;
};

/// A full-screen advert that can be closed after a short countdown.
class InterstitialAd final : public Ad {
  public:
    static std::shared_ptr<InterstitialAd> create(std::string adUnitId);
    void loadAd(const AdRequest& request) { load(request); }
    /// Shows it if loaded; otherwise logs and does nothing.
    void show() { showFullScreen(); }

  private:
    explicit InterstitialAd(std::string adUnitId);
};

/// A full-screen video that pays out when watched to the end: "rewarded", then "closed". Closed
/// early, it raises only "closed".
class RewardedVideoAd final : public Ad {
  public:
    /// The SDK's single rewarded-video object, made on first use; it lives for the process.
    static std::shared_ptr<RewardedVideoAd> instance();
    /// A rewarded video of one's own beside the single object (a phone SDK has only the single
    /// one; ours can make more, so that two users never share handlers).
    static std::shared_ptr<RewardedVideoAd> create();
    /// The ad unit comes with each load.
    void loadAd(const AdRequest& request, std::string adUnitId);
    /// Shows it if loaded; otherwise logs and does nothing.
    void show() { showFullScreen(); }

    AdEvent<Reward> onAdRewarded;

  private:
    RewardedVideoAd();
};

}  // namespace engine::ads
