// The house network's load state machine: loads that end after their delay, retries, the
// adverts' events raised from the frame loop, a full-screen advert from its queue to its close,
// and the rest of HouseAdNetwork's face. The widgets live in house_overlay.cpp.
#include "platform/ads/house_network.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/house_internal.h"
#include "platform/ads/mediation.h"
#include "platform/ads/network_internal.h"
#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"

namespace engine::ads {

using detail::AdAccess;
using detail::formatName;

namespace house {

// Built on first use, so calls made during static initialisation find it ready. A reset assigns
// over the same object, so references to it stay valid.
State& st() {
    static State s;
    return s;
}

double now() {
    return Time::realTime();
}

// Only appends: handlers run from tick, so code that loads or shows an advert gets its call back
// before its handlers run. The event shares ownership, which keeps the advert alive until then.
void post(const std::shared_ptr<Ad>& ad, std::function<void(Ad&)> fire) {
    st().events.push_back({ad, std::move(fire)});
}

void postSimple(const std::shared_ptr<Ad>& ad, AdEvent<AdEventArgs> Ad::*event) {
    post(ad, [event](Ad& a) { (a.*event).raise(a, {}); });
}

namespace {

void tick();
void worldEnded();

/// The network's presence in the frame loop.
class HouseAdDriver final : public Component {
  protected:
    void onUpdate() override {
        // Only the driver of the current root acts. One whose root the state no longer names must
        // neither tick nor, in onDestroy, wipe what a newer root has built up.
        if (st().ui.root == objectId()) tick();
    }
    void onDestroy() override {
        if (st().ui.root == objectId()) worldEnded();
    }
};

// Callers check the format first, which makes the cast valid, and set the overlay's rewarded flag,
// which keeps a video from paying twice.
void postReward(const std::shared_ptr<Ad>& ad) {
    detail::trace("rewarded video rewarded");
    post(ad, [](Ad& a) {
        static_cast<RewardedVideoAd&>(a).onAdRewarded.raise(a, Reward{"reward", 1});
    });
}

bool drawFill() {
    float rate = st().config.fillRate;
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    return Random::value() < rate;
}

}  // namespace

// Loads, full-screen showings and retries call this because nothing advances without the driver's
// tick. It returns at once while the root lives and builds everything anew after the root has
// gone.
void ensureDriver() {
    State& s = st();
    if (isAlive(s.ui.root)) return;
    GameObject& root = SceneManager::persistentScene().createObject("HouseAds");
    root.setLayer(kAdLayer);
    s.ui = Ui{};
    s.ui.root = root.id();
    buildWidgets(root, s.ui);
    root.addComponent<HouseAdDriver>();
}

float elapsed(const Overlay& ov) {
    return static_cast<float>(now() - ov.shownAt);
}

// The small slack keeps float noise from adding a second: 3.00005 gives 3, while 2.4 gives 3 and 0
// gives 0.
int wholeSeconds(float left) {
    return static_cast<int>(std::ceil(left - 1e-4f));
}

void openNext() {
    State& s = st();
    while (!s.overlay && !s.showQueue.empty()) {
        std::shared_ptr<Ad> ad = s.showQueue.front();
        s.showQueue.pop_front();
        // An advert that stopped being queued while it waited is skipped, and the loop tries the
        // next one.
        if (ad->status() != AdStatus::Queued) continue;
        AdAccess::setStatus(*ad, AdStatus::Showing);
        s.overlay = Overlay{ad, now(), false};
        fillOverlay(*ad);
        postSimple(ad, &Ad::onAdOpening);
        detail::trace(std::string(formatName(ad->format())) + " opened");
        log::info(std::string("House advert shown: ") + formatName(ad->format()));
    }
}

// A rewarded video may be closed at any moment, at the cost of its reward if it has not ended; an
// interstitial must first stay for interstitialSeconds.
bool overlayClosable() {
    State& s = st();
    if (!s.overlay) return false;
    if (s.overlay->ad->format() == AdFormat::RewardedVideo) return true;
    return elapsed(*s.overlay) + kEpsilon >= s.config.interstitialSeconds;
}

void closeCurrent() {
    State& s = st();
    if (!s.overlay) return;
    // Taken out and cleared first: the local copy keeps the advert alive, and openNext at the end
    // needs the screen to be free.
    Overlay ov = std::move(*s.overlay);
    s.overlay.reset();
    bool rewardedFormat = ov.ad->format() == AdFormat::RewardedVideo;
    // Closed in the frame its video ended, before the countdown noticed: it was watched.
    if (rewardedFormat && !ov.rewarded && elapsed(ov) + kEpsilon >= s.config.rewardedSeconds) {
        ov.rewarded = true;
        postReward(ov.ad);
    }
    // A used advert must be loaded again before it can be shown, as showFullScreen accepts only
    // loaded ones.
    AdAccess::setStatus(*ov.ad, AdStatus::Used);
    hideOverlayUi();
    // Posted after any reward, so onAdRewarded is raised before onAdClosed.
    postSimple(ov.ad, &Ad::onAdClosed);
    std::string how = !rewardedFormat ? ""
                      : ov.rewarded   ? ", watched to the end"
                                      : ", closed early";
    detail::trace(std::string(formatName(ov.ad->format())) + " closed" + how);
    log::info(std::string("House advert closed: ") + formatName(ov.ad->format()) + how);
    openNext();
}

namespace {

void advanceOverlay() {
    State& s = st();
    if (!s.overlay) return;
    // This refers into the state. closeCurrent clears the overlay and may put the next advert
    // there, so nothing below may use it after that call.
    Overlay& ov = *s.overlay;
    float e = elapsed(ov);
    if (ov.ad->format() != AdFormat::RewardedVideo) {
        refreshOverlay();
        if (s.config.autoClose && e + kEpsilon >= s.config.interstitialSeconds) closeCurrent();
        return;
    }
    RewardedMode mode = s.rewardedMode;
    // With autoClose, videos run to their end and close by themselves unless a script has chosen a
    // mode.
    if (mode == RewardedMode::Default && s.config.autoClose) mode = RewardedMode::Watch;
    // Closes after one second or half the video, whichever comes first: 1 s for a 30 s video, 0.75
    // s for one of 1.5 s. If one long frame jumps past the whole video, closeCurrent still pays
    // it.
    if (mode == RewardedMode::Close &&
        e + kEpsilon >= std::min(1.0f, s.config.rewardedSeconds * 0.5f)) {
        closeCurrent();
        return;
    }
    if (!ov.rewarded && e + kEpsilon >= s.config.rewardedSeconds) {
        ov.rewarded = true;
        postReward(ov.ad);
    }
    refreshOverlay();
    if (mode == RewardedMode::Watch && ov.rewarded) closeCurrent();
}

void finishLoad(const PendingLoad& l) {
    State& s = st();
    Ad& ad = *l.ad;
    // Replaced by a later load, or destroyed.
    if (ad.status() != AdStatus::Loading || AdAccess::loadSerial(ad) != l.serial) return;
    std::string failure;
    if (l.invalid) {
        failure = "Invalid ad unit id";
    } else {
        // The mode is read when the load ends, so a switch made while it waits still counts. Fill
        // overrides a failed draw, but not an empty ad unit id.
        switch (s.loadMode) {
            case LoadMode::Fill:
                break;
            case LoadMode::NoFill:
                failure = "No fill";
                break;
            case LoadMode::Fail:
                failure = "Network error";
                break;
            case LoadMode::Normal:
                if (!l.filled) failure = "No fill";
                break;
        }
    }
    const char* name = formatName(ad.format());
    if (failure.empty()) {
        AdAccess::setStatus(ad, AdStatus::Loaded);
        detail::trace(std::string(name) + " loaded");
        postSimple(l.ad, &Ad::onAdLoaded);
        if (ad.format() == AdFormat::Banner) refreshBanner();
    } else {
        AdAccess::setStatus(ad, AdStatus::Failed);
        AdAccess::setFailure(ad, failure);
        detail::trace(std::string(name) + " failed: " + failure);
        // The reason is copied into the event, because a new load clears the advert's own text and
        // may start before this is raised.
        post(l.ad, [failure](Ad& a) { a.onAdFailedToLoad.raise(a, {failure}); });
    }
}

// One frame's work, in an order that matters: loads end, retries run, the next advert opens, the
// one on screen advances, and events go out last. A load that ends here is therefore reported in
// the same frame.
void tick() {
    State& s = st();
    double t = now();

    std::vector<PendingLoad> due;
    for (auto it = s.loads.begin(); it != s.loads.end();) {
        // Outside Normal mode each waiting load ends at once, whatever its delay; one without an
        // ad unit id never waits.
        if (s.loadMode != LoadMode::Normal || it->invalid || it->readyAt <= t + kEpsilon) {
            due.push_back(std::move(*it));
            it = s.loads.erase(it);
        } else {
            ++it;
        }
    }
    for (const PendingLoad& l : due) finishLoad(l);

    // Moved out before they run, since a retry may load an advert or ask for another retry, and
    // both would grow lists still being walked.
    std::vector<Retry> retries;
    for (auto it = s.retries.begin(); it != s.retries.end();) {
        if (s.retriesNow || it->at <= t + kEpsilon) {
            retries.push_back(std::move(*it));
            it = s.retries.erase(it);
        } else {
            ++it;
        }
    }
    // Cleared before the calls, so a retry that sets a load mode can ask for another immediate
    // round on the next frame.
    s.retriesNow = false;
    for (Retry& r : retries)
        if (r.fn) r.fn();

    openNext();
    advanceOverlay();

    // Events raised by these handlers wait for the next frame.
    std::vector<Event> batch;
    batch.swap(s.events);
    // Checked for each event, since an earlier handler in the batch may have destroyed the advert.
    for (Event& e : batch)
        if (e.ad->status() != AdStatus::Destroyed) e.fire(*e.ad);
}

// Runs when the root object is destroyed. It leaves no advert stuck in a passing state: loading
// ones become idle, queued ones are loaded again and can be shown later, and the one on screen is
// used up. Waiting events are dropped, so no close is reported. Configuration, modes, creatives
// and the registry stay.
void worldEnded() {
    State& s = st();
    for (PendingLoad& l : s.loads)
        if (l.ad->status() == AdStatus::Loading) AdAccess::setStatus(*l.ad, AdStatus::Idle);
    s.loads.clear();
    s.retries.clear();
    s.retriesNow = false;
    s.events.clear();
    for (auto& a : s.showQueue)
        if (a->status() == AdStatus::Queued) AdAccess::setStatus(*a, AdStatus::Loaded);
    s.showQueue.clear();
    if (s.overlay) AdAccess::setStatus(*s.overlay->ad, AdStatus::Used);
    s.overlay.reset();
    for (auto& b : s.banners) AdAccess::setVisible(*b, false);
    s.banners.clear();
    s.stripBanner.reset();
    s.ui = Ui{};
}

}  // namespace

}  // namespace house

using namespace house;

namespace {

float clampedSetting(const char* key, float fallback, float lo, float hi) {
    if (!Settings::has(key)) return fallback;
    float v = Settings::getFloat(key);
    // Clamping would let a NaN through, so it is caught first. A finite value out of range is
    // clamped: a fill rate of 3 becomes 1.
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

}  // namespace

// ---- the ad classes' side ----

namespace detail {

const char* formatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::RewardedVideo:
            return "rewarded video";
    }
    return "advert";
}

void registerAd(const std::shared_ptr<Ad>& ad) {
    auto& r = st().registry;
    // Sweeping at each registration keeps the registry from growing with every advert ever
    // created.
    std::erase_if(r, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    r.push_back(ad);
    std::string line = std::string(formatName(ad->format())) + " created";
    if (!ad->adUnitId().empty()) line += " " + ad->adUnitId();
    trace(std::move(line));
}

// Hands out the slot itself, so the caller can fill it.
std::shared_ptr<RewardedVideoAd>& rewardedSingleton() {
    return st().rewardedSingleton;
}

void load(Ad& ad, const AdRequest& request) {
    State& s = st();
    const std::string name = formatName(ad.format());
    if (ad.status() == AdStatus::Destroyed) {
        log::warn("House ads: a destroyed " + name + " cannot load");
        return;
    }
    if (ad.status() == AdStatus::Queued || ad.status() == AdStatus::Showing) {
        log::warn("House ads: the " + name + " is on screen and cannot load now");
        return;
    }
    // The new serial makes finishLoad ignore any earlier load of this advert that is still
    // waiting.
    uint64_t serial = s.nextSerial++;
    AdAccess::setLoadSerial(ad, serial);
    AdAccess::setStatus(ad, AdStatus::Loading);
    AdAccess::setFailure(ad, "");
    AdAccess::setTestAd(ad, request.isTestRequest());
    double wait = s.loadMode == LoadMode::Normal ? s.config.loadSeconds : 0.0;
    // The fill is drawn now, but it counts only if the mode is Normal when the load ends.
    s.loads.push_back(
        {ad.shared_from_this(), serial, now() + wait, drawFill(), ad.adUnitId().empty()});
    std::string line = name + " load";
    if (ad.format() == AdFormat::RewardedVideo) line += " " + ad.adUnitId();
    for (const std::string& d : request.testDevices()) line += " test device " + d;
    trace(std::move(line));
    ensureDriver();
    // A banner that was loaded is loading again, so the strip has to choose anew.
    if (ad.format() == AdFormat::Banner) refreshBanner();
}

void showFullScreen(Ad& ad) {
    State& s = st();
    const std::string name = formatName(ad.format());
    if (ad.status() != AdStatus::Loaded) {
        log::warn("House ads: the " + name + " is not loaded; nothing is shown");
        trace(name + " show refused");
        return;
    }
    // Once queued it no longer counts as loaded, so a second show before it closes is refused.
    AdAccess::setStatus(ad, AdStatus::Queued);
    s.showQueue.push_back(ad.shared_from_this());
    trace(name + " show");
    ensureDriver();
    openNext();
}

void showBanner(BannerView& banner) {
    State& s = st();
    if (banner.status() == AdStatus::Destroyed) return;
    // Visible records the wish only; a banner may ask before it has loaded, and finishLoad
    // refreshes the strip when it has.
    AdAccess::setVisible(banner, true);
    auto self = std::static_pointer_cast<BannerView>(banner.shared_from_this());
    // Removed and put at the back, so the latest request wins and no banner is listed twice.
    std::erase(s.banners, self);
    s.banners.push_back(self);
    trace("banner show");
    refreshBanner();
}

void hideBanner(BannerView& banner) {
    State& s = st();
    if (banner.status() == AdStatus::Destroyed) return;
    AdAccess::setVisible(banner, false);
    std::erase_if(s.banners, [&](const auto& b) { return b.get() == &banner; });
    trace("banner hide");
    refreshBanner();
}

void destroy(Ad& ad) {
    State& s = st();
    if (ad.status() == AdStatus::Destroyed) return;
    std::shared_ptr<Ad> keep = ad.shared_from_this();  // the lists below may hold the last owners
    bool onScreen = s.overlay && s.overlay->ad.get() == &ad;
    // Events already posted stay in their queue; tick skips them because of this status.
    AdAccess::setStatus(ad, AdStatus::Destroyed);
    trace(std::string(formatName(ad.format())) + " destroy");
    std::erase_if(s.loads, [&](const PendingLoad& l) { return l.ad.get() == &ad; });
    std::erase_if(s.showQueue, [&](const auto& a) { return a.get() == &ad; });
    if (ad.format() == AdFormat::Banner) {
        AdAccess::setVisible(static_cast<BannerView&>(ad), false);
        std::erase_if(s.banners, [&](const auto& b) { return b.get() == &ad; });
        refreshBanner();
    }
    // An advert destroyed on screen goes without a close event or a reward, and the next queued
    // one takes its place.
    if (onScreen) {
        s.overlay.reset();
        hideOverlayUi();
        openNext();
    }
}

}  // namespace detail

// ---- the network's own face ----

HouseAdConfig HouseAdConfig::fromSettings(bool autoClose) {
    // The struct's own defaults serve as fallbacks. A video and a retry last at least 1 s; the
    // load delay and the interstitial may be 0.
    HouseAdConfig c;
    c.fillRate = clampedSetting("ad_fill_rate", c.fillRate, 0, 1);
    c.loadSeconds = clampedSetting("ad_load_seconds", c.loadSeconds, 0, 60);
    c.interstitialSeconds = clampedSetting("ad_interstitial_seconds", c.interstitialSeconds, 0, 30);
    c.rewardedSeconds = clampedSetting("ad_rewarded_seconds", c.rewardedSeconds, 1, 120);
    c.retrySeconds = clampedSetting("ad_retry_seconds", c.retrySeconds, 1, 600);
    c.autoClose = autoClose;
    return c;
}

void HouseAdNetwork::configure(const HouseAdConfig& config) {
    // Durations are read live, so a change also affects the advert on screen; loads already
    // waiting keep their end time and their draw.
    st().config = config;
}
const HouseAdConfig& HouseAdNetwork::config() {
    return st().config;
}

void HouseAdNetwork::setCreatives(HouseCreatives creatives) {
    State& s = st();
    s.creatives = std::move(creatives);
    s.nextCreative = 0;
    s.nextBannerText = 0;
}

void HouseAdNetwork::setLoadMode(LoadMode mode) {
    State& s = st();
    s.loadMode = mode;
    // Waiting retries run on the next tick, so a script sees the new mode's effect without sitting
    // out the retry delay.
    if (mode != LoadMode::Normal) s.retriesNow = true;
}

LoadMode HouseAdNetwork::loadMode() {
    return st().loadMode;
}
void HouseAdNetwork::setRewardedMode(RewardedMode mode) {
    st().rewardedMode = mode;
}
RewardedMode HouseAdNetwork::rewardedMode() {
    return st().rewardedMode;
}

// A negative delay counts as 0. Even then the function runs from a later tick, not inside this
// call.
void HouseAdNetwork::retryAfter(float seconds, std::function<void()> fn) {
    st().retries.push_back({now() + std::max(seconds, 0.0f), std::move(fn)});
    ensureDriver();
}

std::shared_ptr<const Ad> HouseAdNetwork::overlayAd() {
    State& s = st();
    return s.overlay ? s.overlay->ad : nullptr;
}

float HouseAdNetwork::overlaySecondsLeft() {
    State& s = st();
    if (!s.overlay) return 0;
    float total = s.overlay->ad->format() == AdFormat::RewardedVideo ? s.config.rewardedSeconds
                                                                     : s.config.interstitialSeconds;
    return std::max(0.0f, total - elapsed(*s.overlay));
}

bool HouseAdNetwork::closeOverlay() {
    if (!overlayClosable()) return false;
    closeCurrent();
    return true;
}

bool HouseAdNetwork::bannerShown() {
    GameObject* strip = st().ui.banner.get();
    return strip && strip->activeSelf() && st().stripBanner;
}

void HouseAdNetwork::resetForTest() {
    State& s = st();
    // Destroyed before the state is replaced, because the root's id is lost with it. Configuration
    // and creatives return to their defaults too.
    if (GameObject* root = objectById(s.ui.root)) root->destroy();
    s = State{};
}

void installHouseAds(bool headless, HouseCreatives creatives) {
    // A headless run has nobody to press the close button, so its adverts close themselves.
    HouseAdNetwork::configure(HouseAdConfig::fromSettings(headless));
    HouseAdNetwork::setCreatives(std::move(creatives));
    MediationService::install(std::make_unique<HouseAdMediation>());
}

namespace {
// The constant exists for its initialiser, which registers the reset at program start.
const bool kReset =
    ProgramReset::add("HouseAdNetwork", {}, &HouseAdNetwork::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine::ads
