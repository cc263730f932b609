// The graphics quality picked for a machine from what a short look at it found.
#include <gtest/gtest.h>

#include "platform/app/game_app.h"

using namespace engine;

// Checks two pure calculations with made-up figures: the quality level chosen from a machine
// probe, and the summary line of a timed run. Probes go through pickQuality(), which returns a
// level and a readable reason. Frame end times and processor times are fed to BenchStats in order,
// as running totals, before line() turns them into text.
TEST(PickQuality, FollowsTheRendererTheCoresAndTheTimedWork) {
    const struct {
        const char* label;
        MachineProbe probe;
        GraphicsQuality expected;
    } rows[] = {
        {"graphics card", {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 8, 1.5}, GraphicsQuality::High},
        {"graphics card, slow processor",
         {"Mesa Intel(R) HD Graphics 520", 2, 9.0},
         GraphicsQuality::Medium},
        {"graphics card, one core", {"AMD Radeon RX 580", 1, 1.5}, GraphicsQuality::Medium},
        {"llvmpipe, two cores",
         {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 2.0},
         GraphicsQuality::Medium},
        {"llvmpipe, four cores",
         {"llvmpipe (LLVM 15.0.6, 256 bits)", 4, 2.0},
         GraphicsQuality::Medium},
        {"llvmpipe, many cores",
         {"llvmpipe (LLVM 15.0.6, 256 bits)", 32, 2.0},
         GraphicsQuality::Medium},
        {"llvmpipe, slow", {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 7.5}, GraphicsQuality::Low},
        {"llvmpipe, one core", {"llvmpipe (LLVM 15.0.6, 256 bits)", 1, 2.0}, GraphicsQuality::Low},
        {"other software renderer", {"Software Rasterizer", 4, 2.0}, GraphicsQuality::Medium},
        {"name in capitals", {"LLVMPIPE", 4, 2.0}, GraphicsQuality::Medium},
        {"no renderer name", {"", 4, 2.0}, GraphicsQuality::Medium},
    };
    // With one core, a graphics card drops to Medium and llvmpipe to Low; 32 cores do not lift
    // llvmpipe above Medium.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        QualityPick pick = pickQuality(row.probe);
        EXPECT_EQ(pick.quality, row.expected);
        // The plural is fixed, so a single core must read "1 cores".
        EXPECT_NE(pick.reason.find(std::to_string(row.probe.cores) + " cores"), std::string::npos)
            << pick.reason;
    }
    // The time is rounded to one decimal: 2.04 gives 2.0 ms.
    EXPECT_EQ(pickQuality({"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 2.04}).reason,
              "software renderer llvmpipe (LLVM 15.0.6, 256 bits), 2 cores, test 2.0 ms");
}

// The bench line from frame ends made up to show each figure: 37 frames of 25 ms, then 100 of
// 10 ms with one of 30 ms, 2 ms of processor time each. Of these, 93 end after the first second.
TEST(BenchStats, SlowFramesLongestAndCpuCountOnlyAfterTheFirstSecond) {
    BenchStats bench;
    double at = 0, cpu = 0;
    for (int i = 0; i < 37; ++i) bench.frameEnded(at += 0.025, cpu += 0.002);
    // The conditional binds tighter than +=, so it picks the step added to the clock.
    for (int i = 0; i < 100; ++i) bench.frameEnded(at += i == 50 ? 0.030 : 0.010, cpu += 0.002);
    // The whole run is 0.925 + 0.99 + 0.03 = 1.945 s. Past the first 60 frames, 77 frames take
    // 0.79 s, or 97.5 fps. One slow frame in 93 is 1.1 %; the early 25 ms frames are left out.
    EXPECT_EQ(bench.line(0.214),
              "bench: 137 frames in 1.95 s, 70.4 fps; steady 97.5 fps after the first 60; "
              "over 20 ms 1.1 %, longest 30.0 ms, first frame 0.21 s, cpu 2.0 ms/frame");

    BenchStats brief;
    // Five frames end within 5 ms, too few for the steady, slow-frame and processor figures, so
    // the line replaces them with a note.
    for (int i = 1; i <= 5; ++i) brief.frameEnded(0.001 * i, 0);
    EXPECT_EQ(brief.line(0.02),
              "bench: 5 frames in 0.01 s, 1000.0 fps; no frames after the first "
              "second, first frame 0.02 s");
}
