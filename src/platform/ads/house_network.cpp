#include "platform/ads/house_network.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <ostream>

#include "platform/ads/mediation.h"
#include "platform/ads/network_internal.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"

namespace engine::ads {

using detail::AdAccess;
using detail::formatName;

namespace {

constexpr double kEpsilon = 1e-9;
constexpr size_t kTraceLength = 256;

/// A house advert: the game's own pictures (drawn by the UI from shapes) and words about it.
struct Creative {
    const char* title;
    const char* text;
    const char* picture;
    uint32_t color;
};

constexpr Creative kCreatives[] = {
    {"VARNOK", "New tracks in the sky: race them today", "car", 0xf77f00},
    {"Try the police car", "Lights, siren and the fastest engine in the garage", "car", 0x2d6cdf},
    {"Beat the clock", "Timed missions: three stars are waiting on every level", "star", 0xfcbf49},
    {"Free drive", "No clock, no checkpoints: just you and the sky tracks", "gamepad", 0x7bd389},
};
constexpr const char* kBannerTexts[] = {
    "Varnok: new tracks in the sky",
    "Try the police car",
    "Three stars on every level?",
};

struct PendingLoad {
    std::shared_ptr<Ad> ad;
    uint64_t serial;
    double readyAt;  // real seconds
    bool filled;     // the fill rate's draw, made when the load started
    bool invalid;    // no ad unit id
};

struct Retry {
    double at;
    std::function<void()> fn;
};

struct Event {
    std::shared_ptr<Ad> ad;
    std::function<void(Ad&)> fire;
};

struct Overlay {
    std::shared_ptr<Ad> ad;
    double shownAt = 0;  // real seconds
    bool rewarded = false;
};

/// The network's widgets, under the "HouseAds" object of the persistent scene.
struct Ui {
    ObjectId root = 0;
    Ref<GameObject> banner;
    Ref<ui::Button> bannerButton;
    Ref<ui::Label> bannerBadge;
    Ref<GameObject> overlay;
    Ref<ui::Image> panel, picture;
    Ref<ui::Label> badge, title, text, countdown;
    Ref<ui::Button> close;
};

struct State {
    HouseAdConfig config;
    LoadMode loadMode = LoadMode::Normal;
    RewardedMode rewardedMode = RewardedMode::Default;
    std::vector<std::weak_ptr<Ad>> registry;
    std::vector<PendingLoad> loads;
    std::vector<Retry> retries;
    bool retriesNow = false;
    std::vector<Event> events;
    std::deque<std::shared_ptr<Ad>> showQueue;
    std::optional<Overlay> overlay;
    std::vector<std::shared_ptr<BannerView>> banners;  // asked to be shown, latest last
    std::shared_ptr<BannerView> stripBanner;           // the one the strip shows
    std::deque<std::string> trace;
    std::shared_ptr<RewardedVideoAd> rewardedSingleton;
    uint64_t nextSerial = 1;
    unsigned nextCreative = 0;
    unsigned nextBannerText = 0;
    Ui ui;
};

State& st() {
    static State s;
    return s;
}

double now() {
    return Time::realTime();
}

void post(const std::shared_ptr<Ad>& ad, std::function<void(Ad&)> fire) {
    st().events.push_back({ad, std::move(fire)});
}

void postSimple(const std::shared_ptr<Ad>& ad, AdEvent<AdEventArgs> Ad::*event) {
    post(ad, [event](Ad& a) { (a.*event).raise(a, {}); });
}

void tick();
void worldEnded();

/// The network's presence in the frame loop.
class HouseAdDriver final : public Component {
  protected:
    void onUpdate() override {
        if (st().ui.root == objectId()) tick();
    }
    void onDestroy() override {
        if (st().ui.root == objectId()) worldEnded();
    }
};

void openStorePage() {
    if (Settings::has("store_page_url"))
        Application::openURL(Settings::getString("store_page_url"));
}

void closeCurrent();
bool overlayClosable();

void bannerClicked() {
    State& s = st();
    if (!s.stripBanner) return;
    std::shared_ptr<Ad> b = s.stripBanner;
    detail::trace("banner clicked");
    postSimple(b, &Ad::onAdOpening);
    postSimple(b, &Ad::onAdLeavingApplication);
    openStorePage();
    // The page opens outside the game; nothing tells when the player comes back.
    postSimple(b, &Ad::onAdClosed);
}

void learnMoreClicked() {
    State& s = st();
    if (!s.overlay) return;
    detail::trace(std::string(formatName(s.overlay->ad->format())) + " clicked");
    postSimple(s.overlay->ad, &Ad::onAdLeavingApplication);
    openStorePage();
}

GameObject& child(GameObject& parent, const std::string& name) {
    GameObject& o = SceneManager::persistentScene().createObject(name, &parent);
    o.setLayer(kAdLayer);
    return o;
}

template <class W>
W& widget(GameObject& parent, const std::string& name, ui::Layout layout) {
    GameObject& o = child(parent, name);
    W& w = o.addComponent<W>();
    w.layout = layout;
    return w;
}

void buildBanner(GameObject& root, Ui& ui) {
    using ui::Layout;
    GameObject& strip = child(root, "AdBanner");
    strip.setActive(false);
    auto& button = strip.addComponent<ui::Button>();
    button.color = Color::hex(0x1b263b);
    button.textColor = Color::hex(0xf1faee);
    button.fontSize = 26;
    button.addListener([] { bannerClicked(); });
    auto& badge =
        widget<ui::Label>(strip, "AdBannerBadge", Layout::at({0, 0.5f}, {90, 30}, {50, 0}));
    badge.fontSize = 18;
    badge.color = Color::hex(0xfcbf49);
    badge.align = ui::Align::Left;
    ui.banner = &strip;
    ui.bannerButton = &button;
    ui.bannerBadge = &badge;
}

void buildOverlay(GameObject& root, Ui& ui) {
    using ui::Layout;
    GameObject& overlay = child(root, "AdOverlay");
    overlay.setActive(false);
    auto& back = overlay.addComponent<ui::Image>();
    back.layout = Layout::fill();
    back.color = Color::hex(0x0d1b2a, 0.97f);
    back.blocksInput = true;

    auto& panel = widget<ui::Image>(overlay, "AdPanel", Layout::at({0.5f, 0.5f}, {960, 540}));
    panel.color = Color::hex(0x1b263b);
    panel.cornerRadius = 18;
    panel.blocksInput = true;
    GameObject& p = panel.gameObject();
    auto& picture = widget<ui::Image>(p, "AdPicture", Layout::at({0.5f, 0.3f}, {200, 200}));
    auto& title = widget<ui::Label>(p, "AdTitle", Layout::at({0.5f, 0.6f}, {900, 80}));
    title.fontSize = 56;
    title.bold = true;
    auto& text = widget<ui::Label>(p, "AdText", Layout::at({0.5f, 0.74f}, {900, 50}));
    text.fontSize = 30;
    text.color = Color::hex(0xa8b2c1);
    auto& more = widget<ui::Button>(p, "AdLearnMore", Layout::at({0.5f, 0.9f}, {280, 64}));
    more.caption = "Learn more";
    more.color = Color::hex(0xf77f00);
    more.addListener([] { learnMoreClicked(); });

    auto& badge = widget<ui::Label>(overlay, "AdBadge", Layout::at({0, 0}, {200, 44}, {120, 40}));
    badge.fontSize = 26;
    badge.color = Color::hex(0xfcbf49);
    badge.align = ui::Align::Left;
    auto& countdown =
        widget<ui::Label>(overlay, "AdCountdown", Layout::at({1, 0}, {320, 44}, {-320, 40}));
    countdown.fontSize = 26;
    countdown.align = ui::Align::Right;
    auto& close = widget<ui::Button>(overlay, "AdClose", Layout::at({1, 0}, {130, 56}, {-85, 40}));
    close.color = Color::hex(0x415a77);
    close.fontSize = 26;
    close.addListener([] {
        if (overlayClosable()) closeCurrent();
    });

    ui.overlay = &overlay;
    ui.panel = &panel;
    ui.picture = &picture;
    ui.title = &title;
    ui.text = &text;
    ui.badge = &badge;
    ui.countdown = &countdown;
    ui.close = &close;
}

void ensureDriver() {
    State& s = st();
    if (isAlive(s.ui.root)) return;
    GameObject& root = SceneManager::persistentScene().createObject("HouseAds");
    root.setLayer(kAdLayer);
    s.ui = Ui{};
    s.ui.root = root.id();
    buildBanner(root, s.ui);
    buildOverlay(root, s.ui);
    root.addComponent<HouseAdDriver>();
}

float elapsed(const Overlay& ov) {
    return static_cast<float>(now() - ov.shownAt);
}

int wholeSeconds(float left) {
    return static_cast<int>(std::ceil(left - 1e-4f));
}

/// The countdown and the close button of the advert on screen.
void refreshOverlay() {
    State& s = st();
    if (!s.overlay) return;
    ui::Label* countdown = s.ui.countdown.get();
    ui::Button* close = s.ui.close.get();
    if (!countdown || !close) return;
    float e = elapsed(*s.overlay);
    if (s.overlay->ad->format() == AdFormat::RewardedVideo) {
        float left = s.config.rewardedSeconds - e;
        bool done = s.overlay->rewarded || left <= 0;
        countdown->text =
            done ? "Reward earned" : "Reward in " + std::to_string(wholeSeconds(left)) + " s";
        close->caption = done ? "Close" : "Skip";
        close->interactable = true;
    } else {
        float left = s.config.interstitialSeconds - e;
        countdown->text = left > 0 ? "Close in " + std::to_string(wholeSeconds(left)) : "";
        close->caption = "Close";
        close->interactable = left <= 0;
    }
}

void fillOverlay(const Ad& ad) {
    ensureDriver();
    State& s = st();
    const Creative& c = kCreatives[s.nextCreative++ % std::size(kCreatives)];
    Color tint = Color::hex(c.color);
    if (auto* t = s.ui.title.get()) {
        t->text = c.title;
        t->color = tint;
    }
    if (auto* t = s.ui.text.get()) t->text = c.text;
    if (auto* p = s.ui.picture.get()) p->picture = {c.picture, tint};
    if (auto* b = s.ui.badge.get()) {
        std::string kind = ad.format() == AdFormat::RewardedVideo ? "Rewarded ad" : "Ad";
        b->text = ad.isTestAd() ? "Test ad" : kind;
    }
    refreshOverlay();
    if (auto* o = s.ui.overlay.get()) o->setActive(true);
}

void openNext() {
    State& s = st();
    while (!s.overlay && !s.showQueue.empty()) {
        std::shared_ptr<Ad> ad = s.showQueue.front();
        s.showQueue.pop_front();
        if (ad->status() != AdStatus::Queued) continue;
        AdAccess::setStatus(*ad, AdStatus::Showing);
        s.overlay = Overlay{ad, now(), false};
        fillOverlay(*ad);
        postSimple(ad, &Ad::onAdOpening);
        detail::trace(std::string(formatName(ad->format())) + " opened");
        log::info(std::string("House advert shown: ") + formatName(ad->format()));
    }
}

void postReward(const std::shared_ptr<Ad>& ad) {
    detail::trace("rewarded video rewarded");
    post(ad, [](Ad& a) {
        static_cast<RewardedVideoAd&>(a).onAdRewarded.raise(a, Reward{"reward", 1});
    });
}

bool overlayClosable() {
    State& s = st();
    if (!s.overlay) return false;
    if (s.overlay->ad->format() == AdFormat::RewardedVideo) return true;
    return elapsed(*s.overlay) + kEpsilon >= s.config.interstitialSeconds;
}

void hideOverlayUi() {
    if (auto* o = st().ui.overlay.get()) o->setActive(false);
}

void closeCurrent() {
    State& s = st();
    if (!s.overlay) return;
    Overlay ov = std::move(*s.overlay);
    s.overlay.reset();
    bool rewardedFormat = ov.ad->format() == AdFormat::RewardedVideo;
    // Closed in the frame its video ended, before the countdown noticed: it was watched.
    if (rewardedFormat && !ov.rewarded && elapsed(ov) + kEpsilon >= s.config.rewardedSeconds) {
        ov.rewarded = true;
        postReward(ov.ad);
    }
    AdAccess::setStatus(*ov.ad, AdStatus::Used);
    hideOverlayUi();
    postSimple(ov.ad, &Ad::onAdClosed);
    std::string how = !rewardedFormat ? ""
                      : ov.rewarded   ? ", watched to the end"
                                      : ", closed early";
    detail::trace(std::string(formatName(ov.ad->format())) + " closed" + how);
    log::info(std::string("House advert closed: ") + formatName(ov.ad->format()) + how);
    openNext();
}

void advanceOverlay() {
    State& s = st();
    if (!s.overlay) return;
    Overlay& ov = *s.overlay;
    float e = elapsed(ov);
    if (ov.ad->format() != AdFormat::RewardedVideo) {
        refreshOverlay();
        if (s.config.autoClose && e + kEpsilon >= s.config.interstitialSeconds) closeCurrent();
        return;
    }
    RewardedMode mode = s.rewardedMode;
    if (mode == RewardedMode::Default && s.config.autoClose) mode = RewardedMode::Watch;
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

void refreshBanner() {
    State& s = st();
    std::shared_ptr<BannerView> shown;
    for (auto it = s.banners.rbegin(); it != s.banners.rend(); ++it)
        if ((*it)->isLoaded() && (*it)->isVisible()) {
            shown = *it;
            break;
        }
    if (!shown) {
        if (GameObject* strip = s.ui.banner.get()) strip->setActive(false);
        s.stripBanner.reset();
        return;
    }
    ensureDriver();
    GameObject* strip = s.ui.banner.get();
    ui::Button* button = s.ui.bannerButton.get();
    if (!strip || !button) return;
    if (s.stripBanner != shown) {
        s.stripBanner = shown;
        // Density-independent pixels to UI units (720 tall): a phone screen is about 480 dp
        // tall, so 1.5 keeps the banner's share of the screen.
        Vec2 size{shown->size().width * 1.5f, shown->size().height * 1.5f};
        bool top = shown->position() == AdPosition::Top;
        button->layout =
            ui::Layout::at({0.5f, top ? 0.0f : 1.0f}, size, {0, top ? size.y / 2 : -size.y / 2});
        button->caption = kBannerTexts[s.nextBannerText++ % std::size(kBannerTexts)];
        if (auto* b = s.ui.bannerBadge.get()) b->text = shown->isTestAd() ? "Test ad" : "Ad";
    }
    strip->setActive(true);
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
        post(l.ad, [failure](Ad& a) { a.onAdFailedToLoad.raise(a, {failure}); });
    }
}

void tick() {
    State& s = st();
    double t = now();

    std::vector<PendingLoad> due;
    for (auto it = s.loads.begin(); it != s.loads.end();) {
        if (s.loadMode != LoadMode::Normal || it->invalid || it->readyAt <= t + kEpsilon) {
            due.push_back(std::move(*it));
            it = s.loads.erase(it);
        } else {
            ++it;
        }
    }
    for (const PendingLoad& l : due) finishLoad(l);

    std::vector<Retry> retries;
    for (auto it = s.retries.begin(); it != s.retries.end();) {
        if (s.retriesNow || it->at <= t + kEpsilon) {
            retries.push_back(std::move(*it));
            it = s.retries.erase(it);
        } else {
            ++it;
        }
    }
    s.retriesNow = false;
    for (Retry& r : retries)
        if (r.fn) r.fn();

    openNext();
    advanceOverlay();

    // Events raised by these handlers wait for the next frame.
    std::vector<Event> batch;
    batch.swap(s.events);
    for (Event& e : batch)
        if (e.ad->status() != AdStatus::Destroyed) e.fire(*e.ad);
}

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

bool drawFill() {
    float rate = st().config.fillRate;
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    return Random::value() < rate;
}

std::string fullScreenState(AdFormat format) {
    bool showing = false, ready = false, loading = false;
    std::string failed;
    for (auto& w : st().registry) {
        auto ad = w.lock();
        if (!ad || ad->format() != format) continue;
        switch (ad->status()) {
            case AdStatus::Queued:
            case AdStatus::Showing:
                showing = true;
                break;
            case AdStatus::Loaded:
                ready = true;
                break;
            case AdStatus::Loading:
                loading = true;
                break;
            case AdStatus::Failed:
                failed = ad->failure();
                break;
            default:
                break;
        }
    }
    if (showing) return "showing";
    if (ready) return "ready";
    if (loading) return "loading";
    if (!failed.empty()) return "failed (" + failed + ")";
    return "none";
}

std::string bannerState() {
    if (HouseAdNetwork::bannerShown()) return "shown";
    bool loading = false, hidden = false;
    std::string failed;
    for (auto& w : st().registry) {
        auto ad = w.lock();
        if (!ad || ad->format() != AdFormat::Banner) continue;
        if (ad->status() == AdStatus::Loading) loading = true;
        if (ad->status() == AdStatus::Loaded) hidden = true;
        if (ad->status() == AdStatus::Failed) failed = ad->failure();
    }
    if (loading) return "loading";
    if (hidden) return "hidden";
    if (!failed.empty()) return "failed (" + failed + ")";
    return "none";
}

float clampedSetting(const char* key, float fallback, float lo, float hi) {
    if (!Settings::has(key)) return fallback;
    float v = Settings::getFloat(key);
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

void trace(std::string line) {
    auto& t = st().trace;
    t.push_back(std::move(line));
    while (t.size() > kTraceLength) t.pop_front();
}

void registerAd(const std::shared_ptr<Ad>& ad) {
    auto& r = st().registry;
    std::erase_if(r, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    r.push_back(ad);
    std::string line = std::string(formatName(ad->format())) + " created";
    if (!ad->adUnitId().empty()) line += " " + ad->adUnitId();
    trace(std::move(line));
}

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
    uint64_t serial = s.nextSerial++;
    AdAccess::setLoadSerial(ad, serial);
    AdAccess::setStatus(ad, AdStatus::Loading);
    AdAccess::setFailure(ad, "");
    AdAccess::setTestAd(ad, request.isTestRequest());
    double wait = s.loadMode == LoadMode::Normal ? s.config.loadSeconds : 0.0;
    s.loads.push_back(
        {ad.shared_from_this(), serial, now() + wait, drawFill(), ad.adUnitId().empty()});
    std::string line = name + " load";
    if (ad.format() == AdFormat::RewardedVideo) line += " " + ad.adUnitId();
    for (const std::string& d : request.testDevices()) line += " test device " + d;
    trace(std::move(line));
    ensureDriver();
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
    AdAccess::setStatus(ad, AdStatus::Queued);
    s.showQueue.push_back(ad.shared_from_this());
    trace(name + " show");
    ensureDriver();
    openNext();
}

void showBanner(BannerView& banner) {
    State& s = st();
    if (banner.status() == AdStatus::Destroyed) return;
    AdAccess::setVisible(banner, true);
    auto self = std::static_pointer_cast<BannerView>(banner.shared_from_this());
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
    AdAccess::setStatus(ad, AdStatus::Destroyed);
    trace(std::string(formatName(ad.format())) + " destroy");
    std::erase_if(s.loads, [&](const PendingLoad& l) { return l.ad.get() == &ad; });
    std::erase_if(s.showQueue, [&](const auto& a) { return a.get() == &ad; });
    if (ad.format() == AdFormat::Banner) {
        AdAccess::setVisible(static_cast<BannerView&>(ad), false);
        std::erase_if(s.banners, [&](const auto& b) { return b.get() == &ad; });
        refreshBanner();
    }
    if (onScreen) {
        s.overlay.reset();
        hideOverlayUi();
        openNext();
    }
}

}  // namespace detail

// ---- the network's own face ----

HouseAdConfig HouseAdConfig::fromSettings(bool autoClose) {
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
    st().config = config;
}
const HouseAdConfig& HouseAdNetwork::config() {
    return st().config;
}

void HouseAdNetwork::setLoadMode(LoadMode mode) {
    State& s = st();
    s.loadMode = mode;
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

std::string HouseAdNetwork::describe() {
    State& s = st();
    std::string line = "interstitial " + fullScreenState(AdFormat::Interstitial) + ", rewarded " +
                       fullScreenState(AdFormat::RewardedVideo) + ", banner " + bannerState();
    if (s.overlay)
        line += "; on screen: " + std::string(formatName(s.overlay->ad->format())) + ", " +
                std::to_string(wholeSeconds(overlaySecondsLeft())) + " s left";
    return line;
}

std::optional<std::string> HouseAdNetwork::runCommand(const std::vector<std::string>& args,
                                                      std::ostream& out) {
    const std::string usage =
        "\"ads\" takes one of: ready, none, fail, normal, watch, close, state";
    if (args.size() != 1) return usage;
    const std::string& w = args[0];
    if (w == "ready")
        setLoadMode(LoadMode::Fill);
    else if (w == "none")
        setLoadMode(LoadMode::NoFill);
    else if (w == "fail")
        setLoadMode(LoadMode::Fail);
    else if (w == "normal")
        setLoadMode(LoadMode::Normal);
    else if (w == "watch")
        setRewardedMode(RewardedMode::Watch);
    else if (w == "close")
        setRewardedMode(RewardedMode::Close);
    else if (w == "state")
        out << "ads: " << describe() << "\n";
    else
        return usage;
    return std::nullopt;
}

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

std::vector<std::string> HouseAdNetwork::trace() {
    auto& t = st().trace;
    return {t.begin(), t.end()};
}

void HouseAdNetwork::resetForTest() {
    State& s = st();
    if (GameObject* root = objectById(s.ui.root)) root->destroy();
    s = State{};
}

void installHouseAds(bool headless) {
    HouseAdNetwork::configure(HouseAdConfig::fromSettings(headless));
    MediationService::install(std::make_unique<HouseAdMediation>());
}

namespace {
const bool kReset =
    ProgramReset::add("HouseAdNetwork", {}, &HouseAdNetwork::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine::ads
