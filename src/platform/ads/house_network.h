// The house ad network: our own stand-in for an ad network, serving the adverts of sdk.h and
// of the HouseAdMediation service. The game hands it what its adverts show (HouseCreatives,
// about the game itself); without them they show a neutral placeholder.
//
// Loads take real time and may find no advert (the fill rate) or fail (scripts and tests can
// force either). The full-screen adverts and the banner strip are widget objects in the scene of
// objects kept across loads, on layer kAdLayer, and count down in real time, so they run on
// while the game's time scale is 0.001 on the pause and revive screens. Everything runs on the
// main thread: the network works from one object ("HouseAds") whose frame hook ends loads,
// counts down and raises the adverts' events.
//
// Full-screen adverts, as the player sees them:
// - an interstitial can be closed once its countdown (interstitialSeconds) has run out;
// - a rewarded video can be skipped at any moment, which pays nothing; watched to the end
//   (rewardedSeconds) it pays, and is then closed by the player.
// With autoClose (headless runs, where no one clicks) an interstitial closes itself when its
// countdown ends, and a rewarded video plays to the end and closes, unless the load mode says
// otherwise (RewardedMode).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::ads {

class Ad;

/// The layer of the house network's objects. The UI draws the objects kept across loads over
/// those of the active scene, which puts the adverts on top; the layer tells them apart.
inline constexpr int kAdLayer = 31;

/// Real seconds throughout.
struct HouseAdConfig {
    float fillRate = 1.0f;             ///< chance, 0 to 1, that a load finds an advert
    float loadSeconds = 1.5f;          ///< how long a load takes
    float interstitialSeconds = 3.0f;  ///< until an interstitial can be closed
    float rewardedSeconds = 5.0f;      ///< length of a rewarded video
    float retrySeconds = 10.0f;  ///< the mediation's pause before it loads again after a failure
    /// Full-screen adverts close themselves (headless runs).
    bool autoClose = false;

    /// From the settings "ad_fill_rate", "ad_load_seconds", "ad_interstitial_seconds",
    /// "ad_rewarded_seconds" and "ad_retry_seconds", each clamped to a sane range.
    static HouseAdConfig fromSettings(bool autoClose);
};

/// One full-screen house advert, as the overlay shows it.
struct HouseCreative {
    std::string title;
    std::string text;           ///< the line under the title
    std::string picture;        ///< a picture the UI draws from shapes ("car", "star", ...)
    uint32_t color = 0xf1faee;  ///< 0xRRGGBB, tints the title and the picture
};

/// What the house adverts show. Each list is taken in turn, from its first entry, wrapping round.
struct HouseCreatives {
    std::vector<HouseCreative> fullScreen;
    std::vector<std::string> banners;  ///< captions of the banner strip
};

/// How loads end, for scripts and tests.
enum class LoadMode {
    Normal,  ///< after loadSeconds, filled by the fill rate's draw
    Fill,    ///< at once, always filled
    NoFill,  ///< at once, "No fill"
    Fail,    ///< at once, "Network error"
};

/// How rewarded videos end when nobody clicks.
enum class RewardedMode {
    Default,  ///< with autoClose watched to the end, otherwise up to the player
    Watch,    ///< played to the end, then closed
    Close,    ///< closed early (after a second), without reward
};

class HouseAdNetwork {
  public:
    static void configure(const HouseAdConfig& config);
    static const HouseAdConfig& config();

    /// Replaces what the adverts show and starts each list from its first entry again; an empty
    /// list shows a neutral placeholder. Adverts already on screen keep their texts.
    static void setCreatives(HouseCreatives creatives);

    /// A new mode applies to loads under way too; anything but Normal also brings the
    /// mediation's pending retries forward to the next frame.
    static void setLoadMode(LoadMode mode);
    static LoadMode loadMode();
    static void setRewardedMode(RewardedMode mode);
    static RewardedMode rewardedMode();

    /// One line on the adverts that exist, e.g. "interstitial ready, rewarded loading, banner
    /// shown", and what is on screen.
    static std::string describe();

    /// The "ads" script command. Words: ready (loads fill at once), none (no advert found),
    /// fail (network error), normal (back to the settings), watch and close (how rewarded
    /// videos end), state (prints "ads: " and describe()). Returns an error for anything else.
    static std::optional<std::string> runCommand(const std::vector<std::string>& args,
                                                 std::ostream& out);

    /// Runs `fn` from the frame loop after `seconds` of real time (sooner when the load mode
    /// changes to anything but Normal). For the mediation's reloads after a failure.
    static void retryAfter(float seconds, std::function<void()> fn);

    /// The full-screen advert on screen, or nullptr.
    static std::shared_ptr<const Ad> overlayAd();
    /// Real seconds left on its countdown (0 when none is shown or it has run out).
    static float overlaySecondsLeft();
    /// Closes the full-screen advert as its close button does; false when none is shown or it
    /// may not be closed yet.
    static bool closeOverlay();
    /// Whether a banner strip is on screen.
    static bool bannerShown();

    /// The latest SDK calls and their outcomes, oldest first (at most 256), such as
    /// "banner created ID", "banner load", "interstitial show". For tests and diagnostics.
    static std::vector<std::string> trace();

    /// Forgets every advert, the modes, the configuration and the creatives.
    static void resetForTest();
};

/// Start-up, in windowed and headless runs alike: configures the network from the settings, hands
/// it `creatives` and installs HouseAdMediation as the game's ad-mediation service. Headless runs
/// close their adverts themselves.
void installHouseAds(bool headless, HouseCreatives creatives = {});

}  // namespace engine::ads
