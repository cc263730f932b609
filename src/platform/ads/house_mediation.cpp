#include "platform/ads/house_network.h"
#include "platform/ads/mediation.h"

namespace engine::ads {

namespace {
// The mediation's own ad unit on the house network.
constexpr const char* kUnitId = "house-mediation-interstitial";
}  // namespace

HouseAdMediation::HouseAdMediation() : self_(std::make_shared<HouseAdMediation*>(this)) {}

HouseAdMediation::~HouseAdMediation() {
    *self_ = nullptr;
    if (interstitial_) interstitial_->destroy();
}

void HouseAdMediation::setConsent(bool personalised) {
    consent_ = personalised;
}

void HouseAdMediation::initialize() {
    if (initialized_) return;
    initialized_ = true;
    loadNext();
}

void HouseAdMediation::showInterstitial() {
    if (isInterstitialAvailable()) interstitial_->show();
}

bool HouseAdMediation::isInterstitialAvailable() const {
    return initialized_ && interstitial_ && interstitial_->isLoaded();
}

void HouseAdMediation::loadNext() {
    std::weak_ptr<HouseAdMediation*> weak = self_;
    auto again = [weak] {
        if (auto p = weak.lock(); p && *p) (*p)->loadNext();
    };
    // The one before is failed or closed by now; a fresh one is loaded for every showing.
    if (interstitial_) interstitial_->destroy();
    interstitial_ = InterstitialAd::create(kUnitId);
    interstitial_->onAdClosed.add([again](const Ad&, const AdEventArgs&) { again(); });
    interstitial_->onAdFailedToLoad.add([again](const Ad&, const AdFailedToLoadEventArgs&) {
        HouseAdNetwork::retryAfter(HouseAdNetwork::config().retrySeconds, again);
    });
    interstitial_->loadAd(AdRequest::Builder().build());
}

}  // namespace engine::ads
