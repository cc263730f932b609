// A lap race at the finish line: the checker that validates each crossing, the lap counts of the
// player and the AI cars, the finishing place, and the guard that blows up a wrong crossing.
#include <gmock/gmock.h>

#include "support/race_fixture.h"

using namespace engine;
using testing_support::AdsMediation;
using testing_support::LevelOptions;

namespace {

// Along the road: the checker, then the guard's zone, which reaches over the line.
const Vec3 kChecker{0, 1, -40};
// The guard's box covers z from -85 to -79 and the line's from -80.5 to -79.5. This point lies in
// the guard's box alone, while kOnTheLine lies in both, so a test can look at the guard's verdict
// before the lap is counted.
const Vec3 kGuardOnly{0, 1, -84};
const Vec3 kOnTheLine{0, 1, -79.7f};
// Far off to the side of the road, so that falling touches neither the checker, the guard nor the
// line.
const Vec3 kFallZone{-150, 1, 0};

// Makes a box that reports what enters it without blocking the way.
GameObject& volume(Scene& s, const std::string& name, Vec3 at, Vec3 size) {
    auto& o = s.createObject(name);
    o.transform().setPosition(at);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
}

class RaceLapTest : public testing_support::RaceTest {
  protected:
    // Builds the finish area and loads the level. The extras callback is kept beyond this call, so
    // it holds its own copy of withExplosion.
    void start(bool withExplosion = true, bool adReady = false) {
        extras = [withExplosion](Scene& s) {
            auto& checker = volume(s, "Checker", kChecker, {20, 6, 1});
            auto& mechanism = checker.addComponent<FinishPointMechanism>();
            // Checker and line are the same component; this flag makes the first one validate the
            // coming crossing, while the line below, without it, counts the lap.
            mechanism.isfinishLineCorectChecker = true;
            mechanism.hurdle = &s.createObject("Hurdle");

            auto& guard = volume(s, "Guard", {0, 1, -82}, {20, 6, 6});
            guard.addComponent<FinishLineController>().cylinder = &s.createObject("Cylinder");
            volume(s, "Line", {0, 1, -80}, {20, 6, 1}).addComponent<FinishPointMechanism>();

            auto& ai = s.createObject("Opponent");
            // Parked away from all the trigger boxes, so the opponent's laps change through
            // aiCrosses() alone.
            ai.transform().setPosition({30, 0, -200});
            ai.addComponent<AICar>();
            auto& body = s.createObject("Body", &ai);
            // The collider and its tag sit on a child while AICar sits on the parent, so a
            // crossing has to find its way from the body up to the car.
            body.setTag("AICarCollider");
            body.addComponent<BoxCollider>().size = {2, 1, 4};

            volume(s, "FallZone", kFallZone, {20, 10, 20}).addComponent<FallController>();

            // Without a blast the guard has nothing to set off, and the run ends after one second
            // instead of five.
            if (!withExplosion) return;
            auto& blast = s.createObject("Blast");
            blast.transform().setPosition({0, 0, -78});
            auto& boom = blast.addComponent<ExplosionController>();
            auto& rig = s.createObject("Gantry", &blast);
            boom.particle = &s.createObject("Sparks", &rig);
            boom.particle->setActive(false);
            // The beam is the part to be thrown and so needs a body of its own; the sign is merely
            // switched off, and the sparks stay off until the blast.
            auto& beam = s.createObject("Beam", &rig);
            beam.transform().setLocalPosition({3, 4, 0});
            beam.addComponent<BoxCollider>().size = {1, 1, 6};
            beam.addComponent<Rigidbody>().setMass(50);
            boom.partsToExplode = {&beam};
            boom.partsToDeactive = {&s.createObject("Sign", &rig)};
        };
        makeRecord();
        makeAds();
        AdsMediation::available = adReady;
        loadLevelScene({LevelOptions{}});
    }
    static LevelsManager& lm() { return *LevelsManager::instance; }
    static FinishLineController& guard() { return *FinishLineController::instance; }
    // The jump alone does not report a trigger. The frames after it let the physics notice the
    // overlap and the scripts react.
    void at(Vec3 p) {
        moveVehicleTo(p);
        frames(4);
    }
    /// Passes the checker, then crosses the line.
    void lap() {
        // The order is the rule under test: the checker has to validate the crossing before the
        // car enters the guard's zone, or the guard blows it up.
        at(kChecker);
        at(kGuardOnly);
        at(kOnTheLine);
    }
    /// An AI car's crossing of the line, as its collider reports it.
    static void aiCrosses() {
        // Sends the event by hand, so no AI car has to drive a lap.
        GameObject* line = findByName("Line");
        Runtime::sendTriggerEnter(
            *line, *ScriptRunner::findObject("Opponent/Body")->getComponent<Collider>());
    }
    static AICar& opponent() { return *findByName("Opponent")->getComponent<AICar>(); }
};

TEST_F(RaceLapTest, TheThirdCheckedCrossingInFirstPlaceWinsTheRace) {
    start();
    EXPECT_TRUE(shown("Hurdle"));
    at(kChecker);
    EXPECT_TRUE(guard().isValidFinishLineCrossing);
    EXPECT_FALSE(shown("Hurdle")) << "the checker removes the barrier";
    at(kGuardOnly);
    EXPECT_FALSE(shown("Sparks")) << "a checked crossing is safe";
    EXPECT_TRUE(shown("Sign"));
    at(kOnTheLine);
    EXPECT_EQ(lm().PlayerLaps, 1);
    // Counting the lap uses up the validation, so every further lap has to pass the checker again.
    EXPECT_FALSE(guard().isValidFinishLineCrossing);
    EXPECT_FALSE(shown("Cylinder")) << "gone while the player is on a valid line";

    lap();
    EXPECT_EQ(lm().PlayerLaps, 2);
    EXPECT_FALSE(shown("gameOverMenu"));
    lap();
    EXPECT_EQ(lm().PlayerLaps, 3);
    EXPECT_EQ(lm().PlayerPosition, 1);
    EXPECT_TRUE(MConstants::isPlayerWin);
    EXPECT_TRUE(shown("gameOverMenu"));
    EXPECT_TRUE(shown("WinUI"));
    EXPECT_TRUE(shown("Sign")) << "no explosion on the way";
}

TEST_F(RaceLapTest, OpponentsFinishingFirstPushThePlayerDownAndLoseTheRace) {
    start();
    MConstants::isPlayerWin = true;  // left by an earlier run
    EXPECT_EQ(opponent().lapCounter, 1);
    aiCrosses();
    EXPECT_EQ(opponent().lapCounter, 2);
    EXPECT_FALSE(opponent().brakeZone);
    EXPECT_EQ(lm().totalVehicleReachedBeforePlayer, 0);
    // The AI counter starts at 1 and not at 0, so two crossings bring it to 3, which ends its
    // race; the player needs three crossings for the same count.
    aiCrosses();  // its second crossing completes its race
    EXPECT_EQ(opponent().lapCounter, 3);
    EXPECT_TRUE(opponent().brakeZone);
    EXPECT_EQ(lm().totalVehicleReachedBeforePlayer, 1);
    Runtime::sendTriggerEnter(*findByName("Checker"),
                              *ScriptRunner::findObject("Opponent/Body")->getComponent<Collider>());
    // An opponent must not set this flag, or its passing would validate a crossing that the player
    // has not earned.
    EXPECT_FALSE(guard().isValidFinishLineCrossing) << "AI cars need no checker";

    for (int i = 0; i < 3; ++i) lap();
    // One car finished earlier, so the player comes in at 1 + 1 = 2.
    EXPECT_EQ(lm().PlayerPosition, 2);
    EXPECT_FALSE(MConstants::isPlayerWin) << "only first place wins";
    EXPECT_TRUE(shown("FailUI"));
}

// One way for a wrong crossing to end. The first three flags are the set-up; endsAfter and
// reviveOffered are what is expected.
struct GuardCase {
    const char* name;
    bool explosion;
    bool adReady;
    bool fallsMeanwhile;
    float endsAfter;  ///< game seconds from the crossing to the end of the run
    bool reviveOffered;
};
void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.name;
}

class RaceGuardTest : public RaceLapTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(RaceGuardTest, AnUncheckedCrossingBlowsUpAndEndsTheRunLater) {
    const GuardCase& c = GetParam();
    start(c.explosion, c.adReady);
    MConstants::isPlayerWin = true;  // left by an earlier run
    at(kGuardOnly);
    at(kOnTheLine);
    EXPECT_EQ(lm().PlayerLaps, 0) << "the lap counter ignores the crossing";
    EXPECT_FALSE(MConstants::isPlayerWin);
    EXPECT_TRUE(shown("Cylinder"));
    if (c.explosion) {
        GameObject* sparks = findByName("Sparks");
        GameObject* beam = findByName("Beam");
        EXPECT_TRUE(sparks->activeInHierarchy());
        // Sparks and beam leave the rig and stand on their own in the scene, while the sign stays
        // behind and is hidden.
        EXPECT_EQ(sparks->transform().parent(), nullptr) << "detached where it was";
        EXPECT_EQ(beam->transform().parent(), nullptr);
        EXPECT_GT(beam->getComponent<Rigidbody>()->velocity().length(), 0.1f) << "thrown";
        EXPECT_FALSE(shown("Sign"));
    }
    // Falling during the wait ends the run at once. The delayed end must then find it over and not
    // offer a revive, even with an advert ready.
    if (c.fallsMeanwhile) {
        at(kFallZone);
        EXPECT_TRUE(shown("gameOverMenu"));
    }
    // Brackets the moment of the end: nothing has changed 0.2 s before it, and 0.3 s later the
    // outcome is there. For the five-second rows these looks come at about 4.8 and 5.1 s, plus the
    // few frames spent in at().
    runFor(c.endsAfter - 0.2f);
    EXPECT_EQ(shown("gameOverMenu"), c.fallsMeanwhile);
    EXPECT_FALSE(shown("reviveMenu"));
    runFor(0.3f);
    // Exactly one of the two menus is up, and the run does not count as over while a revive is on
    // offer.
    EXPECT_EQ(shown("reviveMenu"), c.reviveOffered);
    EXPECT_EQ(shown("gameOverMenu"), !c.reviveOffered);
    EXPECT_EQ(MConstants::isGameOver, !c.reviveOffered);
}

// A ready advert is what turns the end into a revive offer, as the first and third rows show; the
// last row has the advert too but loses the offer to the fall.
INSTANTIATE_TEST_SUITE_P(
    Table, RaceGuardTest,
    testing::Values(GuardCase{"Explodes", true, false, false, 5, false},
                    GuardCase{"NothingToExplode", false, false, false, 1, false},
                    GuardCase{"ExplodesWithAdvert", true, true, false, 5, true},
                    GuardCase{"FallBeforeTheDelayedEnd", true, true, true, 5, false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
