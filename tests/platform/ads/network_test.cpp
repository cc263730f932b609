/*
 * Loads, shows and closes adverts while frames and seconds pass, and compares the events raised
 * and their order. An advert goes from Loading to Loaded or Failed, then to Showing, or to Queued
 * while another holds the overlay, and ends as Used or Destroyed. Results come in later frames, so
 * tests let time run between a call and its check. The overlay, the load and rewarded modes and
 * the creatives belong to HouseAdNetwork as a whole, so the adverts of a test share them. The
 * mediation tests build on the same network and add preloading and retries.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "platform/ads/house_network.h"
#include "platform/ads/mediation.h"
#include "platform/ads/sdk.h"
#include "platform/ui/widgets.h"
#include "support/engine_fixture.h"

using namespace engine;
using namespace engine::ads;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class HouseAdsTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Adverts close themselves unless a test turns this off to play the part of the player.
        config.autoClose = true;
        HouseAdNetwork::configure(config);
    }

    // Hands the fixture's config to the network again; tests call it after changing a field and
    // before loading an advert.
    void reconfigure() { HouseAdNetwork::configure(config); }

    /// Appends the name of every event of `ad` to `events`.
    void record(Ad& ad) {
        // The handlers keep a pointer to the fixture, so the advert may raise events only while
        // the fixture lives. Adverts recorded together write to one list, which shows the order of
        // events between them.
        ad.onAdLoaded.add([this](const Ad&, const AdEventArgs&) { events.push_back("loaded"); });
        ad.onAdFailedToLoad.add([this](const Ad&, const AdFailedToLoadEventArgs& e) {
            events.push_back("failed: " + e.message);
        });
        ad.onAdOpening.add([this](const Ad&, const AdEventArgs&) { events.push_back("opening"); });
        ad.onAdClosed.add([this](const Ad&, const AdEventArgs&) { events.push_back("closed"); });
        ad.onAdLeavingApplication.add(
            [this](const Ad&, const AdEventArgs&) { events.push_back("leaving"); });
        // Only rewarded adverts have this event, so the cast picks them out. The amount is cut to
        // a whole number, giving "rewarded reward 1" for an amount of 1.
        if (auto* r = dynamic_cast<RewardedVideoAd*>(&ad))
            r->onAdRewarded.add([this](const Ad&, const Reward& w) {
                events.push_back("rewarded " + w.type + " " + std::to_string(int(w.amount)));
            });
    }

    // Returns an interstitial whose load has ended, with "loaded" already in events. The extra
    // 0.05 seconds carry the run past the load time. A failed load is reported but the advert is
    // still returned, because ASSERT_ macros cannot be used in a function that returns a value.
    std::shared_ptr<InterstitialAd> loadedInterstitial() {
        auto ad = InterstitialAd::create("ca-app-pub-0000000000000000/1111111111");
        record(*ad);
        ad->loadAd(AdRequest::Builder().build());
        runFor(config.loadSeconds + 0.05f);
        EXPECT_TRUE(ad->isLoaded());
        return ad;
    }
    // Does the same for a rewarded advert, whose ad unit is given to loadAd() and not to create().
    std::shared_ptr<RewardedVideoAd> loadedRewarded() {
        auto ad = RewardedVideoAd::create();
        record(*ad);
        ad->loadAd(AdRequest::Builder().build(), "ca-app-pub-0000000000000000/2222222222");
        runFor(config.loadSeconds + 0.05f);
        EXPECT_TRUE(ad->isLoaded());
        return ad;
    }

    // The overlay and the banner strip live in the persistent scene, so a search of the active
    // scene would miss them. Hidden objects have to be found too, as a label is also read after
    // the overlay has closed.
    static GameObject* find(const std::string& name) {
        return SceneManager::persistentScene().findByName(name, true);
    }
    static bool shown(const std::string& name) {
        GameObject* o = find(name);
        return o && o->activeInHierarchy();
    }
    // Uses the lookup's result directly, so the object must exist, visible or not. The same holds
    // for button(), and click() asserts it first.
    static ui::Label& label(const std::string& name) {
        return *find(name)->getComponent<ui::Label>();
    }
    static ui::Button& button(const std::string& name) {
        return *find(name)->getComponent<ui::Button>();
    }
    /// Clicks as the player does, then lets a frame pass.
    static void click(const std::string& name) {
        // A failed assertion ends only this helper; the test then goes on without the click.
        ASSERT_NE(find(name), nullptr) << name;
        ASSERT_TRUE(button(name).click()) << name << " cannot be clicked";
        frames(1);
    }

    HouseAdConfig config;
    std::vector<std::string> events;
};

// One way for a load to end. waitsForLoadTime separates results that come after loadSeconds from
// those that come within two frames.
struct LoadCase {
    const char* name;
    LoadMode mode;
    float fillRate;
    const char* adUnitId;
    bool waitsForLoadTime;
    const char* event;
    AdStatus status;
};
// Prints the row as its name in failure messages instead of raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class HouseAdsLoadTest : public HouseAdsTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(HouseAdsLoadTest, LoadEndsWithItsOutcomeInALaterFrame) {
    const LoadCase& c = GetParam();
    config.fillRate = c.fillRate;
    reconfigure();
    HouseAdNetwork::setLoadMode(c.mode);
    auto ad = InterstitialAd::create(c.adUnitId);
    record(*ad);
    ad->loadAd(AdRequest::Builder().build());
    // loadAd() only starts the load: the status changes at once, while the result waits for a
    // later frame.
    EXPECT_EQ(ad->status(), AdStatus::Loading);
    EXPECT_THAT(events, IsEmpty()) << "never raised inside the call";
    if (c.waitsForLoadTime) {
        // Brackets the load time: no event 0.1 seconds before it, the event 0.05 seconds after it.
        runFor(config.loadSeconds - 0.1f);
        EXPECT_THAT(events, IsEmpty());
        runFor(0.15f);
    } else {
        frames(2);
    }
    EXPECT_THAT(events, ElementsAre(c.event));
    EXPECT_EQ(ad->status(), c.status);
    // A few more frames would expose a result raised twice.
    frames(5);
    EXPECT_EQ(events.size(), 1u) << "one result per load";
}

const char* const kUnit = "ca-app-pub-0000000000000000/1111111111";

// The script rows pair a mode with a fill rate that points the other way where they can, so the
// mode has to win: Fill loads at rate 0, and NoFill fails at rate 1. In normal mode the rate
// decides after the load time, but an empty ad unit fails without that wait.
INSTANTIATE_TEST_SUITE_P(Outcomes, HouseAdsLoadTest,
                         testing::Values(LoadCase{"Filled", LoadMode::Normal, 1, kUnit, true,
                                                  "loaded", AdStatus::Loaded},
                                         LoadCase{"NoFillByRate", LoadMode::Normal, 0, kUnit, true,
                                                  "failed: No fill", AdStatus::Failed},
                                         LoadCase{"ScriptReady", LoadMode::Fill, 0, kUnit, false,
                                                  "loaded", AdStatus::Loaded},
                                         LoadCase{"ScriptNone", LoadMode::NoFill, 1, kUnit, false,
                                                  "failed: No fill", AdStatus::Failed},
                                         LoadCase{"ScriptFail", LoadMode::Fail, 1, kUnit, false,
                                                  "failed: Network error", AdStatus::Failed},
                                         LoadCase{"NoAdUnit", LoadMode::Normal, 1, "", false,
                                                  "failed: Invalid ad unit id", AdStatus::Failed}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(HouseAdsTest, FillRateDrawsRepeatWithTheSeed) {
    // A rate of 0.5 makes both outcomes turn up among 40 draws, and a load time of 0 lets each
    // load end within one frame.
    config.fillRate = 0.5f;
    config.loadSeconds = 0;
    reconfigure();
    auto draws = [&] {
        // Seeding inside the lambda starts both series from the same state; seeded once outside,
        // the second series would merely continue the first.
        Random::seed(99);
        std::string outcomes;
        for (int i = 0; i < 40; ++i) {
            auto ad = InterstitialAd::create(kUnit);
            ad->loadAd(AdRequest::Builder().build());
            frames(1);
            outcomes += ad->isLoaded() ? 'F' : '-';
        }
        return outcomes;
    };
    std::string first = draws();
    EXPECT_EQ(draws(), first);
    // Without these two checks a constant outcome would also pass as repeatable.
    EXPECT_NE(first.find('F'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
}

TEST_F(HouseAdsTest, InterstitialCountsDownInRealTimeWhileTheGameAlmostStands) {
    auto ad = loadedInterstitial();
    // At this scale three real seconds move the game by 0.003 seconds, so a countdown in game time
    // would not end within the test. The limit of 0.01 below confirms that the game almost stood
    // still.
    Time::setTimeScale(0.001f);
    double gameStart = Time::time();
    ad->show();
    EXPECT_TRUE(shown("AdOverlay"));
    EXPECT_EQ(label("AdCountdown").text, "Close in 3");
    EXPECT_FALSE(button("AdClose").click()) << "not closable during the countdown";
    // At 2.9 of 3 seconds closeOverlay() is refused, just as the button was. Another 0.15 makes
    // 3.05, past the end.
    runFor(2.9f);
    EXPECT_TRUE(shown("AdOverlay"));
    EXPECT_FALSE(HouseAdNetwork::closeOverlay());
    runFor(0.15f);
    EXPECT_FALSE(shown("AdOverlay")) << "headless: closes itself when the countdown ends";
    frames(1);
    EXPECT_THAT(events, ElementsAre("loaded", "opening", "closed"));
    EXPECT_LT(Time::time() - gameStart, 0.01);
    EXPECT_EQ(ad->status(), AdStatus::Used);
    ad->show();
    EXPECT_EQ(HouseAdNetwork::overlayAd(), nullptr) << "shown once per load";
}

TEST_F(HouseAdsTest, WithoutAutoCloseThePlayerClosesTheInterstitial) {
    config.autoClose = false;
    reconfigure();
    auto ad = loadedInterstitial();
    ad->show();
    // Far beyond the countdown the overlay is still up with an empty countdown text, since nothing
    // closes it but the player.
    runFor(10);
    EXPECT_TRUE(shown("AdOverlay"));
    EXPECT_EQ(label("AdCountdown").text, "");
    // This opens the store page and leaves the overlay standing, so "leaving" comes before
    // "closed" and AdClose is still needed.
    click("AdLearnMore");
    EXPECT_THAT(Application::openedUrls(), ElementsAre(Settings::getString("store_page_url")));
    click("AdClose");
    EXPECT_FALSE(shown("AdOverlay"));
    EXPECT_THAT(events, ElementsAre("loaded", "opening", "leaving", "closed"));
}

// One way for a rewarded video to end. The listed events are those after "loaded" and "opening",
// which are common to all rows and added by the test.
struct RewardedCase {
    const char* name;
    bool autoClose;
    RewardedMode mode;
    float clickAt;  // real seconds after the show; < 0: nobody clicks
    std::vector<std::string> events;
};
void PrintTo(const RewardedCase& c, std::ostream* os) {
    *os << c.name;
}

class HouseAdsRewardedTest : public HouseAdsTest,
                             public testing::WithParamInterface<RewardedCase> {};

TEST_P(HouseAdsRewardedTest, PaysOnlyWhenWatchedToTheEnd) {
    const RewardedCase& c = GetParam();
    config.autoClose = c.autoClose;
    reconfigure();
    HouseAdNetwork::setRewardedMode(c.mode);
    auto ad = loadedRewarded();
    Time::setTimeScale(0.001f);
    ad->show();
    // With a negative clickAt the ending is left to autoClose or to the rewarded mode.
    if (c.clickAt >= 0) {
        runFor(c.clickAt);
        click("AdClose");
    }
    // Runs past the full length counted from the show or from the click, so a reward wrongly paid
    // some time after a skip would be caught.
    runFor(config.rewardedSeconds + 0.5f);
    EXPECT_FALSE(shown("AdOverlay"));
    frames(1);
    std::vector<std::string> expected = {"loaded", "opening"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(events, expected);
}

// In each row that pays, the reward comes before "closed". Close withholds it although autoClose
// is on, and Watch pays and closes although autoClose is off. A skip after 2 of the 5 seconds
// earns nothing, while a click at 5.2 comes after the end and keeps the reward.
INSTANTIATE_TEST_SUITE_P(
    Endings, HouseAdsRewardedTest,
    testing::Values(
        RewardedCase{
            "HeadlessWatches", true, RewardedMode::Default, -1, {"rewarded reward 1", "closed"}},
        RewardedCase{"ScriptCloses", true, RewardedMode::Close, -1, {"closed"}},
        RewardedCase{"ScriptWatchesInAWindow",
                     false,
                     RewardedMode::Watch,
                     -1,
                     {"rewarded reward 1", "closed"}},
        RewardedCase{"PlayerSkips", false, RewardedMode::Default, 2, {"closed"}},
        RewardedCase{"PlayerClosesAfterTheEnd",
                     false,
                     RewardedMode::Default,
                     5.2f,
                     {"rewarded reward 1", "closed"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(HouseAdsTest, RewardedCountdownShowsWhatIsLeft) {
    config.autoClose = false;
    reconfigure();
    auto ad = loadedRewarded();
    ad->show();
    EXPECT_EQ(label("AdCountdown").text, "Reward in 5 s");
    EXPECT_EQ(button("AdClose").caption, "Skip");
    // At 5.1 of 5 seconds the reward counts as earned and the button changes from Skip to Close,
    // but with autoClose off the overlay waits for the player.
    runFor(5.1f);
    EXPECT_EQ(label("AdCountdown").text, "Reward earned");
    EXPECT_EQ(button("AdClose").caption, "Close");
    EXPECT_TRUE(shown("AdOverlay")) << "the player closes it";
}

TEST_F(HouseAdsTest, ASecondFullScreenAdvertWaitsForTheFirst) {
    auto first = loadedInterstitial();
    auto second = loadedRewarded();
    first->show();
    // The overlay holds one advert at a time, so this show() is queued and not dropped. The video
    // starts by itself once the interstitial closes, with no second call.
    second->show();
    EXPECT_EQ(second->status(), AdStatus::Queued);
    EXPECT_EQ(HouseAdNetwork::overlayAd(), first);
    runFor(config.interstitialSeconds + 0.1f);
    EXPECT_EQ(HouseAdNetwork::overlayAd(), second);
    EXPECT_EQ(second->status(), AdStatus::Showing);
}

TEST_F(HouseAdsTest, DestroyEndsAnAdvertWhereverItIs) {
    auto loading = InterstitialAd::create(kUnit);
    record(*loading);
    loading->loadAd(AdRequest::Builder().build());
    loading->destroy();
    auto onScreen = loadedInterstitial();
    auto next = loadedRewarded();
    // Drops the "loaded" entries, leaving the list to what follows the two show() calls.
    events.clear();
    onScreen->show();
    next->show();
    frames(1);
    // Destroying the advert on screen raises no "closed", yet it frees the overlay for the queued
    // one. The two "opening" entries belong to onScreen and next, in that order.
    onScreen->destroy();
    EXPECT_EQ(HouseAdNetwork::overlayAd(), next) << "the next one takes its place";
    // This wait has to stay shorter than the rewarded video, or next would finish and add events
    // of its own.
    runFor(config.loadSeconds + 1);
    EXPECT_THAT(events, ElementsAre("opening", "opening")) << "no event of a destroyed advert";
    // Destroyed is final: a new load does not bring the advert back.
    onScreen->loadAd(AdRequest::Builder().build());
    EXPECT_EQ(onScreen->status(), AdStatus::Destroyed);
}

TEST_F(HouseAdsTest, BannerAppearsOnceLoadedAndShownAndLeavesTheGameWhenClicked) {
    auto banner = BannerView::create(kUnit, AdSize::banner(), AdPosition::Top);
    record(*banner);
    banner->loadAd(AdRequest::Builder().build());
    // The request is remembered while the load runs: the strip stays away for now and appears when
    // the load ends, without a second show().
    banner->show();  // before the load ends
    frames(1);
    EXPECT_FALSE(HouseAdNetwork::bannerShown());
    runFor(config.loadSeconds);
    EXPECT_TRUE(HouseAdNetwork::bannerShown());
    EXPECT_TRUE(shown("AdBanner"));
    // Laid out for a screen of 1280 by 720, where AdPosition::Top means a y of 0.
    ui::Rect r = button("AdBanner").screenRect({1280, 720});
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.w, 480);
    click("AdBanner");
    EXPECT_THAT(events, ElementsAre("loaded", "opening", "leaving", "closed"));
    EXPECT_EQ(Application::openedUrls().size(), 1u);
    // Hiding keeps the loaded advert, so show() brings the strip back without another load. After
    // destroy() it is gone as well.
    banner->hide();
    EXPECT_FALSE(shown("AdBanner"));
    banner->show();
    EXPECT_TRUE(shown("AdBanner"));
    banner->destroy();
    EXPECT_FALSE(shown("AdBanner"));
}

/// What the overlay and the strip show, as one line each.
struct Shown {
    std::string overlay, banner;
};

class HouseAdsCreativesTest : public HouseAdsTest {
  protected:
    /// Shows one interstitial and one banner strip, then lets both go.
    Shown showBoth() {
        Shown seen;
        auto ad = loadedInterstitial();
        ad->show();
        // Read while the advert is on screen. Its title takes the tint of the picture, which the
        // next check confirms.
        seen.overlay = label("AdTitle").text + " | " + label("AdText").text + " | " +
                       find("AdPicture")->getComponent<ui::Image>()->picture.name;
        EXPECT_EQ(label("AdTitle").color,
                  find("AdPicture")->getComponent<ui::Image>()->picture.tint);
        // The overlay has to be free before this method returns, or the next call's interstitial
        // would be queued and the labels read too early.
        runFor(config.interstitialSeconds + 0.1f);
        EXPECT_FALSE(shown("AdOverlay"));
        auto banner = BannerView::create(kUnit, AdSize::banner(), AdPosition::Bottom);
        banner->loadAd(AdRequest::Builder().build());
        banner->show();
        runFor(config.loadSeconds + 0.05f);
        seen.banner = button("AdBanner").caption;
        // A banner has no countdown that ends it, so it is removed here to make room for the next
        // call's strip.
        banner->destroy();
        return seen;
    }
};

TEST_F(HouseAdsCreativesTest, WithoutCreativesAPlaceholderIsShown) {
    Shown seen = showBoth();
    EXPECT_EQ(seen.overlay, "Advert | Your advert here | star");
    EXPECT_EQ(seen.banner, "Advert");
}

TEST_F(HouseAdsCreativesTest, CreativesAreTakenInTurnAndStartAgainWhenReplaced) {
    HouseCreatives creatives{
        .fullScreen = {{"One", "first line", "car", 0x2d6cdf}, {"Two", "second line", "coin"}},
        .banners = {"Strip A", "Strip B"},
    };
    HouseAdNetwork::setCreatives(creatives);
    std::vector<std::string> overlays, banners;
    // Each list has two entries, so the third pass must wrap round to the first.
    for (int i = 0; i < 3; ++i) {
        Shown seen = showBoth();
        overlays.push_back(seen.overlay);
        banners.push_back(seen.banner);
    }
    EXPECT_THAT(overlays, ElementsAre("One | first line | car", "Two | second line | coin",
                                      "One | first line | car"));
    EXPECT_THAT(banners, ElementsAre("Strip A", "Strip B", "Strip A"));
    // The overlay is closed by now, but the label keeps the colour of the advert shown last, which
    // was "One" again.
    EXPECT_EQ(label("AdTitle").color, Color::hex(0x2d6cdf));

    // After three passes the second entries would be next. Seeing "One" and "Strip A" shows that
    // setting a list restarts the turn, even when its content is the same.
    HouseAdNetwork::setCreatives(creatives);
    Shown seen = showBoth();
    EXPECT_EQ(seen.overlay, "One | first line | car") << "a new list starts from its first";
    EXPECT_EQ(seen.banner, "Strip A");
}

TEST_F(HouseAdsTest, MediationKeepsOneInterstitialReadyAndRetriesAfterFailures) {
    HouseAdMediation m;
    // Consent may be given before initialize() and must still be there after it.
    m.setConsent(true);
    EXPECT_FALSE(m.isInterstitialAvailable());
    m.showInterstitial();  // not initialised: nothing
    m.initialize();
    EXPECT_EQ(m.consent(), std::optional<bool>(true));
    runFor(config.loadSeconds + 0.05f);
    ASSERT_TRUE(m.isInterstitialAvailable());
    // Showing uses up the ready advert, so none is available until the replacement has loaded
    // after the close.
    m.showInterstitial();
    EXPECT_NE(HouseAdNetwork::overlayAd(), nullptr);
    EXPECT_FALSE(m.isInterstitialAvailable());
    runFor(config.interstitialSeconds + 0.1f);  // closes; the next one loads
    runFor(config.loadSeconds + 0.05f);
    EXPECT_TRUE(m.isInterstitialAvailable());

    // After a failure it waits retrySeconds; a script's "ads ready" brings that forward.
    HouseAdNetwork::setLoadMode(LoadMode::NoFill);
    // The advert already loaded still shows; the mode affects the load that follows its closing.
    // That load fails within the extra 0.2 seconds, and the wait for the retry begins there.
    m.showInterstitial();
    runFor(config.interstitialSeconds + 0.2f);
    EXPECT_FALSE(m.isInterstitialAvailable());
    HouseAdNetwork::setLoadMode(LoadMode::Normal);
    // One second before retrySeconds have passed nothing is ready, although loads would succeed
    // again. The next run covers that last second plus the load time.
    runFor(config.retrySeconds - 1);
    EXPECT_FALSE(m.isInterstitialAvailable());
    runFor(1 + config.loadSeconds + 0.1f);
    EXPECT_TRUE(m.isInterstitialAvailable());

    HouseAdNetwork::setLoadMode(LoadMode::Fail);
    m.showInterstitial();
    runFor(config.interstitialSeconds + 0.2f);
    EXPECT_FALSE(m.isInterstitialAvailable());
    HouseAdNetwork::setLoadMode(LoadMode::Fill);
    // Three frames are far less than the retry wait, so only a retry brought forward by Fill can
    // have loaded the advert.
    frames(3);
    EXPECT_TRUE(m.isInterstitialAvailable());
}

TEST_F(HouseAdsTest, ScriptCommandSetsModesAndPrintsTheState) {
    // Folds both results into one text: an error gets a prefix, and otherwise it is what the
    // command printed, which is empty for the commands that only set a mode.
    auto run = [](std::vector<std::string> args) {
        std::ostringstream out;
        auto err = HouseAdNetwork::runCommand(args, out);
        return err ? "error: " + *err : out.str();
    };
    EXPECT_EQ(run({"state"}), "ads: interstitial none, rewarded none, banner none\n");
    auto banner = BannerView::create(kUnit, AdSize::banner(), AdPosition::Top);
    banner->loadAd(AdRequest::Builder().build());
    banner->show();
    auto inter = loadedInterstitial();
    auto video = RewardedVideoAd::instance();
    // Repeated calls give the same object, so the state line and the test speak of one video.
    EXPECT_EQ(video, RewardedVideoAd::instance());
    // Set once the banner and the interstitial have loaded, so only the video meets it. The video
    // still reads "loading" directly after loadAd(), and "failed (No fill)" two frames later.
    EXPECT_EQ(run({"none"}), "");
    video->loadAd(AdRequest::Builder().build(), kUnit);
    EXPECT_EQ(run({"state"}), "ads: interstitial ready, rewarded loading, banner shown\n");
    frames(2);
    EXPECT_EQ(run({"state"}), "ads: interstitial ready, rewarded failed (No fill), banner shown\n");
    EXPECT_EQ(run({"ready"}), "");
    EXPECT_EQ(HouseAdNetwork::loadMode(), LoadMode::Fill);
    EXPECT_EQ(run({"fail"}), "");
    EXPECT_EQ(HouseAdNetwork::loadMode(), LoadMode::Fail);
    EXPECT_EQ(run({"normal"}), "");
    EXPECT_EQ(HouseAdNetwork::loadMode(), LoadMode::Normal);
    EXPECT_EQ(run({"watch"}), "");
    EXPECT_EQ(HouseAdNetwork::rewardedMode(), RewardedMode::Watch);
    EXPECT_EQ(run({"close"}), "");
    EXPECT_EQ(HouseAdNetwork::rewardedMode(), RewardedMode::Close);
    // An advert on the overlay adds a last part to the state line, with its kind and the seconds
    // left.
    inter->show();
    EXPECT_EQ(run({"state"}),
              "ads: interstitial showing, rewarded failed (No fill), banner shown; on screen: "
              "interstitial, 3 s left\n");
    // No word, an unknown word and one word too many all give the same message. The first entry
    // names its type so that the plain braces after it can convert to it.
    for (auto bad : {std::vector<std::string>{}, {"maybe"}, {"ready", "now"}})
        EXPECT_EQ(run(bad),
                  "error: \"ads\" takes one of: ready, none, fail, normal, watch, "
                  "close, state");
}

TEST_F(HouseAdsTest, SettingsAreClampedToSaneRanges) {
    // The defaults are read before any override is applied, since the overrides change the
    // settings that the second call reads.
    HouseAdConfig d = HouseAdConfig::fromSettings(false);
    EXPECT_FLOAT_EQ(d.fillRate, 1.0f);
    EXPECT_FLOAT_EQ(d.loadSeconds, 1.5f);
    EXPECT_FLOAT_EQ(d.rewardedSeconds, 5.0f);
    ASSERT_TRUE(Settings::applyOverrides(
        R"({"ad_fill_rate": 3, "ad_load_seconds": -2, "ad_rewarded_seconds": 0,
            "ad_retry_seconds": 1e9})",
        "test"));
    // Each overridden value lies outside its range and is moved to the nearest limit: fill rate 3
    // to 1, load time -2 to 0, rewarded time 0 to 1 and retry time 1e9 to 600. The argument ends
    // up in autoClose.
    HouseAdConfig c = HouseAdConfig::fromSettings(true);
    EXPECT_FLOAT_EQ(c.fillRate, 1.0f);
    EXPECT_FLOAT_EQ(c.loadSeconds, 0.0f);
    EXPECT_FLOAT_EQ(c.rewardedSeconds, 1.0f);
    EXPECT_FLOAT_EQ(c.retrySeconds, 600.0f);
    EXPECT_TRUE(c.autoClose);
}

}  // namespace
