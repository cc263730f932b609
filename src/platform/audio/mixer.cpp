/*
 * Keeps a table of sound sources and sums the playing ones into stereo float blocks. An id
 * combines a slot and a generation, which find() checks before a setter or query touches the
 * source. mix() clears the block, lets mixSource() add each playing source with resampling and
 * smoothed gains, then limits the sum; advance() moves the same cursors without output. Public
 * methods take the mutex, which is not recursive, and the private helpers rely on it being held,
 * so a public method must not call another.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

struct Mixer::Source {
    // Survives reuse of the slot and goes up on each destroy, so that old ids stop matching.
    uint32_t generation = 1;
    bool alive = false;
    AudioClip clip;
    bool loop = false;
    bool mute = false;
    bool playing = false;
    bool spatial = false;
    AudioGroup group = AudioGroup::Effects;
    float volume = 1.0f;
    float pitch = 1.0f;
    // Fractional, since a pitch other than 1 lands between frames; a double keeps the fraction
    // precise deep into a long clip.
    double cursor = 0;  // frames into the clip
    Vec3 position;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    // Gains reached by the last mix; `gainsFresh` makes the next mix start at its target instead
    // of ramping (a source that just started has nothing to click against).
    float gainLeft = 0, gainRight = 0;
    bool gainsFresh = true;
};

namespace {

constexpr uint64_t kIndexMask = 0xffffffffu;

// Passes values up to the knee and bends the rest toward 1. The tanh curve leaves the knee at
// slope 1, so there is no corner to hear. With the knee at 0.8 the room is 0.2, and 1.0 becomes
// 0.8 + 0.2 * tanh(1), about 0.952.
float softLimit(float x) {
    float a = std::fabs(x);
    if (a <= Mixer::kLimiterKnee) return x;
    constexpr float room = 1.0f - Mixer::kLimiterKnee;
    a = Mixer::kLimiterKnee + room * std::tanh((a - Mixer::kLimiterKnee) / room);
    return x < 0 ? -a : a;
}

}  // namespace

// A one-shot that passes its end stops; a loop wraps.
void Mixer::skipFrames(Source& s, double frames) {
    const double n = s.clip.frames();
    s.cursor += frames;
    if (s.cursor < n) return;
    // fmod copes with a jump over several rounds: in a loop of 100 frames, 90 + 230 = 320 lands on
    // 20. An empty clip stops instead, as there is nothing to divide by.
    if (s.loop && n > 0) {
        s.cursor = std::fmod(s.cursor, n);
    } else {
        s.playing = false;
        s.cursor = 0;
    }
}

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

Mixer::Source* Mixer::find(AudioSourceId id) {
    // The low half is the slot index plus one, so that an id of 0 is null; the high half is the
    // generation.
    uint64_t slot = id.value & kIndexMask;
    if (slot == 0 || slot > sources_.size()) return nullptr;
    Source& s = sources_[slot - 1];
    return s.alive && s.generation == (id.value >> 32) ? &s : nullptr;
}

const Mixer::Source* Mixer::find(AudioSourceId id) const {
    return const_cast<Mixer*>(this)->find(id);
}

AudioSourceId Mixer::createSource() {
    std::lock_guard lock(mutex_);
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(sources_.size());
        sources_.emplace_back();
    }
    Source& s = sources_[index];
    uint32_t generation = s.generation;
    // Clears what the slot's previous owner set, so the generation has to be saved around it.
    s = Source{};
    s.generation = generation;
    s.alive = true;
    // The very first source has generation 1 and index 0, which gives 0x100000001.
    return AudioSourceId{(uint64_t{generation} << 32) | (index + 1u)};
}

void Mixer::destroySource(AudioSourceId id) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s) return;
    s->alive = false;
    s->playing = false;
    // Lets go of the shared samples now, not when the slot is next used.
    s->clip = AudioClip{};
    ++s->generation;
    freeSlots_.push_back(static_cast<uint32_t>((id.value & kIndexMask) - 1));
}

void Mixer::setClip(AudioSourceId id, AudioClip clip) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) {
        s->clip = std::move(clip);
        s->playing = false;
        s->cursor = 0;
    }
}

AudioClip Mixer::clip(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s ? s->clip : AudioClip{};
}

void Mixer::setLoop(AudioSourceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->loop = loop;
}

bool Mixer::loop(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && s->loop;
}

void Mixer::setVolume(AudioSourceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->volume = clamp01(volume);
}

float Mixer::volume(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s ? s->volume : 0.0f;
}

void Mixer::setPitch(AudioSourceId id, float pitch) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

float Mixer::pitch(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s ? s->pitch : 1.0f;
}

void Mixer::setMute(AudioSourceId id, bool mute) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->mute = mute;
}

bool Mixer::mute(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && s->mute;
}

void Mixer::play(AudioSourceId id) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    // An empty clip would leave mixSource() reading a frame that is not there.
    if (!s || !s->clip.valid() || s->clip.frames() == 0) return;
    s->playing = true;
    s->cursor = 0;
    s->gainsFresh = true;
}

void Mixer::stop(AudioSourceId id) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) {
        s->playing = false;
        s->cursor = 0;
    }
}

bool Mixer::isPlaying(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && s->playing;
}

float Mixer::playbackTime(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && s->playing ? static_cast<float>(s->cursor / kAudioSampleRate) : 0.0f;
}

void Mixer::setSpatial(AudioSourceId id, bool spatial) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->spatial = spatial;
}

void Mixer::setPosition(AudioSourceId id, Vec3 position) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->position = position;
}

void Mixer::setDistanceRange(AudioSourceId id, float minDistance, float maxDistance) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) {
        // Keeps the distance targetGains() divides by above zero, and the range in order, as
        // std::clamp requires.
        s->minDistance = std::max(minDistance, 0.01f);
        s->maxDistance = std::max(maxDistance, s->minDistance);
    }
}

void Mixer::setListener(Vec3 position, Quat rotation) {
    std::lock_guard lock(mutex_);
    listenerPosition_ = position;
    listenerRotation_ = rotation;
}

void Mixer::setGlobalVolume(float volume) {
    std::lock_guard lock(mutex_);
    globalVolume_ = clamp01(volume);
}

float Mixer::globalVolume() const {
    std::lock_guard lock(mutex_);
    return globalVolume_;
}

void Mixer::setGroup(AudioSourceId id, AudioGroup group) {
    std::lock_guard lock(mutex_);
    // targetGains() uses the group as an array index without a check, so a value out of range is
    // ignored here.
    if (Source* s = find(id); s && static_cast<size_t>(group) < kAudioGroupCount) s->group = group;
}

AudioGroup Mixer::group(AudioSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s ? s->group : AudioGroup::Effects;
}

void Mixer::setGroupVolume(AudioGroup group, float volume) {
    std::lock_guard lock(mutex_);
    const auto i = static_cast<size_t>(group);
    if (i < kAudioGroupCount) groupVolumes_[i] = clamp01(volume);
}

float Mixer::groupVolume(AudioGroup group) const {
    std::lock_guard lock(mutex_);
    const auto i = static_cast<size_t>(group);
    return i < kAudioGroupCount ? groupVolumes_[i] : 0.0f;
}

// Multiplies the volumes, then applies distance and pan. At full volume with minDistance 5, a
// source 20 m straight to the right gets 5 / 20 = 0.25 and pan 1: 0.125 left, 0.25 right. Beyond
// maxDistance the gain stays at minDistance / maxDistance and does not reach zero.
void Mixer::targetGains(const Source& s, float& left, float& right) const {
    float g =
        s.mute ? 0.0f : s.volume * globalVolume_ * groupVolumes_[static_cast<size_t>(s.group)];
    left = right = g;
    if (!s.spatial || g == 0) return;
    Vec3 d = s.position - listenerPosition_;
    float dist = d.length();
    g *= s.minDistance / std::clamp(dist, s.minDistance, s.maxDistance);
    // A source straight to one side is half as loud in the far ear: enough to place it
    // without a hole in the middle.
    float pan = dist > 1e-4f ? dot(d / dist, listenerRotation_.right()) : 0.0f;
    left = g * (1.0f - 0.5f * std::max(0.0f, pan));
    right = g * (1.0f - 0.5f * std::max(0.0f, -pan));
}

void Mixer::mixSource(Source& s, float* out, int frames) {
    float targetLeft, targetRight;
    targetGains(s, targetLeft, targetRight);
    if (s.gainsFresh) {
        s.gainLeft = targetLeft;
        s.gainRight = targetRight;
        s.gainsFresh = false;
    }
    int ramp = 0;
    float stepLeft = 0, stepRight = 0;
    // The ramp covers the first 128 frames of the block, so going from 1 to 0 takes off 1/128 a
    // frame. A shorter block stops part way, and the next one starts a new ramp from the gain
    // reached.
    if (targetLeft != s.gainLeft || targetRight != s.gainRight) {
        ramp = kGainRampFrames;
        stepLeft = (targetLeft - s.gainLeft) / ramp;
        stepRight = (targetRight - s.gainRight) / ramp;
    }
    // Silent with no fade left to do: only the cursor moves, so a muted one-shot still ends on
    // time. A source muted while heard ramps down first.
    if (ramp == 0 && targetLeft == 0 && targetRight == 0) {
        skipFrames(s, static_cast<double>(frames) * s.pitch);
        return;
    }

    const float* data = s.clip.samples();
    const int n = s.clip.frames();
    const int ch = s.clip.channels();
    // 0 for mono, so both sides read the same sample.
    const int right = ch - 1;  // offset of the right channel within a frame
    const double rate = s.pitch;
    double cursor = s.cursor;
    for (int i = 0; i < frames; ++i) {
        int i0 = static_cast<int>(cursor);
        float frac = static_cast<float>(cursor - i0);
        int i1 = i0 + 1;
        // Past a one-shot's last frame the clip is silent.
        bool hasNext = i1 < n || s.loop;
        if (i1 >= n) i1 = 0;
        const float* a = data + static_cast<ptrdiff_t>(i0) * ch;
        const float* b = data + static_cast<ptrdiff_t>(i1) * ch;
        // Linear interpolation: cursor 10.25 gives three quarters of frame 10 and one quarter of
        // frame 11. A loop blends its last frame into its first.
        float l = a[0] + ((hasNext ? b[0] : 0.0f) - a[0]) * frac;
        float r = a[right] + ((hasNext ? b[right] : 0.0f) - a[right]) * frac;
        if (ramp > 0) {
            s.gainLeft += stepLeft;
            s.gainRight += stepRight;
            if (--ramp == 0) {
                // Rounding in the steps could leave a tiny difference, which would start another
                // ramp in the next block.
                s.gainLeft = targetLeft;
                s.gainRight = targetRight;
            }
        }
        out[2 * i] += l * s.gainLeft;
        out[2 * i + 1] += r * s.gainRight;
        cursor += rate;
        if (cursor >= n) {
            if (!s.loop) {
                s.playing = false;
                s.cursor = 0;
                return;
            }
            // One subtraction might not be enough: at pitch 4 a step can pass the end of a very
            // short clip more than once.
            cursor = std::fmod(cursor, static_cast<double>(n));
        }
    }
    s.cursor = cursor;
}

void Mixer::mix(float* out, int frames) {
    std::lock_guard lock(mutex_);
    // mixSource() adds to the block, so it must start at zero.
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(std::max(frames, 0)));
    for (Source& s : sources_)
        if (s.alive && s.playing) mixSource(s, out, frames);
    for (int i = 0; i < 2 * frames; ++i) out[i] = softLimit(out[i]);
}

void Mixer::advance(double seconds) {
    std::lock_guard lock(mutex_);
    if (seconds <= 0) return;
    for (Source& s : sources_) {
        if (!s.alive || !s.playing) continue;
        skipFrames(s, seconds * kAudioSampleRate * s.pitch);
        // The gains did not follow along while time was skipped, so the next mix() starts at its
        // target.
        s.gainsFresh = true;
    }
}

}  // namespace engine
