// What the house network tells about itself: the one-line state of its adverts and the trace of
// the SDK calls.
#include "platform/ads/house_internal.h"
#include "platform/ads/network_internal.h"

namespace engine::ads {

namespace {

// The trace holds the latest 256 lines; older ones are dropped from the front.
constexpr size_t kTraceLength = 256;

// Folds the live adverts of one format into one word. The order of the tests after the loop is the
// priority, so one loaded and one failed interstitial give "ready", and a queued advert already
// counts as showing.
std::string fullScreenState(AdFormat format) {
    bool showing = false, ready = false, loading = false;
    std::string failed;
    for (auto& w : house::st().registry) {
        auto ad = w.lock();
        // The registry holds weak pointers that are swept only when another advert is registered,
        // so some may have expired.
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
                // The registry is in order of creation, so the newest failed advert gives the
                // reason.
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

// The strip on screen wins over the banners' own statuses. After that, loading outranks loaded,
// unlike for full-screen adverts; "hidden" means loaded but not on the strip.
std::string bannerState() {
    if (HouseAdNetwork::bannerShown()) return "shown";
    bool loading = false, hidden = false;
    std::string failed;
    for (auto& w : house::st().registry) {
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

}  // namespace

void detail::trace(std::string line) {
    auto& t = house::st().trace;
    t.push_back(std::move(line));
    while (t.size() > kTraceLength) t.pop_front();
}

std::vector<std::string> HouseAdNetwork::trace() {
    auto& t = house::st().trace;
    return {t.begin(), t.end()};
}

std::string HouseAdNetwork::describe() {
    house::State& s = house::st();
    std::string line = "interstitial " + fullScreenState(AdFormat::Interstitial) + ", rewarded " +
                       fullScreenState(AdFormat::RewardedVideo) + ", banner " + bannerState();
    // With interstitialSeconds at 5 and 1.2 s gone, 3.8 s remain and the line ends in "4 s left".
    if (s.overlay)
        line += "; on screen: " + std::string(detail::formatName(s.overlay->ad->format())) + ", " +
                std::to_string(house::wholeSeconds(overlaySecondsLeft())) + " s left";
    return line;
}

}  // namespace engine::ads
