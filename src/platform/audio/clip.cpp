/*
 * Builds clips from raw samples and answers queries on them. fromSamples() checks the layout once,
 * so frames() can divide by the channel count and readers can index whole frames without checking
 * again. On a null clip the queries return zero, an empty name or a null pointer.
 */
#include "platform/audio/clip.h"

#include <cmath>

#include "platform/core/assert.h"

namespace engine {

struct AudioClip::Data {
    std::string name;
    int channels = 1;
    std::vector<float> samples;
};

AudioClip AudioClip::fromSamples(std::string name, int channels, std::vector<float> samples) {
    // A malformed clip comes back null: it plays nothing instead of reading past its samples.
    if (!ENGINE_CHECK(channels == 1 || channels == 2, "a clip has 1 or 2 channels")) return {};
    // Five samples in two channels, for instance, would leave half a frame at the end.
    if (!ENGINE_CHECK(samples.size() % static_cast<size_t>(channels) == 0,
                      "a clip holds whole frames"))
        return {};
    auto data = std::make_shared<Data>();
    data->name = std::move(name);
    data->channels = channels;
    data->samples = std::move(samples);
    AudioClip clip;
    clip.data_ = std::move(data);
    return clip;
}

const std::string& AudioClip::name() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return data_ ? data_->name : kNone;
}

int AudioClip::channels() const {
    return data_ ? data_->channels : 0;
}

int AudioClip::frames() const {
    return data_ ? static_cast<int>(data_->samples.size() / static_cast<size_t>(data_->channels))
                 : 0;
}

const float* AudioClip::samples() const {
    return data_ ? data_->samples.data() : nullptr;
}

float AudioClip::peak() const {
    float p = 0;
    if (data_)
        for (float s : data_->samples) p = std::max(p, std::fabs(s));
    return p;
}

}  // namespace engine
