// The SDL adapter: SDL's audio thread calls back for each buffer and the mixer fills it. The
// mixer locks its own state, so no SDL_LockAudioDevice is needed around control calls.
#include <SDL.h>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"

namespace engine {
namespace {

// 1024 frames is 23 ms at 44.1 kHz: short enough for engine pitch to follow the throttle, long
// enough that a busy main thread under software rendering never starves the callback.
constexpr Uint16 kBufferFrames = 1024;

class SdlAudioDevice final : public AudioDevice {
  public:
    SdlAudioDevice(SDL_AudioDeviceID id) : id_(id) {}
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(id_);  // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void update(double) override {}
    bool audible() const override { return true; }

    static void callback(void* user, Uint8* stream, int bytes) {
        static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream),
                                       bytes / static_cast<int>(2 * sizeof(float)));
    }

  private:
    SDL_AudioDeviceID id_;
};

AudioDeviceChoice silent(Mixer& mixer, const char* why) {
    return {makeNullAudioDevice(mixer),
            std::string("Audio: no sound device (") + why + "), the game runs silent"};
}

}  // namespace

AudioDeviceChoice openAudioDevice(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(mixer, SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants behind our back.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return silent(mixer, why.c_str());
    }
    SDL_PauseAudioDevice(id, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    return {
        std::make_unique<SdlAudioDevice>(id),
        std::string("Audio: playing through ") + (driver ? driver : "SDL") + " at 44100 Hz stereo"};
}

}  // namespace engine
