/*
 * Drives the assertion policy that logs a failure and carries on, then checks engine calls whose
 * failed checks have to leave the engine in a usable state. Failures are counted per file and
 * line, and the captured log shows which of them produced text. The fixture swaps the handler
 * around each test, so a test that wants the default policy has to reset it again itself. The
 * later tests break one rule at a time in the object tree and the scene registry, then compare
 * both the resulting state and the number of log lines.
 */
#include <gmock/gmock.h>

#include <string>

#include "support/engine_fixture.h"

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Runs with the release policy installed, so that failed checks return and recoveries run.
class AssertTest : public testing_support::EngineTest {
  protected:
    // The handler is installed after the reset because the reset also puts the default policy
    // back; in the other order the tests would run under that default.
    void SetUp() override {
        EngineTest::SetUp();
        resetAssertsForTest();
        setAssertHandler(logOnceOnAssert);
    }
    void TearDown() override {
        resetAssertsForTest();
        EngineTest::TearDown();
    }
};

TEST_F(AssertTest, ReleasePolicyLogsTheFirstFailureAtASiteAndCountsTheRest) {
    // Three failures at a.cpp:10 give one log line and a count of 3. The next two calls share
    // either the file or the line number with it, yet each counts as a new site and is logged.
    for (int i = 0; i < 3; ++i) logOnceOnAssert("n > 0", "needs a positive n", "a.cpp", 10);
    logOnceOnAssert("id", "no such id", "a.cpp", 11);
    logOnceOnAssert("n > 0", "needs a positive n", "b.cpp", 10);
    EXPECT_THAT(log::captured(),
                ElementsAre("assertion failed: n > 0 (needs a positive n) at a.cpp:10; going on",
                            "assertion failed: id (no such id) at a.cpp:11; going on",
                            "assertion failed: n > 0 (needs a positive n) at b.cpp:10; going on"));
    EXPECT_EQ(assertFailuresAt("a.cpp", 10), 3);
    EXPECT_EQ(assertFailuresAt("a.cpp", 11), 1);
    EXPECT_EQ(assertFailuresAt("b.cpp", 10), 1);
    EXPECT_EQ(assertFailuresAt("a.cpp", 12), 0);

    resetAssertsForTest();
    EXPECT_EQ(assertFailuresAt("a.cpp", 10), 0);
}

TEST_F(AssertTest, ACheckIsItsConditionAndBuildsItsMessageOnlyOnFailure) {
    int built = 0;
    auto message = [&] {
        ++built;
        return std::string("two is not three");
    };
    int one = 1;
    EXPECT_TRUE(ENGINE_CHECK(one + 1 == 2, message()));
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(log::captured().empty());

    // The check has to stay on the line directly after this one, since its failure is looked up by
    // that exact line number.
    const int line = __LINE__ + 1;
    EXPECT_FALSE(ENGINE_CHECK(one + 1 == 3, message()));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(assertFailuresAt(__FILE__, line), 1);
    // This one is fatal because the next line reads element 0.
    ASSERT_EQ(log::captured().size(), 1u);
    EXPECT_THAT(log::captured()[0], HasSubstr("one + 1 == 3 (two is not three) at "));
}

TEST_F(AssertTest, TheDefaultPolicyFollowsTheBuild) {
    resetAssertsForTest();
#ifdef NDEBUG
    // What players run: logged, and the program goes on.
    EXPECT_FALSE(ENGINE_CHECK(false, "release builds go on"));
    EXPECT_EQ(log::captured().size(), 1u);
#else
    // The threadsafe style runs the death test in a freshly started process, so it doesn't depend
    // on forking one that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)ENGINE_CHECK(false, "debug builds stop"), "");
#endif
}

TEST_F(AssertTest, TreeChangesThatWouldBreakTheTreeAreRefused) {
    Scene& scene = SceneManager::activeScene();
    Scene& kept = SceneManager::persistentScene();
    GameObject& root = scene.createObject("root");
    GameObject& child = scene.createObject("child", &root);
    GameObject& elsewhere = kept.createObject("elsewhere");

    // A parent from another scene: the object is made a root of its own scene.
    GameObject& stray = kept.createObject("stray", &root);
    EXPECT_EQ(stray.transform().parent(), nullptr);
    EXPECT_EQ(root.transform().childCount(), 1);

    // A cycle, or a parent in another scene: the tree stays as it was.
    root.transform().setParent(&child.transform());
    EXPECT_EQ(root.transform().parent(), nullptr);
    EXPECT_EQ(child.transform().parent(), &root.transform());
    child.transform().setParent(&elsewhere.transform());
    EXPECT_EQ(child.transform().parent(), &root.transform());
    EXPECT_EQ(elsewhere.transform().childCount(), 0);

    // A layer out of range is clamped.
    root.setLayer(40);
    EXPECT_EQ(root.layer(), 31);

    // The four are the stray's foreign parent, the cycle, the child's foreign parent and the
    // layer. Each must come from its own check site, as a repeated site would log once and lower
    // the count.
    EXPECT_EQ(log::captured().size(), 4u) << "one line per broken assumption";
}

TEST_F(AssertTest, ASecondSceneWithATakenNameOrBuildIndexIsRefused) {
    // The second call clashes by name and the third by build index. Neither may leave anything
    // behind, so index 1 stays unnamed and "Level" stays unknown.
    SceneManager::registerScene("Menu", 0, [](Scene& s) { s.createObject("first"); });
    SceneManager::registerScene("Menu", 1, [](Scene& s) { s.createObject("second"); });
    SceneManager::registerScene("Level", 0, [](Scene& s) { s.createObject("third"); });
    EXPECT_EQ(SceneManager::buildIndexOf("Menu"), 0);
    EXPECT_EQ(SceneManager::nameOf(1), "");
    EXPECT_FALSE(SceneManager::hasScene("Level"));
    EXPECT_EQ(log::captured().size(), 1u) << "both refusals come from one check";
    // Loading shows which builder was kept: the first one's object exists and the second one's
    // doesn't.
    Runtime::loadSceneNow("Menu");
    EXPECT_NE(SceneManager::activeScene().findByName("first"), nullptr);
    EXPECT_EQ(SceneManager::activeScene().findByName("second"), nullptr);
}

}  // namespace
