/*
 * Paints the surface patterns and the cloud cover texel by texel and shrinks pictures into mip
 * chains. Randomness comes from an integer hash of coordinates and a seed, so nothing carries over
 * between calls. A painter that needs noise first builds fields for the whole picture, then gives
 * paint() a lambda that reads them by texel index and returns a colour, which paint() clamps to
 * bytes. Tiling rests on whole numbers: lattices wrap, and lines and waves repeat a whole number
 * of times per tile.
 */
#include "platform/render/textures_internal.h"

#include <algorithm>
#include <cmath>

namespace engine::render_internal {
namespace {

constexpr float kTau = 6.28318530718f;

struct Rgb {
    float r, g, b;
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Unsigned arithmetic wraps by definition, so negative coordinates and overflowing products still
// give one fixed result. Changing a constant repaints all the noise.
uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float hash01(int x, int y, uint32_t seed) {
    return static_cast<float>(hash(x, y, seed) & 0xffffffu) / static_cast<float>(0xffffff);
}

// The % operator keeps the sign of i, so a negative remainder is lifted by one period: wrap(-1, 8)
// gives 7. land() needs this where its warp pushes a coordinate below 0.
int wrap(int i, int period) {
    int m = i % period;
    return m < 0 ? m + period : m;
}

// Value noise on a lattice of `periodU` × `periodV` cells across the tile, so that it repeats
// with the tile, worked out for every texel of a `size`² picture at once: the lattice is hashed
// once and each texel only blends its four corners (a few ms for a 512² pattern).
struct Field {
    int size = 0;
    std::vector<float> v;
    float at(int x, int y) const {
        return v[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
    }
};

struct Axis {
    std::vector<int> a, b;
    std::vector<float> t;
};

// Lattice cells and smoothed blend weights of each texel centre along one axis.
Axis axis(int size, int period) {
    Axis ax;
    ax.a.resize(static_cast<size_t>(size));
    ax.b.resize(static_cast<size_t>(size));
    ax.t.resize(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        float x =
            (static_cast<float>(i) + 0.5f) / static_cast<float>(size) * static_cast<float>(period);
        int x0 = static_cast<int>(std::floor(x));
        float f = x - static_cast<float>(x0);
        ax.a[static_cast<size_t>(i)] = wrap(x0, period);
        ax.b[static_cast<size_t>(i)] = wrap(x0 + 1, period);
        ax.t[static_cast<size_t>(i)] = f * f * (3 - 2 * f);
    }
    return ax;
}

// Adds to what the field already holds, so calls can be layered. Periods must be at least 1 and
// are taken as given; the callers cap them at the picture size.
void addNoise(Field& out, int periodU, int periodV, uint32_t seed, float amplitude) {
    const int size = out.size;
    std::vector<float> lattice(static_cast<size_t>(periodU) * static_cast<size_t>(periodV));
    for (int y = 0; y < periodV; ++y)
        for (int x = 0; x < periodU; ++x)
            lattice[static_cast<size_t>(y) * static_cast<size_t>(periodU) +
                    static_cast<size_t>(x)] = hash01(x, y, seed) * amplitude;
    const Axis ax = axis(size, periodU), ay = axis(size, periodV);
    auto cell = [&](int x, int y) {
        return lattice[static_cast<size_t>(y) * static_cast<size_t>(periodU) +
                       static_cast<size_t>(x)];
    };
    float* o = out.v.data();
    for (int y = 0; y < size; ++y) {
        const int ya = ay.a[static_cast<size_t>(y)], yb = ay.b[static_cast<size_t>(y)];
        const float ty = ay.t[static_cast<size_t>(y)];
        for (int x = 0; x < size; ++x) {
            const int xa = ax.a[static_cast<size_t>(x)], xb = ax.b[static_cast<size_t>(x)];
            const float tx = ax.t[static_cast<size_t>(x)];
            const float top = cell(xa, ya) + (cell(xb, ya) - cell(xa, ya)) * tx;
            const float bottom = cell(xa, yb) + (cell(xb, yb) - cell(xa, yb)) * tx;
            *o++ += top + (bottom - top) * ty;
        }
    }
}

Field noise(int size, int periodU, int periodV, uint32_t seed) {
    Field f{size, std::vector<float>(static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f)};
    // More cells than texels would skip lattice values, so the period stops at one cell per texel.
    addNoise(f, std::min(periodU, size), std::min(periodV, size), seed, 1.0f);
    return f;
}

// A few octaves of noise, 0 to 1 around 0.5.
Field fbm(int size, int period, int octaves, uint32_t seed) {
    Field f{size, std::vector<float>(static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f)};
    float amp = 0.5f, total = 0;
    // The weights are divided by their sum to keep the result within 0 to 1: three octaves give
    // 0.5 + 0.25 + 0.125 = 0.875, hence shares of about 0.57, 0.29 and 0.14.
    for (int o = 0; o < octaves; ++o) total += amp, amp *= 0.5f;
    amp = 0.5f;
    for (int o = 0; o < octaves; ++o) {
        int p = std::min(period << o, size);
        addNoise(f, p, p, seed + static_cast<uint32_t>(o) * 101u, amp / total);
        amp *= 0.5f;
    }
    return f;
}

// Distance (tile units) from u to the nearest of `count` evenly spaced lines, the first at 0.
float lineDistance(float u, int count) {
    float x = u * static_cast<float>(count);
    float f = x - std::floor(x);
    return std::min(f, 1 - f) / static_cast<float>(count);
}

float smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

uint8_t toByte(float f) {
    return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}

// Runs `texel(u, v, x, y)` for every texel centre of a fresh picture.
template <class F>
Picture paint(int size, F texel) {
    Picture p;
    p.size = size;
    p.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    const float inv = 1.0f / static_cast<float>(size);
    uint8_t* out = p.rgba.data();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at centres keeps u and v strictly between 0 and 1: 0.0625 to 0.9375 at size
            // 8. The painters use x and y to index their fields, so a field must be built with the
            // same size as the picture.
            Rgb c = texel((static_cast<float>(x) + 0.5f) * inv,
                          (static_cast<float>(y) + 0.5f) * inv, x, y);
            *out++ = toByte(c.r);
            *out++ = toByte(c.g);
            *out++ = toByte(c.b);
            *out++ = 255;
        }
    return p;
}

Picture asphalt(int n) {
    const Field patches = fbm(n, 3, 3, 12);
    return paint(n, [&](float u, float, int x, int y) {
        float grain = hash01(x, y, 11) - 0.5f;
        // Two worn bands where the wheels run: polished a little lighter, the oil between darker.
        float lanes = std::cos(u * kTau * 2);
        float shade = 0.88f + grain * 0.1f + (patches.at(x, y) - 0.5f) * 0.14f + lanes * 0.03f;
        return Rgb{1, 1, 1.02f} * shade;
    });
}

Picture kerb(int n) {
    const Field wear = fbm(n, 8, 2, 21);
    return paint(n, [&](float u, float v, int x, int y) {
        // Blocks both ways, so a kerb shows its blocks whichever axis it runs along.
        bool red = ((u < 0.5f) != (v < 0.5f));
        // The lines at 0 and 0.5 are the block borders in both directions; within 0.004 of one the
        // colour drops to 55 %, and the darkening ends at 0.012.
        float grout = std::min(lineDistance(u, 2), lineDistance(v, 2));
        float edge = smooth(0.004f, 0.012f, grout);
        Rgb c = red ? Rgb{0.86f, 0.12f, 0.1f} : Rgb{0.97f, 0.97f, 0.95f};
        return c * ((0.92f + 0.08f * wear.at(x, y)) * (0.55f + 0.45f * edge));
    });
}

Picture concrete(int n) {
    const Field blotch = fbm(n, 4, 4, 31);
    return paint(n, [&](float, float v, int x, int y) {
        float grain = hash01(x, y, 32) - 0.5f;
        // Form-work lines across, every quarter of the tile.
        float line = 1 - smooth(0.0f, 0.006f, lineDistance(v, 4));
        float shade = 0.88f + (blotch.at(x, y) - 0.5f) * 0.2f + grain * 0.05f - line * 0.12f;
        return Rgb{1, 0.99f, 0.96f} * shade;
    });
}

Picture metal(int n) {
    // Brushed along u: fine streaks that change slowly along their length.
    Field streak = noise(n, 2, 128, 41);
    // addNoise() does not cap periods, so the caps are repeated here. The two layers add up to 0
    // to 2, which the factor 0.06 below turns into at most 0.12 of brightness.
    addNoise(streak, std::min(4, n), std::min(256, n), 43, 1.0f);
    return paint(n, [&](float, float v, int x, int y) {
        float sheen = 0.5f + 0.5f * std::cos(v * kTau);
        float shade = 0.8f + streak.at(x, y) * 0.06f + sheen * 0.1f;
        return Rgb{0.98f, 1, 1.03f} * shade;
    });
}

Picture grass(int n) {
    const Field patches = fbm(n, 4, 3, 51), tufts = fbm(n, 32, 2, 52);
    return paint(n, [&](float, float, int x, int y) {
        float blade = hash01(x, y, 53);
        Rgb dark{0.2f, 0.42f, 0.13f}, light{0.42f, 0.62f, 0.2f}, dry{0.58f, 0.62f, 0.28f};
        float t = std::clamp(tufts.at(x, y) * 1.4f - 0.2f + (blade - 0.5f) * 0.3f, 0.0f, 1.0f);
        return mix(mix(dark, light, t), dry, smooth(0.6f, 0.8f, patches.at(x, y)) * 0.5f);
    });
}

Picture land(int n) {
    // Fields: a jittered grid of plots, each with a crop colour and rows ploughed across it.
    static const Rgb crops[] = {{0.36f, 0.52f, 0.2f},  {0.5f, 0.6f, 0.24f},  {0.7f, 0.66f, 0.32f},
                                {0.28f, 0.44f, 0.18f}, {0.62f, 0.56f, 0.3f}, {0.44f, 0.58f, 0.28f},
                                {0.76f, 0.7f, 0.4f},   {0.32f, 0.4f, 0.16f}};
    constexpr int kPlots = 8;
    const Field warpU = fbm(n, 4, 2, 61), warpV = fbm(n, 4, 2, 62), shore = fbm(n, 16, 2, 67);
    // The river's course depends on u alone: worked out once per column.
    std::vector<float> bank(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n);
        // The two waves together swing at most 0.12 around 0.5, so the river keeps clear of the
        // top and bottom edges, where the distance to it would not wrap.
        bank[static_cast<size_t>(x)] =
            0.5f + 0.08f * std::sin(u * kTau * 2) + 0.04f * std::sin(u * kTau * 3 + 1.3f);
    }
    return paint(n, [&](float u, float v, int x, int y) {
        // The warp moves a point by up to 0.025 of the tile, so wu and wv can fall just outside 0
        // to 1; whatever is computed from them must be periodic.
        float wu = u + (warpU.at(x, y) - 0.5f) * 0.05f;
        float wv = v + (warpV.at(x, y) - 0.5f) * 0.05f;
        int px = wrap(static_cast<int>(std::floor(wu * kPlots)), kPlots);
        int py = wrap(static_cast<int>(std::floor(wv * kPlots)), kPlots);
        uint32_t plot = hash(px, py, 63);
        // The low three bits pick the crop and bit 8 the ploughing direction, so the two choices
        // share no bits. The 8 must match the length of crops.
        Rgb c = crops[plot % 8];
        float along = (plot & 256u) ? wu : wv;
        float rows = lineDistance(along, 96) * 96 * 4 - 1;  // a triangle wave, -1 to 1
        c = c * (0.94f + 0.06f * rows + (hash01(x, y, 64) - 0.5f) * 0.06f);
        // A town: a block of streets and roofs in one corner of the tile.
        if (u > 0.56f && u < 0.86f && v > 0.1f && v < 0.34f) {
            // All texels of a block share bx and by, so a roof gets a single colour and shade.
            // Using the unwarped u and v keeps the streets straight.
            int bx = static_cast<int>(u * 64), by = static_cast<int>(v * 64);
            float street = std::min(lineDistance(u, 64), lineDistance(v, 64)) * 64;
            Rgb roof =
                hash(bx, by, 65) % 3 == 0 ? Rgb{0.62f, 0.36f, 0.3f} : Rgb{0.58f, 0.58f, 0.6f};
            c = street < 0.18f ? Rgb{0.42f, 0.42f, 0.44f}
                               : roof * (0.85f + 0.3f * hash01(bx, by, 66));
        }
        // Roads along the plot edges every other plot.
        float road = std::min(lineDistance(wu, kPlots / 2), lineDistance(wv, kPlots / 2));
        c = mix(c, Rgb{0.55f, 0.53f, 0.5f}, 1 - smooth(0.0015f, 0.003f, road));
        // A river winding across (whole waves, so it tiles) into a lake.
        float river = std::fabs(v - bank[static_cast<size_t>(x)]) - 0.008f;
        float du = u - 0.25f, dv = (v - 0.52f) * 1.4f;
        float lake = std::sqrt(du * du + dv * dv) - 0.07f - (shore.at(x, y) - 0.5f) * 0.03f;
        // Both distances are negative in the water, so taking the smaller one joins river and lake
        // into one shape.
        float water = std::min(river, lake);
        c = mix(c, Rgb{0.2f, 0.34f, 0.3f}, 1 - smooth(0.0f, 0.006f, water));  // green banks
        // Blue goes on last: it covers the green fully from 0.004 inside the water's edge, while
        // the green fades out 0.006 outside it.
        return mix(c, Rgb{0.16f, 0.3f, 0.52f}, 1 - smooth(-0.004f, 0.0f, water));
    });
}

Picture gate(int n) {
    return paint(n, [](float u, float v, int, int) {
        bool dark = (static_cast<int>(u * 4) + static_cast<int>(v * 4)) % 2 != 0;
        return dark ? Rgb{0.08f, 0.08f, 0.09f} : Rgb{0.97f, 0.97f, 0.97f};
    });
}

Picture banner(int n) {
    return paint(n, [](float u, float v, int, int) {
        // Diagonal, so the stripes show on banners along either axis; whole turns, so they tile.
        float s = (u + v) * 3;
        float f = s - std::floor(s);
        // The colour changes at f = 0 and 0.5, and the min is the distance to the nearer change.
        // At f = 0.49 it is 0.01, so edge is 0.5 and the grey outline is half mixed in.
        float edge = smooth(0.0f, 0.02f, std::min(std::fabs(f - 0.5f), 0.5f - std::fabs(f - 0.5f)));
        Rgb c = f < 0.5f ? Rgb{1, 1, 1} : Rgb{0.22f, 0.22f, 0.25f};
        return mix(Rgb{0.6f, 0.6f, 0.62f}, c, edge);
    });
}

}  // namespace

// The pattern plays no part in the choice. Each size is a power of two, as mipChain() needs.
int textureSize(GraphicsQuality quality, SurfaceTexture) {
    return quality == GraphicsQuality::Low ? 128 : quality == GraphicsQuality::Medium ? 256 : 512;
}

Picture paintTexture(SurfaceTexture pattern, int size) {
    const int n = std::max(size, 8);
    switch (pattern) {
        case SurfaceTexture::Asphalt:
            return asphalt(n);
        case SurfaceTexture::Kerb:
            return kerb(n);
        case SurfaceTexture::Concrete:
            return concrete(n);
        case SurfaceTexture::Metal:
            return metal(n);
        case SurfaceTexture::Grass:
            return grass(n);
        case SurfaceTexture::Land:
            return land(n);
        case SurfaceTexture::Gate:
            return gate(n);
        case SurfaceTexture::Banner:
            return banner(n);
        case SurfaceTexture::None:
            break;
    }
    return paint(n, [](float, float, int, int) { return Rgb{1, 1, 1}; });
}

Picture paintClouds(int size) {
    const int n = std::max(size, 8);
    const Field f = fbm(n, 4, 4, 71);
    Picture p = paint(n, [&](float, float, int x, int y) {
        // Widens the contrast 1.8 times around 0.5: noise below about 0.22 turns black, above
        // about 0.78 white.
        float g = (f.at(x, y) - 0.5f) * 1.8f + 0.5f;
        return Rgb{g, g, g};
    });
    return p;
}

std::vector<Picture> mipChain(Picture base) {
    std::vector<Picture> chain;
    chain.push_back(std::move(base));
    while (chain.back().size > 1) {
        // src refers into chain, and push_back() may move the elements, so half is filled
        // completely before it is added and src is taken anew each round.
        const Picture& src = chain.back();
        Picture half;
        // A size of 512 gives ten pictures, 512 down to 1. An odd size above 1 would lose its last
        // row and column here.
        half.size = src.size / 2;
        half.rgba.resize(static_cast<size_t>(half.size) * static_cast<size_t>(half.size) * 4);
        uint8_t* out = half.rgba.data();
        for (int y = 0; y < half.size; ++y)
            for (int x = 0; x < half.size; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    // The 2 added below rounds to nearest: 1, 1, 1 and 0 average to 1, not 0.
                    int sum = src.at(2 * x, 2 * y)[ch] + src.at(2 * x + 1, 2 * y)[ch] +
                              src.at(2 * x, 2 * y + 1)[ch] + src.at(2 * x + 1, 2 * y + 1)[ch];
                    *out++ = static_cast<uint8_t>((sum + 2) / 4);
                }
        chain.push_back(std::move(half));
    }
    return chain;
}

}  // namespace engine::render_internal
