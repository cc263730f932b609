/*
 * Pins down how real frame time becomes game time, and when fixed steps, delayed calls and
 * routines run within a frame. Probe components and a scene system write to shared lists, which
 * the tests compare after running a chosen number of frames or seconds. Delayed calls follow
 * scaled time, while routines can wait in scaled or real time. Hiding an object stops its routines
 * but keeps its delayed calls, and destroying it drops those calls as well.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;
using testing::ElementsAre;

namespace {

std::vector<std::string> g_order;

class LoopProbe : public Component {
  public:
    LoopProbe() {
        defineOperation("Later", [] { g_order.push_back("call"); });
    }
    // It waits before its first entry, so the frame that starts it shows no "routine".
    Routine routine() {
        for (;;) {
            co_await nextFrame();
            g_order.push_back("routine");
        }
    }

  protected:
    void onStart() override {
        g_order.push_back("start");
        startRoutine(routine());
    }
    void onFixedUpdate() override { g_order.push_back("fixed"); }
    void onUpdate() override {
        g_order.push_back("update");
        // Every update asks for another call, so in a steady state each frame runs the one
        // requested by the frame before.
        invoke("Later", 0);
    }
};

struct ProbeSystem : SceneSystem {
    explicit ProbeSystem(Scene&) {}
    void fixedStep(float dt) override {
        g_order.push_back("world " + std::to_string(dt).substr(0, 4));
    }
    void lateFrame() override { g_order.push_back("late"); }
};

class TimingTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_order.clear();
    }
};

TEST_F(TimingTest, FrameClockFeedsFixedStepsFromScaledTime) {
    struct Row {
        float frame, scale;
        int frames, steps;
    };
    // A fixed step is 0.02 s of scaled time. Sixty frames of 1/60 s make 1 s and 50 steps; 600
    // frames at scale 0.001 make 0.01 s, too little for one; ten frames of 0.1 s give 5 steps
    // each. One frame of 1 s would need 50 but is held to 8.
    for (Row r : {Row{1 / 60.f, 1, 60, 50}, Row{0.02f, 1, 100, 100}, Row{1 / 60.f, 0.001f, 600, 0},
                  Row{0.1f, 1, 10, 50}, Row{1.0f, 1, 1, 8}, Row{1 / 60.f, 2, 30, 50}}) {
        // Time left over from one advance carries into the next, so each row needs a fresh clock.
        FrameClock clock;
        int steps = 0;
        for (int i = 0; i < r.frames; ++i) steps += clock.advance(r.frame, r.scale).steps;
        EXPECT_EQ(steps, r.steps) << r.frame << " s frames at scale " << r.scale;
    }
    FrameClock clock;
    auto t = clock.advance(1.0f, 1);  // a frame that stalled for a second
    EXPECT_FLOAT_EQ(t.realDelta, FrameClock::kMaxFrame);
    EXPECT_EQ(t.steps, FrameClock::kMaxSteps);
}

TEST_F(TimingTest, OneFrameRunsItsPhasesInTheDocumentedOrder) {
    Runtime::setInputHook([](float) { g_order.push_back("input"); });
    Runtime::setRenderHook([] { g_order.push_back("render"); });
    auto& o = SceneManager::activeScene().createObject("probe");
    o.addComponent<LoopProbe>();
    SceneManager::activeScene().system<ProbeSystem>();
    frames(1, 0.02f);  // starts; the routine begins and waits a frame
    // A zero-second call made in this frame's update waits for a later frame.
    EXPECT_THAT(g_order, testing::Not(testing::Contains("call")));
    g_order.clear();
    // A frame of 0.02 s is exactly one fixed step, so "fixed" and "world" appear once each.
    frames(1, 0.02f);
    // The component's fixed update comes before the system's step. The "call" here was requested
    // in the previous frame; the one this update requests is still waiting, so there is a single
    // entry.
    EXPECT_THAT(g_order, ElementsAre("input", "fixed", "world 0.02", "update", "call", "routine",
                                     "late", "render"));
}

std::vector<double> g_pings;

class Delayed : public Component {
  public:
    Delayed() {
        defineOperation("Ping", [] { g_pings.push_back(Time::time()); });
    }
};

TEST_F(TimingTest, DelayedCallsRunInScaledGameTime) {
    for (float scale : {1.0f, 0.001f}) {
        // Clears the previous pass's objects, clock and pending calls, so it has to come before
        // the new object is made and the scale is set.
        Runtime::resetForTest();
        g_pings.clear();
        auto& d = SceneManager::activeScene().createObject("d").addComponent<Delayed>();
        Time::setTimeScale(scale);
        d.invoke("Ping", 1.5f);
        runFor(1.4f);  // real seconds
        if (scale == 1.0f) {
            EXPECT_TRUE(g_pings.empty());
            runFor(0.2f);
            ASSERT_EQ(g_pings.size(), 1u);
            // The call runs in the first frame whose game time reaches 1.5 s, so it may be late by
            // up to one frame.
            EXPECT_NEAR(g_pings[0], 1.5, 1.0 / 60);
        } else {
            // 100 real seconds make only 0.1 s of game time.
            runFor(100);
            EXPECT_TRUE(g_pings.empty());
            EXPECT_TRUE(d.isInvoking("Ping"));
        }
    }
}

TEST_F(TimingTest, DelayedCallsNeverRunInTheirOwnFrameAndDieWithTheirObject) {
    g_pings.clear();
    auto& obj = SceneManager::activeScene().createObject("d");
    auto& d = obj.addComponent<Delayed>();
    d.invoke("Ping", 0);
    Runtime::frame(0);  // made outside any frame: the next one runs it
    EXPECT_EQ(g_pings.size(), 1u);

    // Cancelling goes by name and removes both pending calls, not just the latest, so the count
    // stays at 1.
    d.invoke("Ping", 0.5f);
    d.invoke("Ping", 0.2f);
    d.cancelInvoke("Ping");
    runFor(1);
    EXPECT_EQ(g_pings.size(), 1u);

    d.invoke("Ping", 0.1f);
    obj.setActive(false);  // hidden objects keep their calls
    runFor(0.2f);
    EXPECT_EQ(g_pings.size(), 2u);

    d.invoke("Ping", 0.1f);
    obj.destroy();
    // The calls go as soon as destroy is called, without waiting for the end of the frame that
    // removes the object.
    EXPECT_EQ(Runtime::pendingCallCount(), 0u);
    runFor(0.2f);
    EXPECT_EQ(g_pings.size(), 2u);
}

class Blinker : public Component {
  public:
    // One entry on each side of a wait, so the size tells how many waits have ended.
    std::vector<std::pair<bool, double>> log;
    bool realTime = false;
    Routine blink() {
        for (;;) {
            log.emplace_back(true, Time::realTime());
            if (realTime)
                co_await waitRealSeconds(0.3f);
            else
                co_await waitSeconds(0.3f);
            log.emplace_back(false, Time::realTime());
            if (realTime)
                co_await waitRealSeconds(0.3f);
            else
                co_await waitSeconds(0.3f);
        }
    }

  protected:
    // Started on show and not on start, so the routine begins afresh each time the object is shown
    // after being hidden.
    void onShow() override { startRoutine(blink()); }
};

TEST_F(TimingTest, RoutinesWaitInScaledOrRealTimeAndStopWhenHidden) {
    struct Row {
        bool realTime;
        float scale;
        size_t expectedSteps;  // entries after 1.0 s of real time
    };
    // With 0.3 s waits, entries fall at about 0, 0.3, 0.6 and 0.9 s, which makes 4 within one
    // second. At scale 0.001 that second is 0.001 s of game time, so a scaled wait leaves just the
    // first entry, while a real-time wait still gives 4.
    for (Row r : {Row{false, 1, 4}, Row{false, 0.001f, 1}, Row{true, 0.001f, 4}}) {
        Runtime::resetForTest();
        Time::setTimeScale(r.scale);
        auto& obj = SceneManager::activeScene().createObject("blink");
        // Hidden first, because the routine picks its kind of wait as soon as it is shown;
        // realTime has to be set before that.
        obj.setActive(false);
        auto& b = obj.addComponent<Blinker>();
        b.realTime = r.realTime;
        obj.setActive(true);
        runFor(1.0f);
        EXPECT_EQ(b.log.size(), r.expectedSteps) << "real " << r.realTime << " scale " << r.scale;
        obj.setActive(false);
        size_t n = b.log.size();
        runFor(1.0f);
        EXPECT_EQ(b.log.size(), n);
        // The routine is removed when its object is hidden, not merely paused, so nothing is left
        // to resume.
        EXPECT_EQ(Runtime::routineCount(), 0u);
    }
}

TEST_F(TimingTest, ARoutineThatHidesItsOwnObjectStopsCleanly) {
    struct SelfHider : Component {
        int after = 0;
        Routine run() {
            co_await nextFrame();
            // The routine is still executing when this call stops it, so its coroutine frame must
            // stay valid until the next co_await suspends it. It isn't resumed from there, which
            // is why the counter below stays 0.
            gameObject().setActive(false);
            co_await nextFrame();
            ++after;
        }
        void onShow() override { startRoutine(run()); }
    };
    auto& obj = SceneManager::activeScene().createObject("h");
    auto& c = obj.addComponent<SelfHider>();
    // The routine would need just two frames to reach the increment, so five leave ample room for
    // a wrong resume to show.
    frames(5);
    EXPECT_EQ(c.after, 0);
    EXPECT_EQ(Runtime::routineCount(), 0u);
}

}  // namespace
