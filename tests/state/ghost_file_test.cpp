// The ghost file's bytes: a drive comes back sample for sample, quantised as promised and small,
// and bytes it did not write fail cleanly.
#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include "state/GhostRun.h"
#include "state/ghost_file.h"

using engine::Quat;
using engine::Vec3;

namespace {

/// A minute of driving as the physics step sees it: round a bend at 30 m/s with the springs
/// working, a jump that spins the car round its long axis (so its quaternion changes sign), a
/// reset that puts it back 300 m, and a stop.
GhostRun drive() {
    GhostRun run;
    run.key = "level_07";
    run.vehicle = 3;
    run.timeMs = 60000;
    run.splitsMs = {12000, 31000, 60000};
    Vec3 p{40, 150, -20};
    float heading = 0, roll = 0, speed = 30;
    for (int i = 0; i <= 3000; ++i) {
        const float t = i * 0.02f;
        if (i == 1800) p = p - Vec3{0, 0, 300};  // the reset
        if (i > 2700) speed = std::max(0.0f, speed - 0.4f);
        heading += (i < 1200 ? 0.2f : -0.1f);
        if (i >= 900 && i < 1000) roll += 3.6f;  // one whole turn in the air
        const Quat q = Quat::angleAxis(heading, Vec3::up()) *
                       Quat::angleAxis(roll, Vec3::forward()) *
                       Quat::angleAxis(1.5f * std::sin(t * 9), Vec3::right());
        p = p + q * Vec3{0, 0, speed * 0.02f} + Vec3{0, 0.004f * std::sin(t * 13), 0};
        run.add(p, q);
    }
    return run;
}

TEST(GhostRun, QuantisesToCentimetresAndKeepsTheQuaternionOnOneSide) {
    GhostRun run;
    run.add({1.234f, -5.0f, 100.006f}, Quat::angleAxis(170, Vec3::up()));
    run.add({1.234f, -5.0f, 100.006f}, Quat::angleAxis(190, Vec3::up()));
    EXPECT_EQ(run.samples[0].v[0], 123);
    EXPECT_EQ(run.samples[0].v[2], 10001);
    EXPECT_NEAR(distance(run.position(0), Vec3(1.234f, -5.0f, 100.006f)), 0, 0.0087f);
    // 190 degrees is -170 the other way round: the second sample stays beside the first.
    EXPECT_GT(run.samples[0].v[6] * run.samples[1].v[6] + run.samples[0].v[4] * run.samples[1].v[4],
              0);
    EXPECT_LT(engine::angleBetween(run.rotation(1), Quat::angleAxis(190, Vec3::up())), 0.05f);
}

TEST(GhostFile, AMinuteOfDrivingComesBackExactlyInAFewKilobytes) {
    const GhostRun run = drive();
    const std::vector<uint8_t> bytes = encodeGhost(run);
    auto back = decodeGhost(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, run);
    EXPECT_LT(bytes.size(), 8u * 1024) << "a minute of ghost, bytes";

    GhostRun empty;
    empty.key = "Race_Track_02-2";
    auto none = decodeGhost(encodeGhost(empty));
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(*none, empty);
}

TEST(GhostFile, EveryCutAndEveryChangedByteIsRefused) {
    const std::vector<uint8_t> good = encodeGhost(drive());
    for (size_t cut = 0; cut < good.size(); cut += 7)
        EXPECT_FALSE(decodeGhost(std::span(good).first(cut))) << "cut at " << cut;
    // The checksum catches any one byte changed, itself included.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0x21;
        EXPECT_FALSE(decodeGhost(bad)) << "byte " << i;
    }
}

/// FNV-1a, as the file's last four bytes hold it: lets damage past the checksum be tried.
std::vector<uint8_t> resealed(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() - 4);
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(h >> (8 * i)));
    return bytes;
}

TEST(GhostFile, DamageBehindAGoodChecksumFailsCleanly) {
    const std::vector<uint8_t> good = encodeGhost(drive());
    EXPECT_TRUE(decodeGhost(resealed(good))) << "the test's checksum is the file's";
    // Header fields past their limits, each named.
    struct Row {
        const char* what;
        std::vector<uint8_t> body;
        const char* says;
    };
    // The mark, version 1 and the key "abc", then `tail`, then room for the checksum.
    auto header = [](std::vector<uint8_t> tail) {
        tail.insert(tail.begin(), {'V', 'G', 'H', 'O', 1, 3, 'a', 'b', 'c'});
        tail.resize(tail.size() + 4);
        return tail;
    };
    const Row rows[] = {
        {"a version to come", {'V', 'G', 'H', 'O', 2, 0, 0, 0, 0}, "version 2"},
        {"a key with a slash", {'V', 'G', 'H', 'O', 1, 3, 'a', '/', 'c', 0, 0, 0, 0}, "key"},
        {"a zero step", header({1, 0}), "step"},
        {"split count", header({1, 20, 0, 0xff, 0x7f}), "split count"},
        {"samples past half an hour", header({1, 20, 0, 0, 0xa0, 0xc2, 0x1e}), "sample count"},
        {"a stream longer than the file", header({1, 20, 0, 0, 5, 100}), "stream length"},
        {"samples without their bits", header({1, 20, 0, 0, 5, 0}), "end early"},
        {"a never-ending number", header({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}),
         "too long"},
    };
    for (const Row& row : rows) {
        auto r = decodeGhost(resealed(row.body));
        ASSERT_FALSE(r) << row.what;
        EXPECT_THAT(r.error(), testing::HasSubstr(row.says)) << row.what;
    }
    // Any byte of the body changed and sealed again: a ghost or a clean failure, never a crash.
    std::mt19937 random(7);
    for (int trial = 0; trial < 600; ++trial) {
        std::vector<uint8_t> bad = good;
        bad[random() % (bad.size() - 4)] = static_cast<uint8_t>(random());
        (void)decodeGhost(resealed(bad));
    }
}

}  // namespace
