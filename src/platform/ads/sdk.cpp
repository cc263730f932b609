/*
 * Gives the adverts their public calls while the house network does the work. The create functions
 * build an object and register it, and loading, showing, hiding and destroying are handed to the
 * network's functions in detail. Those write the status back through AdAccess, so the code here
 * only reads it.
 */
#include "platform/ads/sdk.h"

#include "platform/ads/network_internal.h"

namespace engine::ads {

bool AdRequest::isTestRequest() const {
    for (const std::string& d : testDevices_)
        if (!d.empty()) return true;
    return false;
}

Ad::Ad(AdFormat format, std::string adUnitId) : format_(format), adUnitId_(std::move(adUnitId)) {}
Ad::~Ad() = default;

void Ad::destroy() {
    detail::destroy(*this);
}
void Ad::load(const AdRequest& request) {
    detail::load(*this, request);
}
void Ad::showFullScreen() {
    detail::showFullScreen(*this);
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : Ad(AdFormat::Banner, std::move(adUnitId)), size_(size), position_(position) {}

std::shared_ptr<BannerView> BannerView::create(std::string adUnitId, AdSize size,
                                               AdPosition position) {
    // The constructor is private, so make_shared cannot reach it. The shared pointer must exist
    // before registerAd, which takes one.
    std::shared_ptr<BannerView> b(new BannerView(std::move(adUnitId), size, position));
    detail::registerAd(b);
    return b;
}

void BannerView::show() {
    detail::showBanner(*this);
}
void BannerView::hide() {
    detail::hideBanner(*this);
}

InterstitialAd::InterstitialAd(std::string adUnitId)
    : Ad(AdFormat::Interstitial, std::move(adUnitId)) {}

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string adUnitId) {
    std::shared_ptr<InterstitialAd> a(new InterstitialAd(std::move(adUnitId)));
    detail::registerAd(a);
    return a;
}

RewardedVideoAd::RewardedVideoAd() : Ad(AdFormat::RewardedVideo, "") {}

std::shared_ptr<RewardedVideoAd> RewardedVideoAd::instance() {
    // A reference to the network's own pointer, so the assignment below stores the new object
    // there for later calls.
    auto& single = detail::rewardedSingleton();
    if (!single) single = create();
    return single;
}

std::shared_ptr<RewardedVideoAd> RewardedVideoAd::create() {
    std::shared_ptr<RewardedVideoAd> a(new RewardedVideoAd());
    detail::registerAd(a);
    return a;
}

void RewardedVideoAd::loadAd(const AdRequest& request, std::string adUnitId) {
    // An advert that is queued, on screen or destroyed keeps its ad unit. The load is passed on
    // all the same, and the network decides what becomes of it.
    if (status() != AdStatus::Destroyed && status() != AdStatus::Queued &&
        status() != AdStatus::Showing)
        detail::AdAccess::setAdUnitId(*this, std::move(adUnitId));
    load(request);
}

}  // namespace engine::ads
