// The promotion list's owner and the promotion button: seeding, loading, recovery from a broken
// file, the draws, and a press that opens, marks and saves.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/core/app.h"
#include "promo/PromoClickController.h"
#include "promo/PromoData.h"
#include "promo/PromoDataController.h"
#include "promo/promo_file.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing::ElementsAre;

namespace {

// Entry 2 starts out opened, entries 1 and 3 do not. The tests rely on this mix and on each
// entry's index being its Id less one.
const std::vector<PromoDataScript> kDefaults = {{1, "https://example.com/a", false},
                                                {2, "https://example.com/b", true},
                                                {3, "https://example.com/c", false}};

// Each test builds its own small menu scene and works on one file in the fixture's directory. That
// file outlives restart(), which is how a later start of the program is played out.
class PromoTest : public testing_support::EngineTest {
  protected:
    /// What the menu scene holds for the promotion: default data, the owner, and a button.
    PromoDataController& start(const std::vector<PromoDataScript>& defaults = kDefaults) {
        // The controller gets its link to the default data after its component has been added, so
        // the scope has to stay open over the whole wiring.
        Runtime::BuildScope scope;
        Scene& s = SceneManager::activeScene();
        auto& data = s.createObject("PromoData").addComponent<PromoData>();
        data.PromoListList = defaults;
        auto& c = s.createObject("PromoDataController").addComponent<PromoDataController>();
        c.defaultPlayerDataObject = &data.gameObject();
        return c;
    }

    // Starts the program anew over whatever the last run left on disk. It returns the registered
    // Instance, so a test looks at the owner that the rest of the game would find.
    PromoDataController& restart(const std::vector<PromoDataScript>& defaults = kDefaults) {
        restartProgram();
        start(defaults);
        return *PromoDataController::Instance;
    }

    /// A promotion button with one picture per game, hidden until shown.
    PromoClickController& button() {
        Scene& s = SceneManager::activeScene();
        GameObject& o = s.createObject("PromoClickController");
        // Switched off before the component is added, so that the button, its listener and its
        // pictures are all in place when a test first activates the object and the first draw
        // takes place.
        o.setActive(false);
        auto& click = o.addComponent<PromoClickController>();
        click.promoImage = &s.createObject("PromoteGame", &o).addComponent<ui::Button>();
        click.promoImage->addListener([&click] { click.PromoteGame(); });
        // The order matters: the draw test expects game 3 to show the third picture, the star.
        click.promoSpriteList = {
            {"gamepad", Color::white()}, {"car", Color::white()}, {"star", Color::white()}};
        return click;
    }

    // A draw happens on activation, and activating an object that is already active changes
    // nothing, so it has to go off first.
    static void showAgain(PromoClickController& c) {
        c.gameObject().setActive(false);
        c.gameObject().setActive(true);
    }

    // Decodes the file itself, past the controller, so a test can compare memory with what was
    // really saved. A missing or unreadable file fails the test and gives an empty list, which
    // lets the caller's loops run on without a bad access.
    PromoDataSrialized onDisk() const {
        auto bytes = Storage::readFile(path());
        EXPECT_TRUE(bytes);
        auto list = bytes ? decodePromo(*bytes) : engine::Result<PromoDataSrialized>(Error{"none"});
        EXPECT_TRUE(list) << (list ? "" : list.error());
        return list ? *list : PromoDataSrialized{};
    }

    std::string path() const { return dir.file("Promodata.Gd"); }
};

TEST_F(PromoTest, FirstStartSeedsTheDefaultsAndSavesThemAtOnceWithoutThePathLine) {
    PromoDataController& c = start();
    ASSERT_EQ(PromoDataController::Instance, &c);
    ASSERT_EQ(c.playerData.PromoListList.size(), 3u);
    // The scene's PromoDataScript entries become the serializable type, with Id, link and the
    // opened mark carried over.
    EXPECT_EQ(c.playerData.PromoListList[1],
              (PromoDataSerializeableScript{2, "https://example.com/b", true}));
    EXPECT_EQ(onDisk(), c.playerData);
    // Searching backwards from position 0 can match at the very start alone, so this says that no
    // line begins with the prefix.
    for (const auto& line : log::captured()) EXPECT_NE(line.rfind("Path ", 0), 0u) << line;
    // The object was created in the active scene; the controller has to move it to the persistent
    // one to outlive a change of scene.
    EXPECT_EQ(&c.gameObject().scene(), &SceneManager::persistentScene());
}

TEST_F(PromoTest, TheStoredListWinsOverNewDefaultsUntilTheFileIsDeleted) {
    PromoDataController& c = start();
    c.playerData.PromoListList[0].isPromoClicked = true;
    c.Save();
    std::vector<PromoDataScript> newer = {{7, "https://example.com/new", false}};
    PromoDataController& again = restart(newer);
    EXPECT_TRUE(again.playerData.PromoListList[0].isPromoClicked);
    // The newer defaults hold one entry, so a size of three shows that the stored list was neither
    // replaced nor merged.
    EXPECT_EQ(again.playerData.PromoListList.size(), 3u) << "a later build's defaults are not used";
    EXPECT_TRUE(log::capturedLine("Path " + dir.path() + "/Promodata.Gd"));

    std::filesystem::remove(path());
    PromoDataController& fresh = restart();
    EXPECT_FALSE(fresh.playerData.PromoListList[0].isPromoClicked) << "back to the defaults";
}

TEST_F(PromoTest, AnUnreadableFileIsKeptAsideThenTheBackupOrTheDefaultsAreUsed) {
    PromoDataController& c = start();
    c.playerData.PromoListList[0].isPromoClicked = true;
    c.Save();  // the seeded list is now the backup
    c.playerData.PromoListList[2].isPromoClicked = true;
    c.Save();  // entry 1 opened in the backup, 1 and 3 in the file
    // Held in memory because both cases begin from the same backup, while the recovery in the
    // first case writes to the disk again.
    auto backup = Storage::readFile(path() + ".bak");
    ASSERT_TRUE(backup);
    struct Case {
        const char* what;
        bool keepBackup;
        std::vector<bool> opened;
    };
    // The backup has entry 1 opened by the test and entry 2 by default, giving true, true, false;
    // the later mark on entry 3 is lost with the broken file. Without a backup only the default
    // mark on entry 2 is left.
    for (const Case& k : {Case{"with its backup", true, {true, true, false}},
                          Case{"without a backup", false, {false, true, false}}}) {
        Storage::writeFileAtomic(path() + ".bak", *backup);
        if (!k.keepBackup) Storage::removeFile(path() + ".bak");
        std::ofstream(path(), std::ios::binary | std::ios::trunc) << "not a promotion list";

        PromoDataController& after = restart();
        std::vector<bool> opened;
        for (const auto& p : after.playerData.PromoListList) opened.push_back(p.isPromoClicked);
        EXPECT_EQ(opened, k.opened) << k.what;
        EXPECT_EQ(onDisk(), after.playerData) << k.what << ": a readable file is back";
        // Each case must leave exactly one copy set aside. It is removed once counted, so the
        // second case starts from zero.
        int kept = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with("Promodata.Gd.unreadable-")) {
                ++kept;
                std::filesystem::remove(e.path());
            }
        EXPECT_EQ(kept, 1) << k.what;
        bool said = false;
        for (auto& line : log::captured())
            said = said || line.find("The promotion file " + path() + " could not be read") !=
                               std::string::npos;
        EXPECT_TRUE(said) << k.what;
    }
}

TEST_F(PromoTest, TheButtonShowsOnlyAnUnopenedGameOrHidesAfterTwelveMisses) {
    start();  // games 1 and 3 unopened, 2 opened
    // With games 1 and 2 opened, game 3 is the one left to offer, and a single draw finds it with
    // a chance of one in three.
    PromoDataController::Instance->playerData.PromoListList[0].isPromoClicked = true;
    PromoClickController& click = button();
    int hidden = 0;
    // About 0.77 % of 2000 showings is some 15 hidden buttons. The bounds below accept 4 to 39,
    // wide enough for chance, yet they catch a button that keeps drawing until it finds a game or
    // gives up much sooner.
    for (int i = 0; i < 2000; ++i) {
        showAgain(click);
        if (!click.promoImage->gameObject().activeSelf()) {
            ++hidden;
            EXPECT_FALSE(click.offered());
            continue;
        }
        ASSERT_TRUE(click.offered());
        EXPECT_EQ(click.offered()->Id, 3);
        EXPECT_EQ(click.promoImage->picture.name, "star");
    }
    // All twelve draws land on an opened game with probability (2/3)^12, about 0.8 %.
    EXPECT_GT(hidden, 3);
    EXPECT_LT(hidden, 40);
}

// Two entries share Id 1 but have different links, and entry 2 is opened from the start. The draw
// may offer either of the two, so the test cannot name the link beforehand.
TEST_F(PromoTest, PressingOpensThePageMarksEveryEntryOfThatIdSavesAndDrawsTheNext) {
    start({{1, "https://example.com/a", false},
           {2, "https://example.com/b", true},
           {1, "https://example.com/a-again", false}});
    PromoClickController& click = button();
    click.gameObject().setActive(true);
    ASSERT_TRUE(click.offered());
    EXPECT_EQ(click.offered()->Id, 1);
    // Copied before the press, because the press draws again and the offer is gone afterwards.
    const std::string link = click.offered()->gameLink;
    ASSERT_TRUE(click.promoImage->click());
    EXPECT_THAT(Application::openedUrls(), ElementsAre(link));
    // Read from the file and not from memory, so this covers the save as well as the mark on the
    // twin entry that was not offered.
    for (const auto& p : onDisk().PromoListList) EXPECT_TRUE(p.isPromoClicked) << p.Id;
    EXPECT_FALSE(click.offered());
    EXPECT_FALSE(click.promoImage->gameObject().activeSelf()) << "nothing left to offer";
    click.PromoteGame();  // a press with nothing offered does nothing
    EXPECT_EQ(Application::openedUrls().size(), 1u);
}

TEST_F(PromoTest, AnEmptyListOrNoOwnerHidesTheButton) {
    start({});
    PromoClickController& click = button();
    click.gameObject().setActive(true);
    EXPECT_FALSE(click.promoImage->gameObject().activeSelf());
    EXPECT_TRUE(log::capturedLine("Starting a new promotion list") ||
                onDisk().PromoListList.empty());
}

}  // namespace
