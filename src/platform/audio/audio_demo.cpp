// audio_demo [DIR]: writes every synthesised clip to DIR/<name>.wav (16-bit PCM) plus
// engine_rev.wav, the engine loop rendered through the mixer while its pitch climbs from idle to
// redline, then plays each clip once if a sound device is there. For listening and for checking
// levels and lengths with sox; not part of the game.
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"

namespace {

// Low byte first, as WAV needs, whatever the machine's own byte order: 0x1234 is written as 34 12.
void put16(std::ofstream& f, uint16_t v) {
    f.put(char(v & 0xff)).put(char(v >> 8));
}
void put32(std::ofstream& f, uint32_t v) {
    put16(f, uint16_t(v & 0xffff));
    put16(f, uint16_t(v >> 16));
}

// Writes a 44-byte header, then the samples as 16-bit integers. The sizes come before the data, so
// they are computed from frames and channels: one second of stereo is 44100 * 2 * 2 = 176400
// bytes. Returns false if the file cannot be opened.
bool writeWav(const std::string& path, const float* samples, int frames, int channels) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    uint32_t dataBytes = uint32_t(frames) * uint32_t(channels) * 2;
    f.write("RIFF", 4);
    // Counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of data chunk
    // header make 36.
    put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, uint16_t(channels));
    put32(f, engine::kAudioSampleRate);
    put32(f, uint32_t(engine::kAudioSampleRate * channels * 2));
    put16(f, uint16_t(channels * 2));
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    for (int i = 0; i < frames * channels; ++i) {
        // Clamped first, since a value beyond 1 would not fit in 16 bits; 1.0 becomes 32767 and
        // -1.0 becomes -32767.
        float s = std::fmax(-1.0f, std::fmin(1.0f, samples[i]));
        put16(f, uint16_t(int16_t(std::lround(s * 32767.0f))));
    }
    return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "audio_demo_out";
    std::filesystem::create_directories(dir);
    engine::SoundBank bank;
    for (std::string_view name : engine::SoundBank::kNames) {
        engine::AudioClip clip = bank.get(name);
        std::string path = dir + "/" + std::string(name) + ".wav";
        if (!writeWav(path, clip.samples(), clip.frames(), clip.channels())) {
            std::fprintf(stderr, "audio_demo: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%-12s %d ch %6.3f s peak %.3f -> %s\n", std::string(name).c_str(),
                    clip.channels(), clip.seconds(), clip.peak(), path.c_str());
    }

    {
        engine::Mixer mixer;
        auto engineSource = mixer.createSource();
        mixer.setClip(engineSource, bank.get("engine"));
        mixer.setLoop(engineSource, true);
        mixer.play(engineSource);
        constexpr int kBlock = 512;
        // Whole blocks only: 176400 / 512 gives 344 blocks, or 176128 frames.
        const int blocks = 4 * engine::kAudioSampleRate / kBlock;
        std::vector<float> out(size_t(blocks) * kBlock * 2);
        for (int b = 0; b < blocks; ++b) {
            // The pitch changes once a block, from 800 rpm in the first to about 5985 in the last.
            float rpm = 800.0f + 5200.0f * float(b) / float(blocks);
            mixer.setPitch(engineSource, engine::enginePitchForRpm(rpm));
            mixer.mix(out.data() + size_t(b) * kBlock * 2, kBlock);
        }
        writeWav(dir + "/engine_rev.wav", out.data(), blocks * kBlock, 2);
        std::printf("engine_rev   2 ch  4.000 s, 800 to 6000 rpm -> %s/engine_rev.wav\n",
                    dir.c_str());
    }

    // Declared before the device choice so that it is destroyed after the device that pulls from
    // it.
    engine::Mixer mixer;
    engine::AudioDeviceChoice choice = engine::openAudioDevice(mixer);
    std::printf("%s\n", choice.message.c_str());
    if (!choice.device->audible()) return 0;
    auto source = mixer.createSource();
    for (std::string_view name : engine::SoundBank::kNames) {
        engine::AudioClip clip = bank.get(name);
        mixer.setClip(source, clip);
        mixer.play(source);
        std::printf("playing %s\n", std::string(name).c_str());
        // The device pulls samples on its own thread, so this one just waits out the clip, at
        // least 0.3 s, plus a 200 ms gap: 500 ms for a clip of 0.1 s, 2200 ms for one of 2 s.
        SDL_Delay(Uint32(std::lround(std::fmax(clip.seconds(), 0.3f) * 1000)) + 200);
    }
    return 0;
}
