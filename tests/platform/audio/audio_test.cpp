/*
 * Checks sound from the synthesised clips through the mixer to the output devices. Most tests feed
 * constant-valued clips to a mixer, so the expected output is a plain product of gains, and then
 * pull blocks with mix or move time with advance. Both ways have to agree on when a source ends,
 * since a silent device keeps time without producing samples. Sources are handled through ids that
 * go stale when destroyed, even if their slot is used again. The last tests run mixing on a second
 * thread while this one changes the sources.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/audio_listener.h"
#include "platform/core/program_reset.h"

namespace engine {
namespace {

constexpr int kRate = kAudioSampleRate;

// A clip with the same value in each sample, so the output level does not depend on the playing
// position or the pitch.
AudioClip constantClip(float value, double seconds, int channels = 1) {
    // Rounded, not truncated: a product such as 0.1 times the rate may land just below a whole
    // number and would lose a frame.
    int frames = static_cast<int>(std::lround(seconds * kRate));
    return AudioClip::fromSamples("dc", channels,
                                  std::vector<float>(size_t(frames) * channels, value));
}

// Mixes `seconds` of output in device-sized blocks and returns it, interleaved stereo.
std::vector<float> render(Mixer& mixer, double seconds, int block = 512) {
    int frames = static_cast<int>(std::lround(seconds * kRate));
    std::vector<float> out(size_t(frames) * 2);
    // The last block is cut to what remains: 1000 frames in blocks of 512 are mixed as 512 and
    // then 488. Offsets are doubled because a frame holds a left and a right sample.
    for (int at = 0; at < frames; at += block)
        mixer.mix(out.data() + size_t(at) * 2, std::min(block, frames - at));
    return out;
}

// ---- The synthesised clips ----

struct ClipRow {
    const char* name;
    double seconds;
    int channels;
    // Selects the edge check: a looping clip has to join its own start, a one-shot has to begin
    // and end near silence.
    bool loops;
};

// One bank for the whole table: synthesis is the slow part of this file.
TEST(SoundBank, EveryClipHasItsLengthLevelAndJoins) {
    const ClipRow rows[] = {
        {"engine", 1.0, 1, true},      {"siren_wail", 4.0, 1, true}, {"siren_yelp", 1.2, 1, true},
        {"tyre_squeal", 2.0, 1, true}, {"pick", 0.6, 1, false},      {"explosion", 2.5, 2, false},
        {"click", 0.05, 1, false},     {"rain", 3.0, 2, true},       {"music", 9.6, 1, true}};
    SoundBank bank;
    for (const ClipRow& row : rows) {
        SCOPED_TRACE(row.name);
        AudioClip clip = bank.get(row.name);
        ASSERT_TRUE(clip.valid());
        EXPECT_EQ(clip.name(), row.name);
        EXPECT_EQ(clip.channels(), row.channels);
        EXPECT_EQ(clip.frames(), std::lround(row.seconds * kRate));
        EXPECT_LE(clip.peak(), 1.0f);
        // Rain is allowed a lower peak than the other clips. The std::string makes this a
        // comparison of text; two char pointers would compare addresses.
        EXPECT_GE(clip.peak(), row.name == std::string("rain") ? 0.1f : 0.4f) << "too quiet";

        const float* s = clip.samples();
        const int n = clip.frames(), ch = clip.channels();
        // Samples are interleaved, so each channel is walked with a stride of ch. Checking them
        // apart keeps a bad join in one channel from hiding behind the other.
        for (int c = 0; c < ch; ++c) {
            auto at = [&](int frame) { return s[frame * ch + c]; };
            if (row.loops) {
                // The step from the last frame back to the first is no bigger than the clip's
                // own typical steps: no click at the loop point.
                double sum = 0;
                for (int i = 1; i < n; ++i) sum += double(at(i) - at(i - 1)) * (at(i) - at(i - 1));
                // The root mean square of the n - 1 steps inside the clip. The limit scales with
                // it: if the typical step is 0.01, the jump at the loop point may be at most 0.04,
                // so noisy clips get more room than smooth ones.
                double rmsStep = std::sqrt(sum / (n - 1));
                EXPECT_LE(std::fabs(at(0) - at(n - 1)), 4 * rmsStep) << "channel " << c;
            } else {
                EXPECT_LT(std::fabs(at(0)), 0.02f) << "starts with a click";
                EXPECT_LT(std::fabs(at(n - 1)), 0.02f) << "ends with a click";
            }
        }
    }
}

// A null clip may be handed to a source like any other; play then leaves the source stopped, so
// callers need no check of their own.
TEST(SoundBank, UnknownNameGivesANullClipThatPlaysNothing) {
    SoundBank bank;
    EXPECT_FALSE(bank.has("horn"));
    EXPECT_FALSE(bank.get("horn").valid());
    for (auto name : SoundBank::kNames) EXPECT_TRUE(bank.has(name)) << name;
    Mixer mixer;
    AudioSourceId id = mixer.createSource();
    mixer.setClip(id, bank.get("horn"));
    mixer.play(id);
    EXPECT_FALSE(mixer.isPlaying(id));
}

// Pitch is the rpm divided by the rpm of the recorded clip, then clamped. Zero rpm therefore gives
// the lowest pitch and not a pitch of zero, at which the clip would never advance.
TEST(SoundBank, EnginePitchFollowsRpmWithinTheMixersRange) {
    EXPECT_FLOAT_EQ(enginePitchForRpm(kEngineClipRpm), 1.0f);
    EXPECT_FLOAT_EQ(enginePitchForRpm(3 * kEngineClipRpm), 3.0f);
    EXPECT_FLOAT_EQ(enginePitchForRpm(0), Mixer::kMinPitch);
    EXPECT_FLOAT_EQ(enginePitchForRpm(1e6f), Mixer::kMaxPitch);
}

// ---- Playing and ending ----

struct EndCase {
    const char* label;
    bool loop;
    float pitch;
    double seconds;  // played, on a 0.5 s clip
    bool playing;
};
// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the struct. It has to stay in the same namespace as EndCase.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.label;
}

class MixerEndTest : public testing::TestWithParam<EndCase> {};

// Runs each case twice, each time with a new mixer, so the second way does not inherit a position
// from the first.
TEST_P(MixerEndTest, SourceEndsOrLoopsTheSameWithAdvanceAndWithMix) {
    const EndCase& c = GetParam();
    for (bool useMix : {false, true}) {
        Mixer mixer;
        AudioSourceId id = mixer.createSource();
        mixer.setClip(id, constantClip(0.25f, 0.5));
        mixer.setLoop(id, c.loop);
        mixer.setPitch(id, c.pitch);
        mixer.play(id);
        ASSERT_TRUE(mixer.isPlaying(id));
        if (useMix) {
            render(mixer, c.seconds);
        } else {
            // Uneven frame times, as a real frame loop has.
            double left = c.seconds;
            for (double step : {0.016, 0.033, 0.021}) {
                // Never steps past the time that is left. The three steps use up 0.07 s and the
                // rest goes in one large advance: for 1.7 s that is 1.63 s, which crosses the end
                // of the 0.5 s clip three times in a single call.
                double dt = std::min(step, left);
                mixer.advance(dt);
                left -= dt;
            }
            mixer.advance(left);
        }
        EXPECT_EQ(mixer.isPlaying(id), c.playing) << (useMix ? "mix" : "advance");
    }
}

// The times sit just on either side of the end. At pitch 2 the 0.5 s clip lasts 0.25 s, so it is
// over at 0.26; at pitch 0.5 it lasts 1 s, so it still plays at 0.9. The labels become test names
// and must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixerEndTest,
    testing::Values(EndCase{"OneShotBeforeEnd", false, 1, 0.49, true},
                    EndCase{"OneShotAfterEnd", false, 1, 0.51, false},
                    EndCase{"DoublePitchEndsInHalfTheTime", false, 2, 0.26, false},
                    EndCase{"HalfPitchLastsTwiceAsLong", false, 0.5f, 0.9, true},
                    EndCase{"LoopKeepsPlaying", true, 1, 1.7, true},
                    EndCase{"LoopAtDoublePitch", true, 2, 3.1, true}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(Mixer, OneShotIsSilentAfterItsEndAndLoopWrapsItsPlace) {
    Mixer mixer;
    AudioSourceId shot = mixer.createSource();
    mixer.setClip(shot, constantClip(0.5f, 0.1));
    mixer.play(shot);
    std::vector<float> out = render(mixer, 0.2);
    const int end = kRate / 10;
    // Index 2 * i is the left sample of frame i. Ten frames before the end the clip is still at
    // full level, so it is not faded out early.
    EXPECT_FLOAT_EQ(out[2 * (end - 10)], 0.5f);
    // Compared exactly with zero: after the end the source must add nothing at all. The check
    // begins one frame late, which leaves the frame at the boundary open.
    for (int i = end + 1; i < 2 * kRate / 10; ++i) ASSERT_EQ(out[2 * i], 0.0f) << "frame " << i;

    AudioSourceId loop = mixer.createSource();
    mixer.setClip(loop, constantClip(0.5f, 1.0));
    mixer.setLoop(loop, true);
    mixer.play(loop);
    // 2.25 s on a 1 s clip wraps twice and leaves 0.25 s. The remainder has to be kept; going back
    // to zero at each wrap would lose time.
    mixer.advance(2.25);
    EXPECT_NEAR(mixer.playbackTime(loop), 0.25, 1e-4);
    mixer.play(loop);  // again from the start
    EXPECT_NEAR(mixer.playbackTime(loop), 0.0, 1e-6);
    mixer.stop(loop);
    EXPECT_FALSE(mixer.isPlaying(loop));
}

TEST(Mixer, ChangingTheClipStopsAndStaleIdsDoNothing) {
    Mixer mixer;
    AudioSourceId a = mixer.createSource();
    mixer.setClip(a, constantClip(0.5f, 1.0));
    mixer.play(a);
    // The new clip has the same length and content as the old one, and the source stops all the
    // same.
    mixer.setClip(a, constantClip(0.5f, 1.0));
    EXPECT_FALSE(mixer.isPlaying(a));

    mixer.destroySource(a);
    AudioSourceId b = mixer.createSource();  // reuses the slot
    EXPECT_NE(a, b);
    mixer.setClip(b, constantClip(0.5f, 1.0));
    // The old id points at the slot that b now holds. If the mixer looked only at the slot, these
    // two calls would start b and silence it. That is why b is checked before it is played itself,
    // and its volume afterwards.
    mixer.play(a);
    mixer.setVolume(a, 0.0f);
    EXPECT_FALSE(mixer.isPlaying(a));
    EXPECT_FALSE(mixer.isPlaying(b));
    mixer.play(b);
    EXPECT_TRUE(mixer.isPlaying(b));
    EXPECT_FLOAT_EQ(mixer.volume(b), 1.0f);
    // A default-constructed id names no source and can be asked about without harm.
    EXPECT_FALSE(mixer.isPlaying(AudioSourceId{}));
}

// ---- Levels ----

struct GainCase {
    const char* label;
    float volume;
    float global;
    bool mute;
    float expected;  // output for a 0.5 input
    // The defaults let the rows that are not about groups leave out the last three values.
    AudioGroup group = AudioGroup::Effects;
    float music = 1;  // the music group's volume
    float effects = 1;
};
void PrintTo(const GainCase& c, std::ostream* os) {
    *os << c.label;
}

class MixerGainTest : public testing::TestWithParam<GainCase> {};

TEST_P(MixerGainTest, OutputIsInputTimesVolumeTimesGlobalVolumeTimesItsGroupsVolume) {
    const GainCase& c = GetParam();
    Mixer mixer;
    // The gains are set before play. A gain changed during playback ramps to its new value, and
    // the loop below compares the output from the very first sample.
    mixer.setGlobalVolume(c.global);
    mixer.setGroupVolume(AudioGroup::Music, c.music);
    mixer.setGroupVolume(AudioGroup::Effects, c.effects);
    AudioSourceId id = mixer.createSource();
    mixer.setGroup(id, c.group);
    mixer.setClip(id, constantClip(0.5f, 1.0));
    mixer.setVolume(id, c.volume);
    mixer.setMute(id, c.mute);
    mixer.play(id);
    std::vector<float> out = render(mixer, 0.05);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], c.expected, 1e-6) << i;
    EXPECT_TRUE(mixer.isPlaying(id)) << "muted sources keep playing";
}

// Each expected value is 0.5 times the gains after clamping. The music row gives 0.5 * 1 * 0.5 *
// 0.5 = 0.125 while the effects group is at 0, and the effects row gives 0.5 * 0.2 = 0.1 with
// music at 0, so a source must follow its own group only. A volume of 3 counts as 1 and a global
// volume of -1 as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixerGainTest,
    testing::Values(
        GainCase{"Full", 1, 1, false, 0.5f}, GainCase{"HalfVolume", 0.5f, 1, false, 0.25f},
        GainCase{"HalfGlobal", 1, 0.5f, false, 0.25f}, GainCase{"Both", 0.5f, 0.5f, false, 0.125f},
        GainCase{"GlobalZero", 1, 0, false, 0.0f}, GainCase{"Muted", 1, 1, true, 0.0f},
        GainCase{"VolumeClampedAboveOne", 3, 1, false, 0.5f},
        GainCase{"GlobalClampedBelowZero", 1, -1, false, 0.0f},
        GainCase{"MusicAtItsGroupsVolume", 1, 0.5f, false, 0.125f, AudioGroup::Music, 0.5f, 0},
        GainCase{"EffectsAtTheirs", 1, 1, false, 0.1f, AudioGroup::Effects, 0, 0.2f}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(AudioListener, GlobalMasterAndGroupVolumesReachTheMixerOfTheRunningAudio) {
    // The listener's volumes are static state shared by the whole program, so they are reset here
    // and again at the end to keep this test apart from others.
    ProgramReset::all();
    AudioListener::setMasterVolume(0.5f);
    AudioListener::setGroupVolume(AudioGroup::Music, 0.3f);
    Audio::start(/*headless=*/true);  // what was set before the start applies too
    EXPECT_FLOAT_EQ(Audio::mixer().globalVolume(), 0.5f);
    EXPECT_FLOAT_EQ(Audio::mixer().groupVolume(AudioGroup::Music), 0.3f);
    AudioListener::setVolume(0.5f);  // the sound switch and the pause screens
    AudioListener::setGroupVolume(AudioGroup::Effects, 2.0f);
    // The master volume and the listener's volume are kept apart and multiplied: 0.5 * 0.5 = 0.25.
    // Setting one does not overwrite the other.
    EXPECT_FLOAT_EQ(Audio::mixer().globalVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Audio::mixer().groupVolume(AudioGroup::Effects), 1.0f) << "clamped";
    ProgramReset::all();
    EXPECT_FLOAT_EQ(AudioListener::masterVolume(), 1.0f);
}

TEST(Mixer, GainChangesWhilePlayingRampInsteadOfJumping) {
    Mixer mixer;
    AudioSourceId id = mixer.createSource();
    mixer.setClip(id, constantClip(0.5f, 1.0));
    mixer.setLoop(id, true);
    mixer.play(id);
    // Lets the source play at its full level first, so the change below happens during playback.
    render(mixer, 0.01);
    mixer.setGlobalVolume(0.0f);  // as the pause screen does
    std::vector<float> out = render(mixer, 0.01);
    // The first frame after the change is still close to 0.5. From there the level may only fall,
    // and it must be exactly zero once the ramp length has passed; the rendered 0.01 s has to be
    // longer than the ramp.
    EXPECT_GT(out[0], 0.49f);
    for (int i = 1; i < Mixer::kGainRampFrames; ++i) ASSERT_LE(out[2 * i], out[2 * (i - 1)]);
    EXPECT_EQ(out[2 * Mixer::kGainRampFrames], 0.0f);
    EXPECT_EQ(out.back(), 0.0f);
}

TEST(Mixer, StereoClipKeepsItsChannelsAndLoudSumsStayWithinOne) {
    Mixer mixer;
    AudioSourceId stereo = mixer.createSource();
    std::vector<float> lr;
    for (int i = 0; i < kRate / 10; ++i) lr.insert(lr.end(), {0.2f, -0.4f});
    mixer.setClip(stereo, AudioClip::fromSamples("lr", 2, lr));
    mixer.play(stereo);
    std::vector<float> out = render(mixer, 0.05);
    // Samples 100 and 101 are the left and right of frame 50. Different sizes and signs would show
    // swapped or averaged channels.
    EXPECT_FLOAT_EQ(out[100], 0.2f);
    EXPECT_FLOAT_EQ(out[101], -0.4f);

    // The stereo clip has half its length left and plays on under these four, so the raw sums are
    // 0.2 + 4 * 0.9 = 3.8 on the left and 3.2 on the right, far above the limit of 1.
    for (int i = 0; i < 4; ++i) {
        AudioSourceId id = mixer.createSource();
        mixer.setClip(id, constantClip(0.9f, 1.0));
        mixer.play(id);
    }
    out = render(mixer, 0.05);
    for (float v : out) ASSERT_LE(std::fabs(v), 1.0f);
    EXPECT_GT(out[100], 0.95f) << "a loud sum is limited, not wrapped or zeroed";
}

// The level is the clip's 0.5 times the minimum distance over the actual distance, which is held
// between 2 and 50. At 10 that is 0.5 * 2 / 10 = 0.1, and at 200 it is 0.5 * 2 / 50 = 0.02. A
// source fully to one side keeps this level in the near ear and half of it in the far one.
TEST(Mixer, SpatialSourceFadesWithDistanceAndLeansToItsSide) {
    Mixer mixer;
    mixer.setListener({0, 0, 0}, Quat::identity());
    AudioSourceId id = mixer.createSource();
    mixer.setClip(id, constantClip(0.5f, 1.0));
    mixer.setSpatial(id, true);
    mixer.setDistanceRange(id, 2, 50);
    struct Row {
        Vec3 at;
        float left, right;
    } rows[] = {
        {{0, 0, 1}, 0.5f, 0.5f},      // inside the minimum distance: full level
        {{0, 0, 10}, 0.1f, 0.1f},     // 2 / 10
        {{0, 0, 200}, 0.02f, 0.02f},  // beyond the maximum: held at 2 / 50
        {{10, 0, 0}, 0.05f, 0.1f},    // to the right: the left ear gets half
        {{-10, 0, 0}, 0.1f, 0.05f},
    };
    for (const Row& row : rows) {
        mixer.setPosition(id, row.at);
        mixer.play(id);
        std::vector<float> out = render(mixer, 0.01);
        EXPECT_NEAR(out[200], row.left, 1e-5) << row.at.x << "," << row.at.z;
        EXPECT_NEAR(out[201], row.right, 1e-5) << row.at.x << "," << row.at.z;
    }
    // The listener turned 90 degrees to the right now faces +X: the source at +X is ahead.
    mixer.setListener({0, 0, 0}, Quat::angleAxis(90, Vec3::up()));
    mixer.setPosition(id, {10, 0, 0});
    mixer.play(id);
    std::vector<float> out = render(mixer, 0.01);
    // Equal levels in both ears show that the side is worked out relative to the listener's
    // rotation; taken from world axes, the source would still lean right.
    EXPECT_NEAR(out[200], out[201], 1e-5);
}

// ---- Devices ----

TEST(AudioDevice, NullDeviceKeepsTimeThroughUpdate) {
    Mixer mixer;
    auto device = makeNullAudioDevice(mixer);
    EXPECT_FALSE(device->audible());
    AudioSourceId id = mixer.createSource();
    mixer.setClip(id, constantClip(0.5f, 0.1));
    mixer.play(id);
    // The clip lasts 0.1 s: it is still playing at 0.05 and over at 0.11. No samples are pulled
    // here, so the end comes from the time passed to update alone.
    device->update(0.05);
    EXPECT_TRUE(mixer.isPlaying(id));
    device->update(0.06);
    EXPECT_FALSE(mixer.isPlaying(id));
}

TEST(AudioDevice, MissingDriverFallsBackToSilenceWithOneLine) {
    // The variable matters only while the device is opened and is removed right after, so later
    // tests do not inherit the driver.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Mixer mixer;
    AudioDeviceChoice choice = openAudioDevice(mixer);
    unsetenv("SDL_AUDIODRIVER");
    // The fallback is a real device object, so the caller can go on using it without a null check.
    ASSERT_NE(choice.device, nullptr);
    EXPECT_FALSE(choice.device->audible());
    EXPECT_NE(choice.message.find("runs silent"), std::string::npos) << choice.message;
    EXPECT_EQ(choice.message.find('\n'), std::string::npos);
}

// SDL's dummy driver runs the real callback thread with no hardware: the one-shot must end by
// itself, pulled by that thread, while this thread keeps changing the mixer.
TEST(AudioDevice, SdlDeviceThreadPullsFromTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer mixer;
    AudioDeviceChoice choice = openAudioDevice(mixer);
    unsetenv("SDL_AUDIODRIVER");
    // If the dummy driver cannot be opened, the choice is a silent device with no thread pulling
    // from it, and the loop below would wait for its whole deadline.
    if (!choice.device->audible()) GTEST_SKIP() << choice.message;
    EXPECT_NE(choice.message.find("dummy"), std::string::npos) << choice.message;
    AudioSourceId id = mixer.createSource();
    mixer.setClip(id, constantClip(0.3f, 0.05));
    mixer.play(id);
    // Generous bound: this waits for the thread, it does not measure it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int changes = 0;
    while (mixer.isPlaying(id) && std::chrono::steady_clock::now() < deadline) {
        // Alternates between 0.5 and 1.0 so that each pass really changes the gain while the
        // callback may be mixing.
        mixer.setVolume(id, (++changes % 2) ? 0.5f : 1.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The loop also stops at the deadline, so this tells a clip that ended from a wait that ran
    // out.
    EXPECT_FALSE(mixer.isPlaying(id));
    choice.device.reset();  // closes the device before the mixer goes
}

TEST(Mixer, MixOnOneThreadWhileAnotherControlsSources) {
    Mixer mixer;
    // Short on purpose: sources reach their end during the test, so endings on the mixing thread
    // meet the calls made here. Sixteen of them at 0.1 can add up to 1.6, which puts the limiter
    // to work too.
    AudioClip clip = constantClip(0.1f, 0.02);
    std::atomic<bool> done{false};
    std::atomic<int> buffers{0};
    std::thread audio([&] {
        std::vector<float> out(2 * 256);
        while (!done.load()) {
            mixer.mix(out.data(), 256);
            for (float v : out) ASSERT_LE(std::fabs(v), 1.0f);
            ++buffers;
        }
    });
    std::vector<AudioSourceId> ids;
    // Counts, not time: both threads must really have overlapped.
    for (int i = 0; i < 4000 || buffers.load() < 300; ++i) {
        // Replaces destroyed sources one at a time, so the list is never empty when an id is
        // picked below.
        if (ids.size() < 16) ids.push_back(mixer.createSource());
        AudioSourceId id = ids[size_t(i) % ids.size()];
        // Once the list holds 16 ids, 16 and 7 share no factor, so the pairing of source and
        // operation keeps shifting and does not tie one source to one call.
        switch (i % 7) {
            case 0:
                mixer.setClip(id, clip);
                break;
            case 1:
                mixer.play(id);
                break;
            case 2:
                mixer.setVolume(id, float(i % 10) / 10);
                break;
            case 3:
                mixer.setPitch(id, 0.5f + float(i % 5) / 2);
                break;
            case 4:
                mixer.setGlobalVolume(float(i % 3) / 2);
                break;
            case 5:
                (void)mixer.isPlaying(id);
                mixer.setLoop(id, i % 2 == 0);
                break;
            case 6:
                mixer.destroySource(id);
                // The size has not changed since id was picked, so this is the same index and
                // removes the id just destroyed.
                ids.erase(ids.begin() + long(size_t(i) % ids.size()));
                break;
        }
    }
    // The thread uses the mixer, the flag and the counter by reference, so it has to be stopped
    // and joined before they go out of scope. Destroying a thread that is still joinable would end
    // the program.
    done = true;
    audio.join();
}

}  // namespace
}  // namespace engine
