/*
 * Checks how one scene replaces another, through queued, immediate and background loads. Each test
 * starts from two registered scenes whose builders make a counted root and a plain child, so the
 * global counter tells how many old scenes were torn down. Requests are made first and frames run
 * afterwards, because a queued load takes effect as a frame ends. Objects moved to the persistent
 * scene are followed across such changes.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// A global, since the components that raise it are gone by the time it is read.
int g_destroyed = 0;

struct Counter : Component {
    void onDestroy() override { ++g_destroyed; }
};

class ScenesTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_destroyed = 0;
        for (auto [name, index] : {std::pair{"Menu", 0}, std::pair{"Level", 1}})
            SceneManager::registerScene(name, index, [n = std::string(name)](Scene& s) {
                s.createObject(n + "Root").addComponent<Counter>();
                // The lookup works while the scene is still being built, provided the root is made
                // first. The child carries no counter, so tearing down one scene adds exactly 1.
                s.createObject(n + "Child", s.findByName(n + "Root"));
            });
    }
};

TEST_F(ScenesTest, LoadsTakeEffectAtTheEndOfTheFrame) {
    Runtime::loadSceneNow("Menu");
    EXPECT_EQ(SceneManager::activeScene().name(), "Menu");
    EXPECT_EQ(SceneManager::activeScene().buildIndex(), 0);

    // Static because a member function of a local class can't use the automatic variables of the
    // function around it.
    static bool stillOld = false;
    struct Loader : Component {
        void onUpdate() override {
            SceneManager::loadScene("Level");
            stillOld = SceneManager::activeScene().name() == "Menu";
        }
    };
    SceneManager::activeScene().createObject("loader").addComponent<Loader>();
    frames(1);
    EXPECT_TRUE(stillOld);
    EXPECT_EQ(SceneManager::activeScene().name(), "Level");
    EXPECT_EQ(g_destroyed, 1);  // MenuRoot went with its scene
    EXPECT_NE(findByName("LevelChild"), nullptr);

    // Reload of the active scene by build index builds it afresh.
    ObjectId before = findByName("LevelRoot")->id();
    SceneManager::loadScene(SceneManager::activeScene().buildIndex());
    frames(1);
    EXPECT_NE(findByName("LevelRoot")->id(), before);

    // The request is dropped with a log line and the current scene stays loaded.
    SceneManager::loadScene("Nowhere");
    frames(1);
    EXPECT_EQ(SceneManager::activeScene().name(), "Level");
    EXPECT_TRUE(log::capturedLine("no scene named \"Nowhere\""));
}

TEST_F(ScenesTest, SurvivingObjectsCrossLoadsAndStayFindable) {
    Runtime::loadSceneNow("Menu");
    auto& keeper = SceneManager::activeScene().createObject("Keeper");
    keeper.setTag("Keeper");
    SceneManager::activeScene().createObject("KeeperChild", &keeper);
    // The object moves to the persistent scene and takes its child along. Its address doesn't
    // change, so the reference held here remains usable after both loads.
    dontDestroyOnLoad(keeper);
    SceneManager::loadScene("Level");
    frames(1);
    EXPECT_EQ(findWithTag("Keeper"), &keeper);
    EXPECT_NE(findByName("KeeperChild"), nullptr);
    EXPECT_EQ(&keeper.scene(), &SceneManager::persistentScene());
    SceneManager::loadScene("Menu");
    frames(1);
    EXPECT_EQ(findWithTag("Keeper"), &keeper);
}

TEST_F(ScenesTest, BackgroundLoadsReportProgressAndKeepTheOldSceneRunning) {
    Runtime::loadSceneNow("Menu");
    EXPECT_EQ(SceneManager::backgroundLoad(), nullptr);
    auto load = SceneManager::loadSceneAsync("Level");
    EXPECT_FLOAT_EQ(load->progress(), 0);
    std::vector<float> progress;
    while (!load->isDone()) {
        EXPECT_EQ(SceneManager::activeScene().name(), "Menu");
        EXPECT_EQ(SceneManager::backgroundLoad(), load) << "what a loading screen follows";
        frames(1);
        progress.push_back(load->progress());
        // Without this limit a load that never finishes would hang the test; now the tenth frame
        // fails it.
        ASSERT_LT(progress.size(), 10u);
    }
    EXPECT_EQ(SceneManager::activeScene().name(), "Level");
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // At least two frames are needed, otherwise the old scene was never seen running during the
    // load.
    EXPECT_GT(progress.size(), 1u);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(SceneManager::backgroundLoad(), nullptr);

    // An immediate load wins over one still in the background.
    auto slow = SceneManager::loadSceneAsync("Menu");
    SceneManager::loadScene("Level");
    frames(3);
    EXPECT_EQ(SceneManager::activeScene().name(), "Level");
    EXPECT_FALSE(slow->isDone());
}

}  // namespace
