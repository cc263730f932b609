#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/synth_internal.h"

namespace engine::synth {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
constexpr double kRate = kAudioSampleRate;

using Buffer = std::vector<float>;

int framesFor(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

// Deterministic white noise (xorshift64*), so every run synthesises the same samples.
class Noise {
  public:
    explicit Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    float next() {  // uniform in -1..1
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
        return static_cast<float>(static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0);
    }
    float uniform(float lo, float hi) { return lo + (hi - lo) * 0.5f * (next() + 1.0f); }

  private:
    uint64_t state_;
};

// Second-order filter (the usual cookbook shapes), transposed direct form II.
class Biquad {
  public:
    static Biquad lowpass(double hz, double q) {
        auto [w, c, alpha] = terms(hz, q);
        (void)w;
        return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad highpass(double hz, double q) {
        auto [w, c, alpha] = terms(hz, q);
        (void)w;
        return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    /// Gain 1 at the centre frequency.
    static Biquad bandpass(double hz, double q) {
        auto [w, c, alpha] = terms(hz, q);
        (void)w;
        return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }
    float process(float x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return static_cast<float>(y);
    }

  private:
    struct Terms {
        double w, c, alpha;
    };
    static Terms terms(double hz, double q) {
        double w = kTwoPi * hz / kRate;
        return {w, std::cos(w), std::sin(w) / (2 * q)};
    }
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
        : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}
    double b0_, b1_, b2_, a1_, a2_;
    double z1_ = 0, z2_ = 0;
};

void normalize(Buffer& s, float peak) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    if (p <= 0) return;
    float g = peak / p;
    for (float& v : s) v *= g;
}

void addScaled(Buffer& into, const Buffer& from, float gain) {
    for (size_t i = 0; i < into.size() && i < from.size(); ++i) into[i] += from[i] * gain;
}

// Raised-cosine fade at both ends of a mono buffer, so a one-shot starts and stops at silence.
void fadeEdges(Buffer& s, double inSeconds, double outSeconds) {
    int n = static_cast<int>(s.size());
    int fin = std::min(framesFor(inSeconds), n), fout = std::min(framesFor(outSeconds), n);
    for (int i = 0; i < fin; ++i) s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fin));
    for (int i = 0; i < fout; ++i)
        s[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fout));
}

// `s` holds `frames` + `overlap` frames of a non-periodic signal (noise). Fades the overlap into
// the head with equal power, so that the last frame runs on into the first one.
Buffer joinLoop(Buffer s, int frames, int overlap) {
    for (int i = 0; i < overlap; ++i) {
        double t = (i + 0.5) / overlap;
        s[i] = static_cast<float>(s[i] * std::sin(t * kPi / 2) +
                                  s[frames + i] * std::cos(t * kPi / 2));
    }
    s.resize(frames);
    return s;
}

// Cycles elapsed at each frame of a tone whose frequency follows `hz(seconds)`, called once per
// frame in order. The frequency is
// scaled very slightly so the clip holds a whole number of cycles: the loop joins with no jump.
template <class Hz>
std::vector<double> loopingPhase(int frames, Hz hz) {
    std::vector<double> f(frames);
    double total = 0;
    for (int i = 0; i < frames; ++i) {
        f[i] = hz(i / kRate);
        total += f[i] / kRate;
    }
    double scale = std::max(1.0, std::round(total)) / total;
    std::vector<double> phase(frames);
    double p = 0;
    for (int i = 0; i < frames; ++i) {
        phase[i] = p;
        p += f[i] * scale / kRate;
    }
    return phase;
}

struct Partial {
    int harmonic;
    double amp;
};

// One cycle of a sum of harmonics, read by phase with linear interpolation: one lookup per
// sample instead of a sine per partial. At 4096 points the error is far below 16-bit noise.
class Wavetable {
  public:
    explicit Wavetable(const std::vector<Partial>& partials) : table_(kSize + 1) {
        for (int i = 0; i <= kSize; ++i) {
            double v = 0;
            for (const Partial& p : partials)
                v += p.amp * std::sin(kTwoPi * p.harmonic * i / kSize);
            table_[i] = static_cast<float>(v);
        }
    }
    float at(double cycles) const {
        double x = (cycles - std::floor(cycles)) * kSize;
        int i = std::min(static_cast<int>(x), kSize - 1);
        float f = static_cast<float>(x - i);
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

  private:
    static constexpr int kSize = 4096;
    std::vector<float> table_;
};

Buffer additive(const std::vector<double>& phase, const std::vector<Partial>& partials) {
    Wavetable table(partials);
    Buffer s(phase.size());
    for (size_t i = 0; i < phase.size(); ++i) s[i] = table.at(phase[i]);
    return s;
}

// sin(2π · hz · t + phase) at successive frames, by the two-term recurrence: no sine per sample.
// In double precision it stays exact to far below audibility over any clip length here.
class SineOsc {
  public:
    explicit SineOsc(double hz, double phase = 0) {
        double w = kTwoPi * hz / kRate;
        k_ = 2 * std::cos(w);
        y1_ = std::sin(phase - w);
        y2_ = std::sin(phase - 2 * w);
    }
    double next() {
        double y = k_ * y1_ - y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    double k_, y1_, y2_;
};

// exp(-t / tau) at successive frames, by one multiplication each.
class Decay {
  public:
    explicit Decay(double tauSeconds) : factor_(std::exp(-1.0 / (tauSeconds * kRate))) {}
    double next() {
        double v = value_;
        value_ *= factor_;
        return v;
    }

  private:
    double factor_;
    double value_ = 1.0;
};

Buffer interleave(const Buffer& left, const Buffer& right) {
    Buffer s(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        s[2 * i] = left[i];
        s[2 * i + 1] = right[i];
    }
    return s;
}

// Sirens have a few soft partials: bright enough to cut through, not a raw square wave.
const std::vector<Partial> kSirenPartials = {{1, 1.0}, {2, 0.3}, {3, 0.18}, {4, 0.08}, {5, 0.05}};

AudioClip sweep(const char* name, double seconds, double period, double low, double high) {
    int n = framesFor(seconds);
    SineOsc lfo(1.0 / period, kPi / 2);  // a cosine
    auto phase =
        loopingPhase(n, [&](double) { return low + (high - low) * (0.5 - 0.5 * lfo.next()); });
    Buffer s = additive(phase, kSirenPartials);
    normalize(s, 0.45f);
    return AudioClip::fromSamples(name, 1, std::move(s));
}

}  // namespace

AudioClip engineLoop() {
    // A four-cylinder four-stroke at kEngineClipRpm fires 40 times a second. Each firing is a
    // short pressure pulse ringing through the exhaust (a few damped resonances); the four
    // cylinders differ a little in strength, which gives the uneven beat of a real engine. The
    // pattern repeats every two crank turns (0.1 s, 4410 frames), so one settled cycle is tiled.
    constexpr int kCycle = 4410;
    constexpr double kFiringGap = kCycle / 4.0;  // frames
    constexpr double kCylinderGain[4] = {1.0, 0.82, 0.93, 0.76};
    const int n = framesFor(1.0);
    Buffer pulses(3 * kCycle, 0.0f);
    const int pulseLength = framesFor(0.0025);
    for (int f = 0; f < 12; ++f) {
        int at = static_cast<int>(f * kFiringGap);
        for (int i = 0; i < pulseLength && at + i < 3 * kCycle; ++i)
            pulses[at + i] +=
                static_cast<float>(kCylinderGain[f % 4] * std::sin(kPi * (i + 0.5) / pulseLength));
    }
    struct Resonance {
        double hz, q, gain;
    };
    Buffer rung(pulses.size(), 0.0f);
    for (Resonance r :
         {Resonance{95, 2.0, 1.0}, Resonance{380, 3.0, 0.45}, Resonance{1150, 4.0, 0.08}}) {
        Biquad band = Biquad::bandpass(r.hz, r.q);
        for (size_t i = 0; i < pulses.size(); ++i)
            rung[i] += static_cast<float>(r.gain) * band.process(pulses[i]);
    }
    // The resonances die away within a few milliseconds, so the third cycle is periodic.
    Buffer tone(n);
    for (int i = 0; i < n; ++i) tone[i] = rung[2 * kCycle + i % kCycle];
    normalize(tone, 1.0f);
    Noise rng(11);

    // Intake and exhaust breath: band-limited noise pulsing with the firing.
    const int overlap = framesFor(0.05);
    Buffer breath(n + overlap);
    Biquad band = Biquad::bandpass(500, 0.7);
    SineOsc pulse(40.0, kPi / 2);
    for (int i = 0; i < n + overlap; ++i) {
        double firing = 0.5 + 0.5 * pulse.next();
        breath[i] = band.process(rng.next()) * static_cast<float>(firing * firing);
    }
    breath = joinLoop(std::move(breath), n, overlap);
    normalize(breath, 1.0f);

    addScaled(tone, breath, 0.2f);
    normalize(tone, 0.7f);
    return AudioClip::fromSamples("engine", 1, std::move(tone));
}

AudioClip sirenWail() {
    return sweep("siren_wail", 4.0, 4.0, 650, 1500);
}

AudioClip sirenYelp() {
    return sweep("siren_yelp", 1.2, 0.3, 700, 1600);
}

AudioClip tyreSqueal() {
    // A rubber tone near 1.1 kHz that wavers in pitch and loudness, over a hiss of scrubbing.
    // Every wobble rate fits a whole number of times into the 2 s loop.
    const int n = framesFor(2.0);
    SineOsc slow(3), fast(7.5, 1.0), beat(11), flutter(17.5);
    auto phase =
        loopingPhase(n, [&](double) { return 1100 + 60 * slow.next() + 35 * fast.next(); });
    Buffer tone = additive(phase, {{1, 1.0}, {2, 0.35}, {3, 0.12}});
    for (int i = 0; i < n; ++i)
        tone[i] *= static_cast<float>(0.75 + 0.15 * beat.next() + 0.1 * flutter.next());
    normalize(tone, 1.0f);

    const int overlap = framesFor(0.1);
    Noise rng(23);
    Biquad band = Biquad::bandpass(1800, 3.0);
    Buffer hiss(n + overlap);
    for (float& v : hiss) v = band.process(rng.next());
    hiss = joinLoop(std::move(hiss), n, overlap);
    normalize(hiss, 1.0f);

    addScaled(tone, hiss, 0.3f);
    normalize(tone, 0.5f);
    return AudioClip::fromSamples("tyre_squeal", 1, std::move(tone));
}

AudioClip pick() {
    // Two bell-like notes a fourth apart (B5 then E6), the second ringing longer.
    const int n = framesFor(0.6);
    Buffer s(n, 0.0f);
    struct Note {
        double start, hz, decay, amp;
    };
    for (Note note : {Note{0.0, 987.77, 0.10, 0.7}, Note{0.07, 1318.51, 0.2, 1.0}}) {
        Decay attack(0.002), body(note.decay), bright(note.decay * 0.5), edge(note.decay * 0.3);
        SineOsc tone(note.hz), octave(2 * note.hz), clang(2.76 * note.hz);
        for (int i = framesFor(note.start); i < n; ++i) {
            double v = body.next() * tone.next() + 0.25 * bright.next() * octave.next() +
                       0.1 * edge.next() * clang.next();
            s[i] += static_cast<float>(note.amp * (1.0 - attack.next()) * v);
        }
    }
    fadeEdges(s, 0.0, 0.06);
    normalize(s, 0.6f);
    return AudioClip::fromSamples("pick", 1, std::move(s));
}

AudioClip explosion() {
    // A crack of noise whose brightness falls away fast, a long low rumble and a dropping
    // thump, each channel with its own noise for width.
    const int n = framesFor(2.5);
    Buffer thump(n), crackEnv(n), crackCoef(n), rumbleEnv(n);
    {
        Decay thumpAttack(0.004), thumpBody(0.45), thumpDrop(0.15);
        Decay crackAttack(0.003), crackBody(0.35), darken(0.25);
        Decay rumbleAttack(0.02), rumbleBody(0.9);
        Wavetable sine({{1, 1.0}});
        double thumpPhase = 0;
        float coef = 0;
        for (int i = 0; i < n; ++i) {
            thumpPhase += (35 + 45 * thumpDrop.next()) / kRate;
            thump[i] = static_cast<float>((1 - thumpAttack.next()) * thumpBody.next()) *
                       sine.at(thumpPhase);
            crackEnv[i] = static_cast<float>((1 - crackAttack.next()) * crackBody.next());
            // One-pole low-pass coefficient for a cutoff sliding from 4 kHz down to 300 Hz,
            // updated every 32 frames (0.7 ms), which no ear can tell from a smooth slide.
            double cutoff = 300 + 3700 * darken.next();
            if (i % 32 == 0) coef = static_cast<float>(1 - std::exp(-kTwoPi * cutoff / kRate));
            crackCoef[i] = coef;
            rumbleEnv[i] = static_cast<float>((1 - rumbleAttack.next()) * rumbleBody.next());
        }
    }
    normalize(thump, 1.0f);

    Buffer channels[2];
    for (int c = 0; c < 2; ++c) {
        Noise rng(101 + c);
        Buffer crack(n), rumble(n);
        double lp = 0, brown = 0;
        Biquad low = Biquad::lowpass(150, 0.7);
        for (int i = 0; i < n; ++i) {
            float w = rng.next();
            lp += crackCoef[i] * (w - lp);
            crack[i] = static_cast<float>(lp) * crackEnv[i];
            brown = 0.995 * brown + 0.05 * w;
            rumble[i] = low.process(static_cast<float>(brown)) * rumbleEnv[i];
        }
        normalize(crack, 1.0f);
        normalize(rumble, 1.0f);
        Buffer& s = channels[c];
        s.assign(n, 0.0f);
        addScaled(s, crack, 1.0f);
        addScaled(s, rumble, 0.8f);
        addScaled(s, thump, 0.7f);
        // Take out what the speaker cannot play anyway; it only eats headroom.
        Biquad dc = Biquad::highpass(25, 0.7);
        for (float& v : s) v = dc.process(v);
        fadeEdges(s, 0.001, 0.25);
    }
    Buffer s = interleave(channels[0], channels[1]);
    normalize(s, 0.9f);
    return AudioClip::fromSamples("explosion", 2, std::move(s));
}

AudioClip click() {
    const int n = framesFor(0.05);
    Noise rng(7);
    Buffer s(n);
    for (int i = 0; i < n; ++i) {
        double t = i / kRate;
        s[i] = static_cast<float>(std::exp(-t / 0.006) * std::sin(kTwoPi * 1800 * t) +
                                  0.3 * std::exp(-t / 0.0015) * rng.next());
    }
    fadeEdges(s, 0.0005, 0.005);
    normalize(s, 0.5f);
    return AudioClip::fromSamples("click", 1, std::move(s));
}

AudioClip music() {
    // A calm menu loop: four bars of A minor, F, C and G at 100 beats a minute, with a soft
    // pad, a plucked bass on every beat and an arpeggio in eighths. Every note is written into
    // the buffer round the end, so tails ring on into the start and the loop joins seamlessly.
    constexpr double kBeat = 0.6;
    constexpr int kBeatsPerBar = 4;
    const int n = framesFor(kBeat * kBeatsPerBar * 4);
    Buffer s(n, 0.0f);
    const double chords[4][3] = {{220.00, 261.63, 329.63},
                                 {174.61, 220.00, 261.63},
                                 {261.63, 329.63, 392.00},
                                 {196.00, 246.94, 293.66}};
    const double bass[4] = {110.00, 87.31, 130.81, 98.00};
    auto note = [&](double start, double seconds, double hz, double gain, double attack, double tau,
                    int harmonics) {
        const int first = framesFor(start), count = framesFor(seconds);
        // Each harmonic by the two-term recurrence sin(k+1) = 2 cos(w) sin(k) - sin(k-1): no
        // sine call per sample, which keeps the clip's share of start-up small.
        double cur[4] = {}, prev[4] = {}, twoCos[4] = {};
        for (int h = 1; h <= harmonics; ++h) {
            double w = kTwoPi * hz * h / kRate;
            prev[h - 1] = -std::sin(w);
            twoCos[h - 1] = 2 * std::cos(w);
        }
        Decay decay(tau);
        for (int i = 0; i < count; ++i) {
            double t = i / kRate;
            double env = std::min(1.0, t / attack) * decay.next();
            // A raised-cosine release over the last 50 ms, so no note ends on a step.
            double left = seconds - t;
            if (left < 0.05) env *= 0.5 - 0.5 * std::cos(kPi * left / 0.05);
            double v = 0;
            for (int h = 0; h < harmonics; ++h) {
                v += cur[h] / ((h + 1) * (h + 1));
                double next = twoCos[h] * cur[h] - prev[h];
                prev[h] = cur[h];
                cur[h] = next;
            }
            s[static_cast<size_t>((first + i) % n)] += static_cast<float>(gain * env * v);
        }
    };
    for (int bar = 0; bar < 4; ++bar) {
        const double barStart = bar * kBeat * kBeatsPerBar;
        for (double hz : chords[bar]) note(barStart, kBeat * kBeatsPerBar, hz, 0.16, 0.4, 3.0, 2);
        for (int beat = 0; beat < kBeatsPerBar; ++beat)
            note(barStart + beat * kBeat, kBeat * 0.9, bass[bar], 0.5, 0.01, 0.25, 3);
        for (int eighth = 0; eighth < 2 * kBeatsPerBar; ++eighth) {
            const int tone = (eighth % 4 == 3) ? 1 : eighth % 4;
            const double hz = chords[bar][tone] * 2;
            note(barStart + eighth * kBeat / 2, kBeat, hz, 0.12, 0.005, 0.18, 2);
        }
    }
    normalize(s, 0.5f);
    return AudioClip::fromSamples("music", 1, std::move(s));
}

AudioClip rain() {
    // Soft pink hiss with scattered drop ticks; the channels are independent for width.
    const int n = framesFor(3.0);
    const int overlap = framesFor(0.25);
    const int total = n + overlap;
    Buffer channels[2];
    for (int c = 0; c < 2; ++c) {
        Noise rng(301 + c);
        Buffer hiss(total);
        double p0 = 0, p1 = 0, p2 = 0;
        Biquad high = Biquad::highpass(300, 0.7), low = Biquad::lowpass(5000, 0.7);
        for (float& v : hiss) {
            float w = rng.next();
            p0 = 0.99765 * p0 + w * 0.0990460;
            p1 = 0.96300 * p1 + w * 0.2965164;
            p2 = 0.57000 * p2 + w * 1.0526913;
            v = low.process(high.process(static_cast<float>(p0 + p1 + p2 + w * 0.1848)));
        }
        normalize(hiss, 1.0f);

        Buffer drops(total, 0.0f);
        const int dropLength = framesFor(0.006);
        for (int start = 0; start < total;) {
            start += static_cast<int>(kRate / 30 * -std::log(rng.uniform(0.01f, 1.0f)));
            Biquad band = Biquad::bandpass(rng.uniform(2500, 6000), 2.0);
            float amp = rng.uniform(0.2f, 1.0f);
            Decay fade(0.0012);
            for (int i = 0; i < dropLength && start + i < total; ++i)
                drops[start + i] +=
                    amp * band.process(rng.next()) * static_cast<float>(fade.next());
        }
        normalize(drops, 1.0f);

        addScaled(hiss, drops, 0.6f);
        channels[c] = joinLoop(std::move(hiss), n, overlap);
    }
    Buffer s = interleave(channels[0], channels[1]);
    normalize(s, 0.25f);
    return AudioClip::fromSamples("rain", 2, std::move(s));
}

}  // namespace engine::synth
