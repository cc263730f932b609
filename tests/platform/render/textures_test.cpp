// The painted surface patterns and the shadow map's fit: pure CPU work, tested without a driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/render/render_server_base_internal.h"
#include "platform/render/textures_internal.h"

namespace engine::render_internal {
namespace {

// Mean difference (0 to 255 per channel) between two columns, or two rows, of a picture.
double columnDifference(const Picture& p, int a, int b) {
    double sum = 0;
    for (int y = 0; y < p.size; ++y)
        for (int ch = 0; ch < 3; ++ch) sum += std::abs(p.at(a, y)[ch] - p.at(b, y)[ch]);
    return sum / (p.size * 3);
}
double rowDifference(const Picture& p, int a, int b) {
    double sum = 0;
    for (int x = 0; x < p.size; ++x)
        for (int ch = 0; ch < 3; ++ch) sum += std::abs(p.at(x, a)[ch] - p.at(x, b)[ch]);
    return sum / (p.size * 3);
}

const SurfaceTexture kPatterns[] = {SurfaceTexture::Asphalt,  SurfaceTexture::Kerb,
                                    SurfaceTexture::Concrete, SurfaceTexture::Metal,
                                    SurfaceTexture::Grass,    SurfaceTexture::Land,
                                    SurfaceTexture::Gate,     SurfaceTexture::Banner};

class PatternTest : public ::testing::TestWithParam<SurfaceTexture> {};

TEST_P(PatternTest, IsTheSameEveryTimeAndTilesWithoutASeam) {
    const int n = 128;
    const Picture p = paintTexture(GetParam(), n);
    ASSERT_EQ(p.size, n);
    ASSERT_EQ(p.rgba.size(), static_cast<size_t>(n * n * 4));
    EXPECT_EQ(p.rgba, paintTexture(GetParam(), n).rgba);

    // Across the seam (last column to the first) the picture changes no more than it does
    // between neighbours inside it, which a pattern that does not repeat fails by far.
    double inside = 0, insideRows = 0;
    for (int i = 0; i + 1 < n; ++i) {
        inside = std::max(inside, columnDifference(p, i, i + 1));
        insideRows = std::max(insideRows, rowDifference(p, i, i + 1));
    }
    EXPECT_LE(columnDifference(p, n - 1, 0), inside + 1);
    EXPECT_LE(rowDifference(p, n - 1, 0), insideRows + 1);

    // Not a flat colour.
    EXPECT_GT(inside + insideRows, 0.5);
}

const char* const kPatternNames[] = {"None",  "Asphalt", "Kerb", "Concrete", "Metal",
                                     "Grass", "Land",    "Gate", "Banner"};

INSTANTIATE_TEST_SUITE_P(Patterns, PatternTest, ::testing::ValuesIn(kPatterns), [](const auto& tc) {
    return std::string(kPatternNames[static_cast<int>(tc.param)]);
});

TEST(Patterns, MipChainHalvesDownToOneTexelAndKeepsTheAverage) {
    const Picture base = paintTexture(SurfaceTexture::Land, 64);
    const std::vector<Picture> chain = mipChain(base);
    ASSERT_EQ(chain.size(), 7u);  // 64, 32, ... 1
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i].size, 64 >> i);
        EXPECT_EQ(chain[i].rgba.size(), static_cast<size_t>(chain[i].size * chain[i].size * 4));
    }
    for (int ch = 0; ch < 3; ++ch) {
        double mean = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) mean += base.at(x, y)[ch];
        mean /= 64 * 64;
        EXPECT_NEAR(chain.back().at(0, 0)[ch], mean, 2.0) << "channel " << ch;
    }
}

// Where a world point lands on the map, in texels from the map's corner.
Vec3 mapTexel(const ShadowBox& box, Vec3 world, int mapSize) {
    Vec3 c = box.viewProjection.transformPoint(world);
    return {(c.x * 0.5f + 0.5f) * mapSize, (c.y * 0.5f + 0.5f) * mapSize, c.z};
}

TEST(ShadowFit, CoversTheGroundAroundAndAheadOfTheCamera) {
    const Vec3 sun = Vec3{-0.45f, -0.75f, 0.5f}.normalized();
    const Vec3 forwards[] = {{0, 0, 1}, {1, -0.3f, 0}, Vec3{-0.6f, -0.2f, -0.7f}.normalized()};
    for (Vec3 forward : forwards) {
        const Vec3 cam{120, 35, -340};
        const ShadowBox box = fitShadowBox(cam, forward, sun, 40, 1024);
        Vec3 flat = Vec3{forward.x, 0, forward.z}.normalized();
        Vec3 side = cross(Vec3::up(), flat);
        const Vec3 ground = cam - Vec3{0, 2, 0};
        for (Vec3 p : {cam, ground, ground + flat * 40, ground - flat * 8, ground + side * 20,
                       ground - side * 20 + flat * 30}) {
            Vec3 c = box.viewProjection.transformPoint(p);
            EXPECT_LT(std::fabs(c.x), 1.0f);
            EXPECT_LT(std::fabs(c.y), 1.0f);
            EXPECT_LT(std::fabs(c.z), 1.0f);
        }
    }
}

TEST(ShadowFit, MovesInWholeTexelsSoEdgesDoNotCrawl) {
    const Vec3 sun = Vec3{0.4f, -1.0f, 0.3f}.normalized();
    const int size = 1024;
    const ShadowBox a = fitShadowBox({10, 5, 10}, {0, 0, 1}, sun, 40, size);
    EXPECT_FLOAT_EQ(a.texel, 80.0f / size);
    const Vec3 post{14, 1, 20};
    const Vec3 first = mapTexel(a, post, size);
    for (float step : {0.013f, 0.31f, 2.7f, 11.0f}) {
        const ShadowBox b =
            fitShadowBox({10 + step, 5, 10 + step * 0.5f}, {0, 0, 1}, sun, 40, size);
        const Vec3 moved = mapTexel(b, post, size);
        // The same world point sits at the same place within its texel, however far the
        // camera went: the grid shifted by whole texels.
        const float dx = moved.x - first.x, dy = moved.y - first.y;
        EXPECT_NEAR(dx, std::round(dx), 0.02f) << step;
        EXPECT_NEAR(dy, std::round(dy), 0.02f) << step;
    }
}

}  // namespace
}  // namespace engine::render_internal
