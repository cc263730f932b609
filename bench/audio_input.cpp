// Costs of the sound and input modules: start-up synthesis, one device buffer of mixing, one
// input frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/input/drive_input.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"

namespace {

// The bank is constructed and destroyed inside the loop, so each iteration starts from nothing.
// Reading one clip's samples gives the optimiser a result it has to keep.
void BM_SoundBankSynthesis(benchmark::State& state) {
    for (auto _ : state) {
        engine::SoundBank bank;
        benchmark::DoNotOptimize(bank.get("engine").samples());
    }
}
BENCHMARK(BM_SoundBankSynthesis)->Unit(benchmark::kMillisecond);

// One 1024-frame device buffer (23 ms of sound) with N looping sources at odd pitches, spatial.
void BM_MixBuffer(benchmark::State& state) {
    engine::SoundBank bank;
    engine::Mixer mixer;
    const int sources = static_cast<int>(state.range(0));
    for (int i = 0; i < sources; ++i) {
        auto id = mixer.createSource();
        // The clip index wraps after eight, so source 8 plays the same clip as source 0.
        mixer.setClip(id, bank.get(engine::SoundBank::kNames[size_t(i) % 8]));
        mixer.setLoop(id, true);
        // Pitches run from 0.7 to 1.5 in nine steps. Nine steps against eight clips means no clip
        // and pitch pair repeats before 72 sources, well above the largest run of 32.
        mixer.setPitch(id, 0.7f + 0.1f * float(i % 9));
        mixer.setSpatial(id, true);
        mixer.setPosition(id, {float(i), 0, 5});
        mixer.play(id);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        mixer.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are frames, not source samples, so the reported rate falls as sources are added.
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_InputFrame(benchmark::State& state) {
    engine::Input::reset();
    engine::ScriptedInputSource script;
    engine::Input::setSource(&script);
    script.hold(engine::Key::W);
    script.connectGamepad();
    for (auto _ : state) {
        engine::Input::beginFrame(1.0 / 60);
        benchmark::DoNotOptimize(engine::readDriveInput());
    }
    // This reset runs while script, a local whose address was given to Input, still exists.
    engine::Input::reset();
}
BENCHMARK(BM_InputFrame);

}  // namespace

BENCHMARK_MAIN();
