/*
 * Packs a ghost run into a compact checksummed byte stream and unpacks it again. Header fields
 * pass through leb128 and ByteReader; samples pass through predicted, zigzag and a bit writer or
 * reader whose parameter k comes from one Adaptive per channel. No k is stored: both sides must
 * predict from the same earlier values and update in the same order, so a change on one side must
 * be mirrored on the other. decodeGhost tests the checksum before the fields, and the fields
 * before the samples.
 */
#include "state/ghost_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "state/best_times_file.h"

namespace {

constexpr uint8_t kMagic[4] = {'V', 'G', 'H', 'O'};
constexpr uint8_t kVersion = 1;
constexpr int kChannels = 7;
/// Unary quotients this long or longer are written as an escape instead.
constexpr uint32_t kEscape = 24;
constexpr int kMaxK = 24;
/// A channel's mean forgets its past once this many numbers have gone by.
constexpr uint32_t kWindow = 32;
/// One outlier (a reset that moves the vehicle) moves the mean this much at most.
constexpr uint64_t kMostCounted = 1u << 16;
constexpr int32_t kLongestMs = 3600 * 1000;
constexpr size_t kMostSplits = 256;

// The multiplication wraps modulo 2^32, as the hash requires. An empty span returns the starting
// value.
uint32_t fnv1a(std::span<const uint8_t> bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 16777619u;
    }
    return h;
}

/// The k of one channel, adapted as its numbers go by; encoder and decoder keep it alike.
class Adaptive {
  public:
    // The shift avoids a division: count << k >= sum means 2^k >= mean. With sum 100 and count 16,
    // k is 3, as 64 falls short and 128 suffices.
    int k() const {
        int k = 0;
        while (k < kMaxK && (count_ << k) < sum_) ++k;
        return k;
    }
    void update(uint64_t z) {
        sum_ += std::min(z, kMostCounted);
        if (++count_ >= kWindow) {
            // Halving both roughly keeps the mean while giving newer numbers more weight. Rounding
            // the sum up keeps it at 1 or more; the count drops from 32 to 16.
            sum_ = (sum_ + 1) / 2;
            count_ /= 2;
        }
    }

  private:
    // These give k = 1 for a channel's first number; after a z of 0 the count is 2 and k becomes
    // 0.
    uint64_t sum_ = 2;
    uint64_t count_ = 1;
};

int64_t predicted(const std::vector<GhostSample>& s, size_t i, int c) {
    if (i == 0) return 0;
    if (i == 1) return s[0].v[c];
    // Widened to 64 bits because doubling an int32 can overflow. After 100 and 110 the prediction
    // is 120, so an actual 121 leaves a difference of 1.
    return 2 * int64_t{s[i - 1].v[c]} - s[i - 2].v[c];
}

// Puts the sign in the lowest bit so that small misses of either sign stay small: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t unzigzag(uint64_t z) {
    return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
}

class BitWriter {
  public:
    void bits(uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void bit(uint64_t b) {
        // used_ counts the bits taken in the last byte, from the top. At 0 a new zeroed byte
        // starts, so just the ones need setting and the unused tail is already zero.
        if (used_ == 0) bytes_.push_back(0);
        if (b) bytes_.back() |= static_cast<uint8_t>(0x80u >> used_);
        used_ = (used_ + 1) % 8;
    }
    void rice(uint64_t z, int k) {
        // z = 5 with k = 1 has quotient 2 and goes out as 110, then 1.
        uint64_t q = z >> k;
        if (q < kEscape) {
            for (uint64_t i = 0; i < q; ++i) bit(1);
            bit(0);
            bits(z, k);
            return;
        }
        // No zero ends these ones, as the reader stops counting at 24. With k = 0, z = 24 takes 24
        // ones, 000100 for width 5, then 11000: 35 bits.
        for (uint32_t i = 0; i < kEscape; ++i) bit(1);
        int width = std::bit_width(z);  // at least 1: z is large here
        bits(static_cast<uint64_t>(width - 1), 6);
        bits(z, width);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

class BitReader {
  public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    uint64_t bit() {
        if (pos_ >= bytes_.size() * 8) {
            // Reads past the end give 0 and clear ok_ for good, so a caller may test once after a
            // whole number.
            ok_ = false;
            return 0;
        }
        uint64_t b = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
        ++pos_;
        return b;
    }
    uint64_t bits(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n && ok_; ++i) v = (v << 1) | bit();
        return v;
    }
    uint64_t rice(int k) {
        uint64_t q = 0;
        while (q < kEscape && ok_ && bit()) ++q;
        if (q < kEscape) return (q << k) | bits(k);
        return bits(static_cast<int>(bits(6)) + 1);
    }
    /// Bits left over past the last whole number: fewer than a byte, all zero.
    bool atCleanEnd() const {
        if (bytes_.size() * 8 - pos_ >= 8) return false;
        for (size_t p = pos_; p < bytes_.size() * 8; ++p)
            if ((bytes_[p / 8] >> (7 - p % 8)) & 1) return false;
        return true;
    }

  private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

void leb128(std::vector<uint8_t>& out, uint64_t v) {
    // The test comes last so that 0 still takes one byte; 300 becomes AC 02 in hex.
    do {
        uint8_t b = v & 0x7f;
        v >>= 7;
        out.push_back(static_cast<uint8_t>(b | (v ? 0x80 : 0)));
    } while (v);
}

/// Reads the header fields in order; the first thing wrong is kept.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }
    void fail(const std::string& what) {
        if (ok()) error_ = what;
    }
    uint8_t byte(const char* what) {
        if (pos_ >= bytes_.size()) {
            fail(std::string("the file ends before the ") + what);
            return 0;
        }
        return bytes_[pos_++];
    }
    /// An LEB128 number up to `most`.
    uint64_t number(const char* what, uint64_t most) {
        uint64_t v = 0;
        for (int shift = 0; ok(); shift += 7) {
            // At most nine bytes of seven bits are taken, which keeps the shift below 64, where it
            // would be undefined.
            if (shift > 56) {
                fail(std::string("the ") + what + " is too long");
                return 0;
            }
            uint8_t b = byte(what);
            v |= uint64_t{b & 0x7fu} << shift;
            if (!(b & 0x80)) break;
        }
        if (v > most) fail(std::string("the ") + what + " is out of range");
        return ok() ? v : 0;
    }
    std::span<const uint8_t> take(size_t n, const char* what) {
        if (bytes_.size() - pos_ < n) {
            fail(std::string("the file ends inside the ") + what);
            return {};
        }
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    size_t position() const { return pos_; }

  private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

std::vector<uint8_t> encodeGhost(const GhostRun& run) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(kVersion);
    out.push_back(static_cast<uint8_t>(run.key.size()));
    out.insert(out.end(), run.key.begin(), run.key.end());
    leb128(out, static_cast<uint64_t>(run.vehicle));
    leb128(out, static_cast<uint64_t>(run.stepMs));
    leb128(out, static_cast<uint64_t>(run.timeMs));
    leb128(out, run.splitsMs.size());
    int32_t last = 0;
    for (int32_t ms : run.splitsMs) {
        // Splits must not decrease: a negative gap would become a huge unsigned number, which the
        // decoder refuses. 8120 and 15200 go out as 8120 and 7080.
        leb128(out, static_cast<uint64_t>(ms - last));
        last = ms;
    }
    leb128(out, run.samples.size());

    BitWriter bits;
    Adaptive channels[kChannels];
    for (size_t i = 0; i < run.samples.size(); ++i)
        for (int c = 0; c < kChannels; ++c) {
            uint64_t z = zigzag(run.samples[i].v[c] - predicted(run.samples, i, c));
            // k is taken before the update, since the decoder has to know it before it can read z.
            bits.rice(z, channels[c].k());
            channels[c].update(z);
        }
    leb128(out, bits.bytes().size());
    out.insert(out.end(), bits.bytes().begin(), bits.bytes().end());
    uint32_t sum = fnv1a(out);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(sum >> (8 * i)));
    return out;
}

engine::Result<GhostRun> decodeGhost(std::span<const uint8_t> bytes) {
    // Nine bytes are the mark, the version and the checksum; the slicing below relies on having
    // the last four.
    if (bytes.size() < 9 || !std::equal(kMagic, kMagic + 4, bytes.begin()))
        return engine::Error{"not a ghost file"};
    std::span<const uint8_t> body = bytes.first(bytes.size() - 4);
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) sum |= uint32_t{bytes[bytes.size() - 4 + i]} << (8 * i);
    if (sum != fnv1a(body))
        return engine::Error{"the checksum does not match: the file is damaged"};

    ByteReader r(body);
    r.take(4, "mark");
    if (uint8_t version = r.byte("version"); r.ok() && version != kVersion)
        return engine::Error{"version " + std::to_string(version) + " is not one this game reads"};
    GhostRun run;
    size_t keyLength = r.byte("key");
    auto key = r.take(keyLength, "key");
    run.key.assign(key.begin(), key.end());
    if (r.ok() && !isRecordKey(run.key)) r.fail("the key is not a plain name");
    run.vehicle = static_cast<int32_t>(r.number("vehicle", 99));
    run.stepMs = static_cast<int32_t>(r.number("step", 1000));
    if (r.ok() && run.stepMs < 1) r.fail("the step is zero");
    run.timeMs = static_cast<int32_t>(r.number("time", kLongestMs));
    size_t splits = r.number("split count", kMostSplits);
    int64_t at = 0;
    for (size_t i = 0; i < splits && r.ok(); ++i) {
        at += static_cast<int64_t>(r.number("split", kLongestMs));
        if (at > kLongestMs) r.fail("a split is out of range");
        run.splitsMs.push_back(static_cast<int32_t>(at));
    }
    size_t count = r.number("sample count", kMaxGhostSamples);
    size_t streamLength = r.number("stream length", body.size());
    auto stream = r.take(streamLength, "samples");
    if (r.ok() && r.position() != body.size()) r.fail("there are bytes after the samples");
    // The reads above carry on after a failure, with number giving 0; this one test reports the
    // first reason, before count sizes the samples.
    if (!r.ok()) return engine::Error{r.error()};

    BitReader bits(stream);
    Adaptive channels[kChannels];
    run.samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < kChannels; ++c) {
            uint64_t z = bits.rice(channels[c].k());
            if (!bits.ok()) return engine::Error{"the samples end early"};
            channels[c].update(z);
            // Earlier samples are already restored in place, so predicted sees the values the
            // encoder saw.
            int64_t v = predicted(run.samples, i, c) + unzigzag(z);
            if (v < INT32_MIN / 2 || v > INT32_MAX / 2)
                return engine::Error{"sample " + std::to_string(i) + " is out of range"};
            run.samples[i].v[c] = static_cast<int32_t>(v);
        }
    if (!bits.atCleanEnd()) return engine::Error{"the samples do not fill their stream"};
    return run;
}
