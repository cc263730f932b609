// The graphics quality picked for a machine from what a short look at it found.
#include <gtest/gtest.h>

#include "platform/app/game_app.h"

using namespace engine;

TEST(PickQuality, FollowsTheRendererTheCoresAndTheTimedWork) {
    const struct {
        const char* label;
        MachineProbe probe;
        GraphicsQuality expected;
    } rows[] = {
        {"graphics card", {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 8, 1.5}, GraphicsQuality::High},
        {"graphics card, slow processor", {"Mesa Intel(R) HD Graphics 520", 2, 9.0},
         GraphicsQuality::Medium},
        {"graphics card, one core", {"AMD Radeon RX 580", 1, 1.5}, GraphicsQuality::Medium},
        {"llvmpipe, two cores", {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 2.0},
         GraphicsQuality::Medium},
        {"llvmpipe, four cores", {"llvmpipe (LLVM 15.0.6, 256 bits)", 4, 2.0},
         GraphicsQuality::Medium},
        {"llvmpipe, many cores", {"llvmpipe (LLVM 15.0.6, 256 bits)", 32, 2.0},
         GraphicsQuality::Medium},
        {"llvmpipe, slow", {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 7.5}, GraphicsQuality::Low},
        {"llvmpipe, one core", {"llvmpipe (LLVM 15.0.6, 256 bits)", 1, 2.0},
         GraphicsQuality::Low},
        {"other software renderer", {"Software Rasterizer", 4, 2.0}, GraphicsQuality::Medium},
        {"name in capitals", {"LLVMPIPE", 4, 2.0}, GraphicsQuality::Medium},
        {"no renderer name", {"", 4, 2.0}, GraphicsQuality::Medium},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        QualityPick pick = pickQuality(row.probe);
        EXPECT_EQ(pick.quality, row.expected);
        EXPECT_NE(pick.reason.find(std::to_string(row.probe.cores) + " cores"), std::string::npos)
            << pick.reason;
    }
    EXPECT_EQ(pickQuality({"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 2.04}).reason,
              "software renderer llvmpipe (LLVM 15.0.6, 256 bits), 2 cores, test 2.0 ms");
}
