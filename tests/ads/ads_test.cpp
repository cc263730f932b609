#include <gmock/gmock.h>

#include <algorithm>

#include "ads/AdmobAds.h"
#include "ads/AdsManager.h"
#include "ads/HouseAdverts.h"
#include "ads/RewardRoutes.h"
#include "platform/ads/house_network.h"
#include "platform/ads/sdk.h"
#include "state/save_file.h"
#include "support/menu_fixture.h"

using namespace engine;
using namespace engine::ads;
using testing::ElementsAre;
using testing::IsEmpty;
using P = SubMenuNames;

namespace {

/// What the fake screens were asked to do, in order.
std::vector<std::string> calls;

/// Stands in for the level list: offers the unlock route while it exists.
class FakeLevelList : public Component {
  public:
    // Set to let the object die with its route still registered, as a screen without the clean-up
    // would.
    bool forgetsToRemove = false;

  protected:
    void onCreate() override {
        // The component passes itself as the owner, so onDestroy can withdraw the route with the
        // same reference.
        RewardRoutes::add(*this, {.unlockLevel = [] { calls.push_back("unlock"); }});
    }
    void onDestroy() override {
        if (!forgetsToRemove) RewardRoutes::remove(*this);
    }
};

/// Stands in for the HUD: offers the revive and the run's end.
class FakeHud : public Component {
  protected:
    void onCreate() override {
        RewardRoutes::add(*this, {.revive = [] { calls.push_back("revive"); },
                                  .reviveFailed = [] { calls.push_back("reviveFailed"); }});
    }
    void onDestroy() override { RewardRoutes::remove(*this); }
};

/// Records what the facade asks of the mediation service.
class RecordingMediation final : public MediationService {
  public:
    // Static because install takes the service over through a unique_ptr, while the test still has
    // to read the log afterwards.
    static inline std::vector<std::string> log;
    void setConsent(bool personalised) override {
        log.push_back(personalised ? "consent yes" : "consent no");
    }
    void initialize() override { log.push_back("initialize"); }
    void showInterstitial() override { log.push_back("show"); }
    bool isInterstitialAvailable() const override { return false; }
    // Not logged, so the exact matches on the log say nothing about hiding the banner.
    void hideBanner() override {}
};

class AdsTest : public testing_support::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        resetAds();
        config.autoClose = true;  // as in headless runs
        HouseAdNetwork::configure(config);
        // A race scene with nothing but the fake HUD in it. It offers the revive routes and no
        // free gold, which is the difference between a race and the menus that the tests rely on.
        SceneManager::registerScene("TestLevel", 5, [](Scene& scene) {
            scene.createObject("HudMenuManager").addComponent<FakeHud>();
        });
    }
    void TearDown() override {
        MenuTest::TearDown();
        // Cleared after the base teardown, so that anything recorded while that runs goes too.
        resetAds();
    }
    static void resetAds() {
        RecordingMediation::log.clear();
        calls.clear();
    }

    template <class T>
    static T& addToScene(const std::string& name) {
        // The object belongs to the active scene, not the persistent one, so the next scene load
        // takes it and its routes away.
        return SceneManager::activeScene().createObject(name).addComponent<T>();
    }
    static void load(const std::string& scene) {
        SceneManager::loadScene(scene);
        // The frame lets the requested load take place, so callers can look at the new scene
        // straight away.
        frames(1);
    }
    static bool congratsShown() { return shown("CONGRATS_POPUP"); }
    static AdsManager& ads() { return *AdsManager::instance; }
    static AdmobAds& admob() { return *AdmobAds::instance; }

    /// Live components of type T in the active scene and among the objects kept across loads.
    template <class T>
    static size_t findObjectsCount() {
        // Both scenes are searched because the advert objects live on across loads; the active
        // scene alone would miss the survivor and count only a duplicate.
        return SceneManager::activeScene().findObjectsOfType<T>(true).size() +
               SceneManager::persistentScene().findObjectsOfType<T>(true).size();
    }
    static int capturedCount(const std::string& line) {
        auto lines = log::captured();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    /// Whether the captured log holds `lines` in this order (other lines may come between).
    static bool loggedInOrder(const std::vector<std::string>& lines) {
        auto all = log::captured();
        auto at = all.begin();
        for (const std::string& l : lines) {
            // The search resumes one past the previous match, so a repeated line needs an
            // occurrence of its own: asking for A, A in a log of A, B gives false. An empty list
            // gives true.
            at = std::find(at, all.end(), l);
            if (at == all.end()) return false;
            ++at;
        }
        return true;
    }

    // The durations handed to the house network. Tests advance the clock by these plus a small
    // margin, so they keep working when the defaults change.
    HouseAdConfig config;
};

TEST_F(AdsTest, CreationRecordsConsentThenInitialisesAndBothObjectsOutliveSceneLoads) {
    // Has to come before the menu scene opens, because that scene brings the objects whose
    // creation makes the calls under test.
    MediationService::install(std::make_unique<RecordingMediation>());
    openMenuScene();
    EXPECT_THAT(RecordingMediation::log, ElementsAre("consent yes", "initialize"));
    EXPECT_TRUE(log::capturedLine("Init Ads"));
    AdsManager* facade = AdsManager::instance;
    AdmobAds* adapter = AdmobAds::instance;
    ASSERT_NE(facade, nullptr);
    ASSERT_NE(adapter, nullptr);

    load("Information");
    load("UIScene");  // brings a second copy of each, which destroys itself
    // Gives the duplicates one more frame to be gone before they are counted.
    frames(1);
    EXPECT_EQ(AdsManager::instance, facade);
    EXPECT_EQ(AdmobAds::instance, adapter);
    EXPECT_TRUE(isAlive(facade->objectId()));
    EXPECT_EQ(findObjectsCount<AdsManager>(), 1u);
    EXPECT_EQ(findObjectsCount<AdmobAds>(), 1u);
    EXPECT_EQ(capturedCount("Init Ads"), 1);
    // The log has not grown: the duplicates neither recorded consent nor initialised the service
    // again.
    EXPECT_THAT(RecordingMediation::log, ElementsAre("consent yes", "initialize"));
    auto trace = HouseAdNetwork::trace();
    // A search from the end limited to position 0 can only match at the start, so this is a prefix
    // test and the advert id after the words is ignored.
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](auto& l) { return l.rfind("banner created", 0) == 0; }),
              1);
}

TEST_F(AdsTest, FirstShowingOfTheModeSelectionSavesTheFlagAndShowsNothing) {
    openMenuScene();
    ASSERT_FALSE(record().isNotFirstTime);
    // The first call is spent on the flag: it sets and saves isNotFirstTime and shows nothing.
    // Only the two calls further down reach the service, hence a count of 0 here and 2 at the end.
    ads().showChartBoostInterstial();
    EXPECT_EQ(testing_support::CountingMediation::interstitials, 0);
    EXPECT_TRUE(record().isNotFirstTime);
    // Decoded from the file on disk, since the flag in memory would not prove that it was saved.
    auto saved = decodeSave(*Storage::readFile(PlayerDataController::Instance->savePath()));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isNotFirstTime);

    ads().showChartBoostInterstial();
    ads().showChartBoostInterstial();
    EXPECT_EQ(testing_support::CountingMediation::interstitials, 2);
}

TEST_F(AdsTest, AdReadinessAndUnflaggedRequestsGoThroughTheMediationService) {
    openMenuScene();
    EXPECT_FALSE(ads().isAdReady());
    testing_support::CountingMediation::available = true;
    EXPECT_TRUE(ads().isAdReady());

    ads().RequestBanner();
    ads().RequestInterstitial();
    // Requesting an advert must not show one; the counter goes up only for a showing.
    EXPECT_EQ(testing_support::CountingMediation::interstitials, 0);
    load("TestLevel");        // a race: no menu offers free gold there
    ads().ShowRewardedAdd();  // the pause screen's continue, the restart control
    EXPECT_TRUE(log::capturedLine("Go here"));
    // With no flag set and no free-gold route in the scene, the request is not one for a reward,
    // so it becomes a plain interstitial and leaves nothing pending.
    EXPECT_EQ(testing_support::CountingMediation::interstitials, 1);
    EXPECT_FALSE(AdsManager::isRewardedVideoPending());
    // Time passes so that a video started by mistake would have the chance to appear or to report
    // a result.
    runFor(10);
    EXPECT_EQ(HouseAdNetwork::overlayAd(), nullptr);
    EXPECT_FALSE(congratsShown()) << "nothing comes back";
}

// One row of the routing table: the outcome and the two flags go in, the expected screen calls and
// the free-gold pop-up come out.
struct RoutingCase {
    const char* name;
    bool success, isUnLockLevel, isRevive;
    std::vector<std::string> calls;
    bool congrats;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const RoutingCase& c, std::ostream* os) {
    *os << c.name;
}

class AdsRoutingTest : public AdsTest, public testing::WithParamInterface<RoutingCase> {};

TEST_P(AdsRoutingTest, ResultGoesToTheScreenTheFlagsName) {
    const RoutingCase& c = GetParam();
    openMenuScene();
    addToScene<FakeLevelList>("LevelSelectionMenuManager");
    addToScene<FakeHud>("HudMenuManager");
    // A result can enter by either method, and both must route it alike, so the same expectations
    // run twice.
    for (bool viaCompleteMethod : {false, true}) {
        SCOPED_TRACE(viaCompleteMethod ? "CompleteMethod" : "admobRewardedAdCallBack");
        calls.clear();
        // Closes the pop-up that the first pass may have opened; left open, it would make the
        // second pass succeed without showing anything.
        nav().CloseSubMenu();
        AdsManager::isUnLockLevel = c.isUnLockLevel;
        AdsManager::isRevive = c.isRevive;
        if (viaCompleteMethod)
            ads().CompleteMethod(c.success, "house");
        else
            ads().admobRewardedAdCallBack(c.success);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(congratsShown(), c.congrats);
        EXPECT_EQ(AdsManager::isUnLockLevel, c.isUnLockLevel) << "the routing clears no flag";
        EXPECT_EQ(AdsManager::isRevive, c.isRevive);
    }
    // A failing row delivers two failures but expects the line once, so only one of the two entry
    // methods writes it.
    EXPECT_EQ(capturedCount("Video failed to show."), c.success ? 0 : 1);
}

// The rows cover all eight combinations of the three booleans. On success the unlock flag wins
// over the revive flag. On failure only the revive flag matters: it ends the run even when the
// unlock flag is set, and a failed unlock or free gold calls no screen.
INSTANTIATE_TEST_SUITE_P(
    Table, AdsRoutingTest,
    testing::Values(RoutingCase{"FreeGold", true, false, false, {}, true},
                    RoutingCase{"Unlock", true, true, false, {"unlock"}, false},
                    RoutingCase{"Revive", true, false, true, {"revive"}, false},
                    RoutingCase{"UnlockBeforeRevive", true, true, true, {"unlock"}, false},
                    RoutingCase{"FailureUnflagged", false, false, false, {}, false},
                    RoutingCase{"FailureUnlock", false, true, false, {}, false},
                    RoutingCase{"FailureEndsRun", false, false, true, {"reviveFailed"}, false},
                    RoutingCase{
                        "FailureEndsRunDespiteUnlock", false, true, true, {"reviveFailed"}, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AdsTest, ARouteWhoseScreenIsAbsentLogsAndDoesNothing) {
    openMenuScene();
    AdsManager::isRevive = true;
    ads().admobRewardedAdCallBack(true);
    ads().admobRewardedAdCallBack(false);
    // isRevive is still set here, so the unlock message also shows that the unlock flag is looked
    // at first.
    AdsManager::isUnLockLevel = true;
    ads().admobRewardedAdCallBack(true);
    EXPECT_TRUE(loggedInOrder({"Rewarded advert: no HUD is open to revive the run",
                               "Rewarded advert: no HUD is open to end the run",
                               "Rewarded advert: no level list is open to unlock the level"}));
    EXPECT_FALSE(congratsShown());

    load("TestLevel");  // no menu there
    // With both flags clear a success falls through to the free-gold pop-up, the one route that
    // needs a menu.
    AdsManager::isRevive = false;
    AdsManager::isUnLockLevel = false;
    ads().admobRewardedAdCallBack(true);
    EXPECT_TRUE(log::capturedLine("Rewarded advert: no menu is open to show CONGRATS_POPUP"));
    EXPECT_THAT(calls, IsEmpty());
}

// A flag outlives the routing of its result; what clears it is the screen withdrawing its route as
// it is destroyed. The last part leaves that withdrawal out to show the second line of defence,
// the check on the owner itself.
TEST_F(AdsTest, AStaleFlagNeverReachesAScreenOfAnotherScene) {
    openMenuScene();
    addToScene<FakeLevelList>("LevelSelectionMenuManager");
    AdsManager::isUnLockLevel = true;  // the level list's unlock by advert
    ads().admobRewardedAdCallBack(true);
    EXPECT_THAT(calls, ElementsAre("unlock"));
    EXPECT_TRUE(AdsManager::isUnLockLevel);

    load("TestLevel");  // the level list goes, and its flag with it
    EXPECT_FALSE(AdsManager::isUnLockLevel);
    AdsManager::isRevive = true;  // the revive screen's accept
    ads().admobRewardedAdCallBack(true);
    EXPECT_THAT(calls, ElementsAre("unlock", "revive"));

    // isRevive is still set from the success above, so this failure goes to the HUD and adds
    // reviveFailed.
    ads().admobRewardedAdCallBack(false);  // a later failed revive advert
    load("UIScene");                       // the HUD goes: isRevive goes
    EXPECT_FALSE(AdsManager::isRevive);
    // Neither flag is set any more, so the success counts as free gold and the menu shows its
    // pop-up; `calls` gains nothing from it.
    ads().admobRewardedAdCallBack(true);
    EXPECT_TRUE(congratsShown());
    EXPECT_THAT(calls, ElementsAre("unlock", "revive", "reviveFailed"));

    // A screen that forgets to remove its route is still never called once it is gone.
    addToScene<FakeLevelList>("LevelSelectionMenuManager").forgetsToRemove = true;
    AdsManager::isUnLockLevel = true;
    load("TestLevel");
    // The flag stays because nobody withdrew the route. The result is therefore still aimed at the
    // level list, and only the owner's absence keeps the callback from running.
    EXPECT_TRUE(AdsManager::isUnLockLevel);
    ads().admobRewardedAdCallBack(true);
    EXPECT_THAT(calls, ElementsAre("unlock", "revive", "reviveFailed"));
    EXPECT_TRUE(log::capturedLine("Rewarded advert: no level list is open to unlock the level"));
}

// What the simulated player asks for; it decides which flag, if any, is set before the request.
enum class Ask { Revive, Unlock, FreeGold };

// `ending` matters only once a video has loaded, so the rows whose load fails simply carry Watch.
struct FlowCase {
    const char* name;
    Ask ask;
    LoadMode loads;
    RewardedMode ending;
    std::vector<std::string> calls;
    bool congrats = false;  // the free gold's pop-up
    bool noVideo = false;   // the menus' notice that no video came
};
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class AdsFlowTest : public AdsTest, public testing::WithParamInterface<FlowCase> {};

TEST_P(AdsFlowTest, ARequestForARewardPlaysARewardedVideoAndRoutesItsResult) {
    const FlowCase& c = GetParam();
    openMenuScene();
    // Both fake screens are present in every row, so a result sent to the wrong one shows up in
    // `calls`.
    addToScene<FakeLevelList>("LevelSelectionMenuManager");
    addToScene<FakeHud>("HudMenuManager");
    // Both modes are set before the request so that they govern its load and its ending.
    HouseAdNetwork::setLoadMode(c.loads);
    HouseAdNetwork::setRewardedMode(c.ending);
    // Free gold sets no flag: the menu's free-gold route makes it a rewarded request.
    if (c.ask == Ask::Revive) AdsManager::isRevive = true;
    if (c.ask == Ask::Unlock) AdsManager::isUnLockLevel = true;

    ads().ShowRewardedAdd();
    EXPECT_TRUE(log::capturedLine("Go here"));
    EXPECT_EQ(testing_support::CountingMediation::interstitials, 0) << "no interstitial";
    // Pending from the moment of the request, although nothing has loaded yet.
    EXPECT_TRUE(AdsManager::isRewardedVideoPending());
    ads().ShowRewardedAdd();  // a second press while the first is on its way changes nothing
    // The margin of 0.1 s steps just past the end of the load, when a video is on screen or the
    // failure is already known.
    runFor(config.loadSeconds + 0.1f);
    if (c.loads == LoadMode::Normal) {
        ASSERT_NE(HouseAdNetwork::overlayAd(), nullptr);
        EXPECT_EQ(HouseAdNetwork::overlayAd()->format(), AdFormat::RewardedVideo);
        EXPECT_THAT(calls, IsEmpty()) << "no result before the video ends";
    }
    runFor(config.rewardedSeconds + 0.5f);
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(AdsManager::isRewardedVideoPending());
    EXPECT_EQ(congratsShown(), c.congrats);
    EXPECT_EQ(shown("NO_VIDEO_POPUP"), c.noVideo);
}

// A revive that fails ends the run whatever the cause. The other two requests call no screen on
// failure: they show the no-video notice when nothing loaded and stay silent when the player
// closed the video early. UnlockNoFill therefore ends in false, true: no congratulations, but the
// notice.
INSTANTIATE_TEST_SUITE_P(
    Flows, AdsFlowTest,
    testing::Values(
        FlowCase{"ReviveWatched", Ask::Revive, LoadMode::Normal, RewardedMode::Watch, {"revive"}},
        FlowCase{"ReviveClosedEarly",
                 Ask::Revive,
                 LoadMode::Normal,
                 RewardedMode::Close,
                 {"reviveFailed"}},
        FlowCase{
            "ReviveNoFill", Ask::Revive, LoadMode::NoFill, RewardedMode::Watch, {"reviveFailed"}},
        FlowCase{"ReviveNetworkError",
                 Ask::Revive,
                 LoadMode::Fail,
                 RewardedMode::Watch,
                 {"reviveFailed"}},
        FlowCase{"UnlockWatched", Ask::Unlock, LoadMode::Normal, RewardedMode::Watch, {"unlock"}},
        FlowCase{"UnlockClosedEarly", Ask::Unlock, LoadMode::Normal, RewardedMode::Close, {}},
        FlowCase{
            "UnlockNoFill", Ask::Unlock, LoadMode::NoFill, RewardedMode::Watch, {}, false, true},
        FlowCase{"FreeGoldWatched", Ask::FreeGold, LoadMode::Normal, RewardedMode::Watch, {}, true},
        FlowCase{"FreeGoldClosedEarly", Ask::FreeGold, LoadMode::Normal, RewardedMode::Close, {}},
        FlowCase{"FreeGoldNoFill",
                 Ask::FreeGold,
                 LoadMode::NoFill,
                 RewardedMode::Watch,
                 {},
                 false,
                 true},
        FlowCase{"FreeGoldNetworkError",
                 Ask::FreeGold,
                 LoadMode::Fail,
                 RewardedMode::Watch,
                 {},
                 false,
                 true}),
    [](const auto& row) { return std::string(row.param.name); });

// Leaving the race clears isRevive along with the HUD's route. Judged by the flags at its arrival,
// the late success would look like free gold, so the result has to be tied to the screen that
// asked for it.
TEST_F(AdsTest, AResultArrivingAfterItsScreenWentIsDropped) {
    openMenuScene();
    load("TestLevel");
    AdsManager::isRevive = true;
    ads().ShowRewardedAdd();
    runFor(config.loadSeconds + 1);  // the video is playing
    load("UIScene");                 // the player left for the menus
    runFor(config.rewardedSeconds);
    EXPECT_FALSE(AdsManager::isRewardedVideoPending());
    EXPECT_TRUE(
        log::capturedLine("Rewarded advert result dropped: the screen that asked for it is gone"));
    EXPECT_FALSE(congratsShown()) << "a revive's reward never pays free gold";
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(AdsTest, AdapterStartRequestsBannerThenInterstitialThenShowsTheBanner) {
    openMenuScene();
    // Copied right after the scene opens, before the load time has passed, so it shows the order
    // of the requests.
    auto trace = HouseAdNetwork::trace();
    EXPECT_THAT(
        trace,
        ElementsAre("banner created " + Settings::getString("admob_banner_id"), "banner load",
                    "interstitial created " + Settings::getString("admob_interstitial_id"),
                    "interstitial load", "banner show"));
    ASSERT_NE(admob().bannerView, nullptr);
    EXPECT_EQ(admob().bannerView->position(), AdPosition::Top);
    EXPECT_EQ(admob().bannerView->size(), AdSize::banner());
    EXPECT_FALSE(admob().IsInterstitialAvailable());
    // Availability changes with the clock, not with the request: the interstitial is not ready
    // before this wait and is ready after it.
    runFor(config.loadSeconds + 0.1f);
    EXPECT_TRUE(loggedInOrder(
        {"HandleAdLoaded event received.", "HandleInterstitialLoaded event received."}));
    EXPECT_TRUE(HouseAdNetwork::bannerShown());
    EXPECT_TRUE(admob().IsInterstitialAvailable());
    admob().HideBanner();
    EXPECT_FALSE(HouseAdNetwork::bannerShown());
    admob().ShowBanner();
    EXPECT_TRUE(HouseAdNetwork::bannerShown());
}

TEST_F(AdsTest, AdapterLogsItsInterstitialAndBannerEventsWordForWord) {
    openMenuScene();
    runFor(config.loadSeconds + 0.1f);
    admob().ShowInterstitial();  // shows the loaded one and loads a fresh one at once
    EXPECT_EQ(HouseAdNetwork::trace().back(), "interstitial load");
    // The overlay needs a frame to put its button up before the click.
    frames(1);
    click("AdLearnMore");
    runFor(config.interstitialSeconds + 0.1f);
    // One click on the strip accounts for three of the lines below: opened, left application and
    // closed.
    click("AdBanner");
    // Switched only now because a load was already under way during the first showing; switched
    // earlier, that load would have found no advert and there would be nothing to show next.
    HouseAdNetwork::setLoadMode(LoadMode::NoFill);
    admob().ShowInterstitial();  // the fresh one has loaded; its successor finds no advert
    runFor(config.interstitialSeconds + 0.1f);
    EXPECT_TRUE(loggedInOrder({
        "HandleInterstitialOpened event received",
        "HandleInterstitialLeftApplication event received",
        "HandleInterstitialClosed event received",
        "HandleAdOpened event received",
        "HandleAdLeftApplication event received",
        "HandleAdClosed event received",
        "HandleInterstitialFailedToLoad event received with message: No fill",
    }));
    // Two loads succeeded: the one made at start and the one begun by the first showing. The third
    // met NoFill.
    EXPECT_EQ(capturedCount("HandleInterstitialLoaded event received."), 2);

    admob().ShowInterstitial();  // nothing loaded
    EXPECT_TRUE(log::capturedLine("Interstitial is not ready yet."));
    EXPECT_EQ(HouseAdNetwork::trace().back(), "interstitial load") << "a new load at once";
}

TEST_F(AdsTest, HouseAdvertsInstalledAtStartUpSpeakOfTheGame) {
    HouseAdverts::install(true);
    openMenuScene();
    // Asks the network for its duration, because install runs after the fixture's own configure
    // and may have replaced those settings.
    runFor(HouseAdNetwork::config().loadSeconds + 0.1f);
    auto* strip = ScriptRunner::findObject("AdBanner");
    ASSERT_TRUE(strip && strip->activeInHierarchy());
    EXPECT_EQ(strip->getComponent<ui::Button>()->caption, "Varnok: new tracks in the sky");
    admob().ShowInterstitial();
    ASSERT_TRUE(shown("AdOverlay"));
    EXPECT_EQ(ScriptRunner::findObject("AdTitle")->getComponent<ui::Label>()->text, "VARNOK");
    EXPECT_EQ(ScriptRunner::findObject("AdText")->getComponent<ui::Label>()->text,
              "New tracks in the sky: race them today");
}

TEST_F(AdsTest, AdapterRewardedVideoRoutesTrueWhenWatchedAndLogsFailures) {
    openMenuScene();
    EXPECT_FALSE(admob().IsVideoAvailable());
    // Goes to the adapter directly, past the facade, so no flag is set and nothing counts as
    // pending.
    admob().RequestVideoAd();
    EXPECT_EQ(HouseAdNetwork::trace().back(),
              "rewarded video load " + Settings::getString("admob_rewarded_id") + " test device " +
                  Settings::getString("admob_test_device"));
    runFor(config.loadSeconds + 0.1f);
    EXPECT_TRUE(log::capturedLine("HandleVideoAdLoaded event received."));
    ASSERT_TRUE(admob().IsVideoAvailable());
    admob().showVideoAd();
    runFor(config.rewardedSeconds + 0.5f);
    EXPECT_TRUE(congratsShown()) << "no flag set: the free-gold pop-up";
    // Lines are compared whole, so this also fixes that nothing follows the colon and space in the
    // reward line.
    EXPECT_TRUE(loggedInOrder({"HandleAdOpened event received",
                               "User rewarded with: ", "HandleVideoAdClosed event received"}));

    HouseAdNetwork::setLoadMode(LoadMode::Fail);
    // Loads through the shared video object and not the adapter; the line checked below comes from
    // the adapter's handler all the same.
    RewardedVideoAd::instance()->loadAd(AdRequest::Builder().build(), "ca-app-pub-1/2");
    frames(2);
    EXPECT_TRUE(
        log::capturedLine("HandleFailedToReceiveAd event received with message: Network error"));
}

// No frame runs after the component is added, so its start has not happened and there is no banner
// view yet. The empty trace shows that none of the calls got through to the network.
TEST_F(AdsTest, AdapterOperationsBeforeItsStartDoNothing) {
    AdmobAds& a = addToScene<AdmobAds>("AdmobAds");
    a.HideBanner();
    a.ShowBanner();
    a.showVideoAd();
    EXPECT_EQ(a.bannerView, nullptr);
    EXPECT_FALSE(a.IsInterstitialAvailable());
    EXPECT_FALSE(a.IsVideoAvailable());
    EXPECT_THAT(HouseAdNetwork::trace(), IsEmpty());
}

}  // namespace
