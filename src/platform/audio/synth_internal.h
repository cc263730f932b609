// Sound synthesis behind SoundBank. Internal to the audio module: no promise of stability.
#pragma once

#include "platform/audio/clip.h"

namespace engine::synth {

// Loops ("engine", the sirens, the squeal, rain) join seamlessly end to start; one-shots start
// and end at silence. Every clip is normalised to its own peak level below 1.
AudioClip engineLoop();  // 1.0 s, mono
AudioClip sirenWail();   // 4.0 s, mono, one slow rise and fall
AudioClip sirenYelp();   // 1.2 s, mono, four fast sweeps
AudioClip tyreSqueal();  // 2.0 s, mono
AudioClip pick();        // 0.6 s, mono
AudioClip explosion();   // 2.5 s, stereo
AudioClip click();       // 0.05 s, mono
AudioClip rain();        // 3.0 s, stereo, quiet
AudioClip music();       // 9.6 s, mono, the menu loop

}  // namespace engine::synth
