// The level files that ship, and what the reader does with broken ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "race/level_data.h"

namespace {

std::string levelFile(int n) {
    return level::numberedLevelFile(n);
}

TEST(LevelFiles, EveryShippedLevelReadsAndLaysOut) {
    // Each counter tallies files that use a feature, not how often they use it, so the floors at
    // the end fail only when a feature has disappeared from the shipped set.
    int survival = 0, timed = 0, untimed = 0, briefings = 0, hazards = 0, kits = 0, ramps = 0,
        vanishing = 0;
    ASSERT_EQ(level::numberedLevelCount(), 15) << "the levels that ship";
    for (int n = 1; n <= level::numberedLevelCount(); ++n) {
        SCOPED_TRACE(levelFile(n));
        // A failed read ends the whole test here, because nothing below can work without a spec;
        // the trace above names the file that stopped it.
        auto spec = level::loadLevel(levelFile(n));
        ASSERT_TRUE(spec) << spec.error();
        EXPECT_EQ(spec->number, n);
        level::TrackLayout layout = level::layoutTrack(*spec);
        ASSERT_FALSE(layout.centre.empty());
        // Every checkpoint lies on the road, not in the air over a gap or past the end.
        for (float d : spec->checkpoints) {
            // The last five metres are kept free of checkpoints: on a track 110 long, one at 104
            // passes and one at 105 fails.
            EXPECT_LT(d, layout.length - 5);
            EXPECT_FALSE(layout.at(d).overGap) << "checkpoint at " << d;
        }
        // Every level flies high above the fall zone.
        for (const level::CentrePoint& c : layout.centre) EXPECT_GT(c.position.y, 100);
        survival += spec->survival;
        // The bools add as 0 or 1. A survival level that also has a clock counts as survival
        // alone, so the floor for timed levels needs at least one that is not survival.
        timed += spec->timed && !spec->survival;
        untimed += !spec->timed;
        briefings += !spec->briefing.empty();
        hazards += !spec->hazards.empty();
        kits += !spec->healthKits.empty();
        ramps += !spec->rampCameras.empty();
        vanishing += !spec->vanishing.empty();
    }
    EXPECT_GE(survival, 2);
    EXPECT_GE(timed, 1);
    EXPECT_GE(untimed, 1);
    EXPECT_GE(briefings, 1);
    EXPECT_GE(hazards, 1);
    EXPECT_GE(kits, 1);
    EXPECT_GE(ramps, 1);
    EXPECT_GE(vanishing, 1);

    // The free level is loaded by name because the numbered loop never reaches it; it carries
    // number 0, which no numbered level can have.
    auto free = level::loadLevel("free");
    ASSERT_TRUE(free) << free.error();
    EXPECT_EQ(free->number, 0);
    EXPECT_TRUE(free->vehicleSwitch.has_value());
}

TEST(LevelFiles, BrokenFilesAreRefusedWithTheFieldNamed) {
    // The second entry has no checkpoints either, yet its message must still speak of the empty
    // track. Likewise the unknown piece must be named by its index, counted from 0.
    const struct {
        const char* json;
        const char* mentions;
    } cases[] = {
        {"[1, 2]", "not a JSON object"},
        {"{\"number\": 3, \"track\": []}", "no pieces"},
        {"{\"number\": 3, \"track\": [{\"piece\": \"teleport\"}], \"checkpoints\": [1]}",
         "track[0]: unknown piece"},
        {"{\"number\": 3, \"track\": [{\"piece\": \"straight\"}], \"checkpoints\": [1]}",
         "needs a length"},
        {"{\"number\": 3, \"track\": [{\"piece\": \"straight\", \"length\": 50}]}",
         "needs checkpoints"},
        {"{\"number\": 3, \"track\": [{\"piece\": \"straight\", \"length\": 50}], "
         "\"checkpoints\": [30, 20]}",
         "must increase"},
        {"{\"number\": 3, \"time\": \"soon\", \"track\": [{\"piece\": \"straight\", \"length\": "
         "50}], \"checkpoints\": [30]}",
         "time: expected a number"},
        {"{\"number\": 3, \"track\": [{\"piece\": \"straight\", \"length\": 1e9}], "
         "\"checkpoints\": [30]}",
         "length: must lie between"},
        {"{\"number\": 3, \"track\": [{\"piece\": \"straight\", \"length\": 50}], "
         "\"checkpoints\": [30], \"hazards\": [{\"kind\": \"laser\"}]}",
         "hazards[0]: unknown hazard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto spec = level::parseLevel(c.json, "test.json");
        // The message is read only once the parse is known to have failed.
        ASSERT_FALSE(spec);
        // The name handed to the parser must come back in the message, so that a bad file can be
        // found as well as the bad field.
        EXPECT_NE(spec.error().find("test.json"), std::string::npos) << spec.error();
        EXPECT_NE(spec.error().find(c.mentions), std::string::npos) << spec.error();
    }
    // A file that does not exist comes back as a failed result, just like a broken one.
    EXPECT_FALSE(level::loadLevel("no_such_level"));
}

TEST(LevelFiles, LayoutFollowsThePiecesEndToEnd) {
    // Heading 0 runs along +Z. The straight ends at z 40, the right curve at x 20, z 60, the gap
    // at x 30 and the last straight at x 60.
    auto spec = level::parseLevel(
        R"({"number": 1, "start": [0, 100, 0], "heading": 0,
            "track": [{"piece": "straight", "length": 40},
                      {"piece": "curve", "radius": 20, "angle": 90, "turn": "right"},
                      {"piece": "gap", "length": 10, "rise": -2},
                      {"piece": "straight", "length": 30}],
            "checkpoints": [10, 100]})",
        "t");
    ASSERT_TRUE(spec) << spec.error();
    // The gap's length is measured level, so a drop of 2 over 10 makes its centre line the root of
    // 104, about 10.2. The whole comes to about 111.6.
    level::TrackLayout layout = level::layoutTrack(*spec);
    // 40 + a quarter circle of radius 20 + 10 + 30, give or take the arc's segments.
    EXPECT_NEAR(layout.length, 40 + 31.4f + 10.2f + 30, 1.0f);
    // After the right turn the road runs along +X, two metres lower after the gap.
    level::CentrePoint end = layout.centre.back();
    // The curve moves the road by its radius on both axes, which gives the 20 in x here and the 20
    // added to z below.
    EXPECT_NEAR(end.position.x, 20 + 10 + 30, 0.5f);
    EXPECT_NEAR(end.position.z, 40 + 20, 0.5f);
    EXPECT_NEAR(end.position.y, 98, 0.01f);
    // The gap spans roughly 71.4 to 81.6 along the track, so 76.4 falls well inside it, clear of
    // the rounding at either edge.
    EXPECT_TRUE(layout.at(40 + 31.4f + 5).overGap);
    EXPECT_FALSE(layout.at(20).overGap);
    // The lookup gives an index into the centre points, and the last point must find itself.
    EXPECT_EQ(layout.nearest(end.position), layout.centre.size() - 1);
}

}  // namespace
