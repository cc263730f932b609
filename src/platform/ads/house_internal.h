// The house network's shared state, between its files: the load state machine
// (house_network.cpp), the overlay and banner widgets (house_overlay.cpp), the script command
// (house_commands.cpp) and the diagnostics (house_diagnostics.cpp). Internal: no promise to
// other modules.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/house_network.h"
#include "platform/ads/sdk.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace engine::ads::house {

/// Slack for comparing real-time moments, in seconds.
inline constexpr double kEpsilon = 1e-9;

struct PendingLoad {
    std::shared_ptr<Ad> ad;
    uint64_t serial;
    double readyAt;  // real seconds
    bool filled;     // the fill rate's draw, made when the load started
    bool invalid;    // no ad unit id
};

struct Retry {
    double at;  // real seconds
    std::function<void()> fn;
};

/// An advert event waiting for the next frame.
struct Event {
    std::shared_ptr<Ad> ad;
    std::function<void(Ad&)> fire;
};

/// The full-screen advert on screen.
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
    HouseCreatives creatives;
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

State& st();
/// Real seconds.
double now();

/// Queues an event of `ad` for the next frame's tick; dropped if the ad is destroyed by then.
void post(const std::shared_ptr<Ad>& ad, std::function<void(Ad&)> fire);
void postSimple(const std::shared_ptr<Ad>& ad, AdEvent<AdEventArgs> Ad::*event);

// ---- the state machine (house_network.cpp) ----

/// Makes sure the "HouseAds" object, its widgets and its frame hook exist.
void ensureDriver();
/// Puts the next queued full-screen advert on screen, if none is.
void openNext();
/// Closes the full-screen advert on screen, paying a video that has just ended.
void closeCurrent();
/// Whether the player may close the full-screen advert on screen now.
bool overlayClosable();
/// Real seconds the advert has been on screen.
float elapsed(const Overlay& ov);
/// Seconds left as the countdown shows them, rounded up.
int wholeSeconds(float left);

// ---- the widgets (house_overlay.cpp) ----

/// Builds the banner strip and the full-screen overlay, both hidden, under `root`.
void buildWidgets(GameObject& root, Ui& ui);
/// Shows the overlay with the next creative for `ad`.
void fillOverlay(const Ad& ad);
/// The countdown and the close button of the advert on screen.
void refreshOverlay();
void hideOverlayUi();
/// Shows the latest banner that is loaded and asked to be shown, or hides the strip.
void refreshBanner();

}  // namespace engine::ads::house
