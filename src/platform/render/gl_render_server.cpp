/*
 * Draws frames with OpenGL 3.3 core and saves enlarged ones as PNG. createGlRenderServer()
 * constructs the server and runs init(), which links the shaders and makes the fixed buffers;
 * meshes, skid strips and frames then arrive through hooks that override the base class.
 * drawFrame() fits the shadow box, uploads uniforms, fills the shadow map, then draws opaque
 * things, ridges, sky, blended things and the UI, each step relying on the depth or state left
 * before it. Shadow map, textures and mesh shader variants follow quality_ and are renewed
 * together. capture() sends the same path into its own framebuffer. A current OpenGL context is
 * needed throughout.
 */
#include "platform/render/gl_render_server.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/core/log.h"
#include "platform/render/render_server_base_internal.h"
#include "platform/render/textures_internal.h"
#include "platform/render/ui_overlay_internal.h"
#include "platform/render/window.h"

namespace engine::render_internal {
namespace {

// Sizes the CPU side arrays and is the count handed to glUniform4fv, while kMeshVertex writes its
// light array length as a literal 8. The two have to change together. A light code is index + 1 in
// one byte, which caps the index at 254.
constexpr int kMaxLights = RenderServer::kMaxLightsPerFrame;
// Largest off-screen picture a capture may ask for: 40 million pixels hold 4 × 2560 × 1440
// minus a little, and keep the colour, depth and read-back buffers near 500 MiB at worst.
constexpr long long kMaxCapturePixels = 40'000'000;

// --- Shaders -----------------------------------------------------------------------------------
//
// Software rasterisers pay for every pixel, so the pixel shaders here are tiny: all lighting (sun,
// ambient, point and spot lights) is worked out per vertex, and so is the fog amount. Pixel
// shaders also never read the uniform block: Mesa's llvmpipe fetches block members per pixel,
// which made a fogged pixel three times dearer than one reading plain uniforms.

// One uniform block per frame (std140), read by vertex shaders only.
constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 viewProj;
    vec4 cameraPos;
    vec4 cameraForward;
    vec4 cameraRight;   // scaled by tan(fov / 2) * aspect, for sky rays
    vec4 cameraUp;      // scaled by tan(fov / 2)
    vec4 sunDir;        // the way sunlight travels
    vec4 sunColor;      // colour * intensity
    vec4 ambient;
    vec4 fogParams;     // start, 1 / (end - start), enabled
    mat4 shadowMatrix;  // world to the shadow map's texture coordinates and depth
    vec4 shadowParams;  // normal offset (metres), depth bias, time (seconds)
};
float fogLinear(vec3 world) {
    // Linear in depth, so interpolating it and clamping per pixel is exact.
    float depth = dot(world - cameraPos.xyz, cameraForward.xyz);
    return fogParams.z > 0.5 ? (depth - fogParams.x) * fogParams.y : -1.0;
}
)";

// All lighting happens here, per vertex. aLights is read a byte at a time up to the first zero
// byte: 0x00000302 means light 1, then light 2, then stop. The cofactor normal is multiplied by
// the sign of the determinant, or mirrored transforms would light the wrong side. vShadow.w is the
// luma without the sun divided by the luma with it: 0.3 from ambient and lamps plus 0.7 from the
// sun gives 0.3, which is what the pixel shader keeps in full shadow.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in uint aLights;  // up to four (light index + 1), one per byte
uniform vec4 uColor;
uniform vec4 uEmission;
uniform int uUnlit;
uniform vec4 uLightPos[8];    // xyz, 1 / range²
uniform vec4 uLightColor[8];  // rgb * intensity, 1 / (cos inner - cos outer half angle)
uniform vec4 uLightDir[8];    // xyz, cos of the outer half angle (-2 for point lights)
out vec4 vShade;   // lit colour and alpha, before fog (without the sun where shadows apply)
out float vFog;
#ifdef SHADOWED
out vec4 vShadow;  // shadow map coordinates and depth; w: the share of light left in shadow
#endif
#ifdef TEXTURED
uniform float uTexScale;  // 1 / metres the pattern spans
out vec2 vUv;
#endif
vec3 pointLight(int i, vec3 p, vec3 n) {
    vec3 toLight = uLightPos[i].xyz - p;
    float d2 = dot(toLight, toLight);
    vec3 l = toLight * inversesqrt(max(d2, 1e-8));
    float att = clamp(1.0 - d2 * uLightPos[i].w, 0.0, 1.0);
    att *= att;
    att *= clamp((dot(-l, uLightDir[i].xyz) - uLightDir[i].w) * uLightColor[i].w, 0.0, 1.0);
    // A little light wraps past the terminator so lamps read on faces turned slightly away.
    return uLightColor[i].rgb * (att * max(dot(n, l) * 0.8 + 0.2, 0.0));
}
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPos, 1.0);
    // Cofactor matrix: the normal transform for any scale, without an inverse per vertex.
    vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
    vec3 n = cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z;
    n = normalize(n * sign(dot(c0, cross(c1, c2))));
    vec4 base = aColor * uColor;
    vec3 light = vec3(1.0);
    vec3 sun = vec3(0.0);
    if (uUnlit == 0) {
        // Ambient a little brighter from above, so faces keep their shape in the shade.
        light = ambient.rgb * (0.7 + 0.3 * n.y);
        sun = sunColor.rgb * max(dot(n, -sunDir.xyz), 0.0);
        for (int k = 0; k < 4; ++k) {
            uint code = (aLights >> uint(8 * k)) & 255u;
            if (code == 0u) break;
            light += pointLight(int(code) - 1, world.xyz, n);
        }
    }
    vec3 unlitBySun = base.rgb * light + uEmission.rgb;
    vShade = vec4(unlitBySun + base.rgb * sun, base.a);
#ifdef SHADOWED
    // Pushed out along the normal so that a surface does not shadow itself.
    vec4 s = shadowMatrix * vec4(world.xyz + n * shadowParams.x, 1.0);
    const vec3 kLuma = vec3(0.3, 0.55, 0.15);
    float keep = dot(unlitBySun, kLuma) / max(dot(vShade.rgb, kLuma), 1e-4);
    vShadow = vec4(s.xy, s.z - shadowParams.y, min(keep, 1.0));
#endif
    vFog = fogLinear(world.xyz);
#ifdef TEXTURED
    // No texture coordinates in the meshes: the pattern is laid on the world along the axis
    // the face looks down most.
    vec3 a = abs(n);
    vec2 plane = a.y >= a.x && a.y >= a.z ? world.xz : (a.x >= a.z ? world.zy : world.xy);
    vUv = plane * uTexScale;
#endif
    gl_Position = viewProj * world;
}
)";

// Shadow, pattern and fog are applied in that order, so the fog covers a finished colour and is
// neither darkened nor patterned. With vShadow.w = 0.3 and a half-lit lookup (lit = 0.5) the
// colour is scaled by mix(0.3, 1, 0.5) = 0.65. With four taps the lookups sit 0.75 texel from the
// centre on each diagonal, and each already blends four texels.
constexpr const char* kMeshFragment = R"(
in vec4 vShade;
in float vFog;
uniform vec3 uFogColor;
#ifdef SHADOWED
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;  // one texel of the map, in its coordinates
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
    vec3 c = vShade.rgb;
#ifdef SHADOWED
    // Each lookup compares the four nearest texels and blends them (filtered edges).
#if SHADOW_TAPS > 1
    float o = uShadowTexel * 0.75;
    float lit = 0.25 * (texture(uShadowMap, vShadow.xyz + vec3(-o, -o, 0.0)) +
                        texture(uShadowMap, vShadow.xyz + vec3(o, -o, 0.0)) +
                        texture(uShadowMap, vShadow.xyz + vec3(-o, o, 0.0)) +
                        texture(uShadowMap, vShadow.xyz + vec3(o, o, 0.0)));
#else
    float lit = texture(uShadowMap, vShadow.xyz);
#endif
    // In shadow only the sun's share goes: what the ambient and the lamps give stays.
    c *= mix(vShadow.w, 1.0, lit);
#endif
#ifdef TEXTURED
    c *= texture(uTexture, vUv).rgb;
#endif
    fragColor = vec4(mix(c, uFogColor, clamp(vFog, 0.0, 1.0)), vShade.a);
}
)";

// The shadow map: depth only, seen from the sun.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0)); }
)";

// The colour goes nowhere: the shadow framebuffer has no colour buffer and drawShadowMap() masks
// colour writes. Just the depth that the rasteriser writes is kept.
constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Distant mountains: a ring of ridges at the horizon, drawn as directions (w = 0) so that it
// stays put however far the camera drives, and just in front of the far plane so that all
// geometry covers it. Vertex colours only.
constexpr const char* kRidgeVertex = R"(
layout(location = 0) in vec3 aDir;
layout(location = 1) in float aShade;  // 0 at the foot, 1 at the crest; 2 and 3 for the far ring
uniform vec3 uNear;
uniform vec3 uFar;
uniform vec3 uHorizon;
uniform float uHaze;
out vec3 vColor;
void main() {
    float farRing = step(1.5, aShade);
    float up = aShade - 2.0 * farRing;
    vec3 c = mix(uNear, uFar, farRing) * (0.85 + 0.15 * up);
    // The air veils the foot most, and the far ring more than the near one.
    float veil = uHaze * (0.55 + 0.3 * farRing) * (1.0 - 0.45 * up) + uHaze * 0.25;
    vColor = mix(c, uHorizon, clamp(veil, 0.0, 1.0));
    vec4 clip = viewProj * vec4(aDir, 0.0);
    gl_Position = vec4(clip.xy, clip.w * 0.999995, clip.w);
}
)";

constexpr const char* kRidgeFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sky: a grid over the whole screen at the far plane, drawn after opaque things so that
// covered pixels fail the depth test early. The gradient, the glow and the clouds are worked out
// at the grid's vertices and only interpolated per pixel: per-pixel maths over the whole screen
// cost more than all the rest of a frame's shading under llvmpipe. The clouds are soft enough
// that a grid a few dozen pixels fine holds them; only the sun's small disc is tested per pixel.
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 aNdc;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uSunGlow;  // sun colour * intensity * glow
uniform vec3 uCloudColor;
uniform float uCloudCover;
uniform vec4 uCloudMap;  // uv offset (drift), layer height / tile span, density threshold
uniform sampler2D uClouds;
out vec3 vColor;
out vec3 vRay;
out float vDisc;
void main() {
    vec3 ray = cameraForward.xyz + aNdc.x * cameraRight.xyz + aNdc.y * cameraUp.xyz;
    vec3 d = normalize(ray);
    vec3 c = d.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(d.y, 0.5))
                        : mix(uSkyHorizon, uSkyBottom, smoothstep(0.0, 0.6, -d.y));
    float s = max(dot(d, -sunDir.xyz), 0.0);
    vec3 glow = uSunGlow * (0.25 * pow(s, 6.0) + 0.35 * pow(s, 40.0));
    c = min(c + glow, vec3(1.0));
    // A flat layer overhead, thinned out toward the horizon where it is seen edge on. Clouds
    // catch the sun's glow, and a thick cover darkens toward its middle.
    vec2 uv = d.xz * (uCloudMap.z / max(d.y, 0.05)) + uCloudMap.xy;
    float density = textureLod(uClouds, uv, 1.0).r;
    float a = clamp((density - uCloudMap.w) * 3.0, 0.0, 1.0) * smoothstep(0.03, 0.3, d.y);
    vec3 cloud = min(uCloudColor * (1.0 - 0.25 * uCloudCover * d.y) + glow * 0.6, vec3(1.0));
    vColor = mix(c, cloud, a);
    vRay = ray;
    vDisc = 1.0 - 0.9 * a;  // the disc hides behind thick cloud
    gl_Position = vec4(aNdc, 1.0, 1.0);
}
)";

// Tests the sun's disc without normalising the ray: s² > cos² · |ray|² is the squared form of
// comparing angles, and s > 0 rejects the mirror image behind the viewer, which squaring would let
// in. Since uSunDisc.xyz has unit length, s² cannot exceed |ray|², so a w of 2 switches the disc
// off.
constexpr const char* kSkyFragment = R"(
in vec3 vColor;
in vec3 vRay;
in float vDisc;
uniform vec4 uSunDisc;  // towards the sun, cos² of the disc's radius
uniform vec3 uSunDiscColor;
out vec4 fragColor;
void main() {
    float s = dot(vRay, uSunDisc.xyz);
    bool disc = s > 0.0 && s * s > uSunDisc.w * dot(vRay, vRay);
    fragColor = vec4(disc ? mix(vColor, uSunDiscColor, vDisc) : vColor, 1.0);
}
)";

// Particles and skid marks: world-space vertices expanded on the CPU.
constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vUv = aUv;
    vColor = aColor;
    vFog = fogLinear(aPos);
    gl_Position = viewProj * vec4(aPos, 1.0);
}
)";

constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
uniform int uSoft;      // round soft sprite from the uv; 0 for plain quads
uniform int uAdditive;  // fog fades additive light away instead of tinting it
out vec4 fragColor;
void main() {
    float a = vColor.a;
    if (uSoft != 0) a *= max(1.0 - dot(vUv, vUv), 0.0);
    float f = clamp(vFog, 0.0, 1.0);
    vec3 c = uAdditive != 0 ? vColor.rgb * (1.0 - f) : mix(vColor.rgb, uFogColor, f);
    fragColor = vec4(c, a);
}
)";

// Byte image of the Frame block in kFrameBlock, so members must keep the same order and sizes in
// both places. It is built from whole vec4s and mat4s, 68 floats or 272 bytes, which std140 packs
// without gaps; a lone float or a three-float member here would shift what follows it.
struct FrameUniforms {
    float viewProj[16];
    float cameraPos[4], cameraForward[4], cameraRight[4], cameraUp[4];
    float sunDir[4], sunColor[4], ambient[4], fogParams[4];
    float shadowMatrix[16];
    float shadowParams[4];
};

// Banner has to stay the last enumerator, or the patterns after it get no slot. Value 0 means no
// pattern: buildTextures() starts at 1 and drawItems() asks for a value above 0.
constexpr int kPatternCount = static_cast<int>(SurfaceTexture::Banner) + 1;

// What a quality asks of the shadows: map edge in texels (0: none), the half edge of the square
// of ground it covers in metres, and the lookups per pixel.
struct ShadowSettings {
    // Zero is the sign for no shadows that buildShadowMap() and buildPrograms() test.
    int mapSize = 0;
    float halfSize = 0;
    int taps = 1;
};
// Low returns the defaults, whose zero map size turns shadows off. Medium spreads 1024 texels over
// 80 m, about 7.8 cm of ground each; High spreads 2048 over 110 m, about 5.4 cm. High leaves the
// switch by break so that the function has a return on every path, also for a value outside the
// three.
ShadowSettings shadowSettings(GraphicsQuality q) {
    switch (q) {
        case GraphicsQuality::Low:
            return {};
        case GraphicsQuality::Medium:
            return {1024, 40.0f, 1};
        case GraphicsQuality::High:
            break;
    }
    return {2048, 55.0f, 4};
}

// The ridge line of the distant mountains: rises (tangent of the elevation) around the horizon,
// a sum of whole waves so that the ring closes.
float ridgeHeight(float angle, float phase) {
    // Each sine has a whole number of waves per turn, so the height at 0 and at 2π agree and the
    // ring has no seam. The phase only shifts the waves, which gives the two rings different
    // outlines from one formula.
    float h = 0.05f + 0.03f * std::sin(3 * angle + phase) +
              0.018f * std::sin(7 * angle + 2 * phase) + 0.009f * std::sin(13 * angle + 1.7f) +
              0.005f * std::sin(29 * angle + phase * 3);
    // The waves together swing by 0.062 around a mean of 0.05, so the sum could drop to -0.012.
    // The floor keeps the crest above the horizon and so above the foot of the ring.
    return std::max(h, 0.008f);
}

// Point and spot lights as the mesh program's plain uniforms.
struct LightUniforms {
    // Plain contiguous vec4 arrays, because uploadFrameUniforms() passes the address of the first
    // float and lets OpenGL read kMaxLights · 4 floats on from there. Index i must be the same
    // light in all three.
    float pos[kMaxLights][4], color[kMaxLights][4], dir[kMaxLights][4];
};

// Fills a whole vec4, the fourth float included, so that no slot of a uniform keeps a stale value.
// The callers use w for an extra number such as 1 / range² or a cone's cosine.
void put(float* out, Vec3 v, float w = 0) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}
// The scale is applied to the three colour channels but not to w, and the colour's own alpha is
// dropped.
void put(float* out, Color c, float scale = 1, float w = 0) {
    out[0] = c.r * scale;
    out[1] = c.g * scale;
    out[2] = c.b * scale;
    out[3] = w;
}

// One entry per drawn instance, 68 bytes: the matrix feeds shader locations 3 to 6 as four columns
// and `lights` feeds location 7. Both drawItems() and drawShadowMap() use this stride and these
// offsets when they set the pointers.
struct InstanceData {
    float model[16];
    uint32_t lights;
};

// Shared by particles and skid marks, 24 bytes each, and described to OpenGL by
// bindSpriteAttributes(). Skid marks leave u and v at zero, as they are drawn with uSoft off.
struct SpriteVertex {
    float x, y, z;
    float u, v;
    uint8_t rgba[4];
};

// Clamps before scaling, since a channel of 1.2 would become 306 and wrap to 50 in a byte.
// Rounding sends 0.5 to 128. Brightness above 1 is therefore lost in vertex colours; it has to
// come from the material's colour, its emission or the lights.
void packColor(uint8_t* out, Color c) {
    auto b = [](float f) { return static_cast<uint8_t>(std::lround(clamp01(f) * 255.0f)); };
    out[0] = b(c.r);
    out[1] = b(c.g);
    out[2] = b(c.b);
    out[3] = b(c.a);
}

// Returns 0 on failure, with the driver's log (cut at the buffer's 2048 bytes) in *error and the
// shader object already deleted. On success the caller owns the shader.
GLuint compile(GLenum type, const std::string& source, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        *error = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds one program from two sources, or returns 0 with *error filled and nothing left allocated.
// On success the caller owns the program.
GLuint link(const char* vertex, const char* fragment, std::string* error,
            const char* defines = "") {
    // The #version line must come first in GLSL, then the defines, so that they hold for all that
    // follows. Both stages get the Frame block's text, though the pixel shaders read none of its
    // members.
    const std::string head = std::string("#version 330 core\n") + defines + kFrameBlock;
    GLuint vs = compile(GL_VERTEX_SHADER, head + vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, head + fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // A shader that is still attached is just marked for deletion and goes when its program does,
    // so no one has to remember these two names, whether the link worked or not.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        *error = buf;
        glDeleteProgram(p);
        return 0;
    }
    // Binding point 0 is where uploadFrameUniforms() attaches the frame's buffer. A program
    // without an active Frame block reports GL_INVALID_INDEX and is left alone.
    GLuint block = glGetUniformBlockIndex(p, "Frame");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(p, block, 0);
    return p;
}

// Holds the OpenGL side of the renderer; the base class supplies the scene records, quality_,
// renderScale_, stats_ and the prepared frame_. An id of 0 stands for "not there" throughout,
// which lets the release methods run at any time and lets shadowFbo_ and cloudTexture_ serve as
// flags.
class GlRenderServer final : public RenderServerBase {
  public:
    // Makes no OpenGL objects of its own; those wait for init(), which can report a failure where
    // a constructor could not. The window is held by reference and has to outlive the server.
    GlRenderServer(Window& window, const GlRenderOptions& options)
        : RenderServerBase(window.drawableSize()), window_(window), options_(options) {}

    ~GlRenderServer() override {
        // Comes first, while this object is still whole: once the base destructor runs, virtual
        // calls no longer reach this class's onMeshDestroyed() and onSkidDestroyed(). The
        // deletions below ignore id 0, so a server whose init() stopped half-way is torn down by
        // the same code.
        releaseGpuCopies();
        ui_overlay_.reset();
        GLuint buffers[] = {frameUbo_, instanceVbo_, spriteVbo_, quadIbo_, skyVbo_, skyIbo_};
        glDeleteBuffers(6, buffers);
        glDeleteVertexArrays(1, &spriteVao_);
        glDeleteVertexArrays(1, &skyVao_);
        releasePrograms();
        releaseTextures();
        releaseShadowMap();
        glDeleteProgram(skyProgram_);
        glDeleteProgram(spriteProgram_);
        glDeleteProgram(depthProgram_);
        glDeleteProgram(ridge_.id);
        glDeleteBuffers(1, &ridgeVbo_);
        glDeleteVertexArrays(1, &ridgeVao_);
        scaled_.release();
    }

    // Must succeed before the first frame. On an error it returns at once and leaves what it has
    // made to the destructor.
    Status init() {
        std::string error;
        // Each program is linked only if the one before it succeeded, so a failure anywhere leaves
        // ridge_.id at 0 and `error` with the log of the first shader that failed. That is why
        // testing ridge_.id alone covers all four programs.
        skyProgram_ = link(kSkyVertex, kSkyFragment, &error);
        if (skyProgram_) spriteProgram_ = link(kSpriteVertex, kSpriteFragment, &error);
        if (spriteProgram_) depthProgram_ = link(kDepthVertex, kDepthFragment, &error);
        if (depthProgram_) ridge_.id = link(kRidgeVertex, kRidgeFragment, &error);
        if (!ridge_.id) return Error{"render: shader build failed: " + error};
        if (Status s = buildPrograms(); !s.ok()) return s;
        auto at = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
        sky_.top = at(skyProgram_, "uSkyTop");
        sky_.horizon = at(skyProgram_, "uSkyHorizon");
        sky_.bottom = at(skyProgram_, "uSkyBottom");
        sky_.glow = at(skyProgram_, "uSunGlow");
        sky_.cloudColor = at(skyProgram_, "uCloudColor");
        sky_.cloudCover = at(skyProgram_, "uCloudCover");
        sky_.cloudMap = at(skyProgram_, "uCloudMap");
        sky_.sunDisc = at(skyProgram_, "uSunDisc");
        sky_.sunDiscColor = at(skyProgram_, "uSunDiscColor");
        // glUniform* writes to the program in use, hence the bind before setting the sampler. The
        // clouds are read from texture unit 0, the unit uploads and pattern textures use as well.
        glUseProgram(skyProgram_);
        glUniform1i(at(skyProgram_, "uClouds"), 0);
        uLightViewProj_ = at(depthProgram_, "uLightViewProj");
        ridge_.nearColor = at(ridge_.id, "uNear");
        ridge_.farColor = at(ridge_.id, "uFar");
        ridge_.horizon = at(ridge_.id, "uHorizon");
        ridge_.haze = at(ridge_.id, "uHaze");
        buildRidges();
        buildShadowMap();
        uSoft_ = at(spriteProgram_, "uSoft");
        uAdditive_ = at(spriteProgram_, "uAdditive");
        uSpriteFog_ = at(spriteProgram_, "uFogColor");

        glGenBuffers(1, &frameUbo_);
        glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
        glGenBuffers(1, &instanceVbo_);
        glGenBuffers(1, &spriteVbo_);
        glGenBuffers(1, &quadIbo_);
        buildSkyGrid();
        // The vertex array remembers spriteVbo_ and the layout, so drawParticles() can give the
        // buffer new storage each frame without describing it again. The index buffer is not
        // attached here, since ensureQuadIndices() fills it later on demand.
        glGenVertexArrays(1, &spriteVao_);
        glBindVertexArray(spriteVao_);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
        bindSpriteAttributes();
        glBindVertexArray(0);

        if (options_.ui)
            ui_overlay_ =
                std::make_unique<UiOverlay>(window_, options_.fontPath, options_.fontPixelsAt720);
        // An error raised during set-up is logged and does not stop the start; real shader
        // failures have returned before this point.
        GLenum err = glGetError();
        if (err != GL_NO_ERROR)
            log::warn("render: OpenGL error during set-up: " + std::to_string(err));
        return Status::success();
    }

    Status capture(const std::string& path, int sizeFactor) override;

    void setQuality(GraphicsQuality quality) override {
        if (quality == quality_) return;
        // Goes before the rebuilds because shadowSettings() and textureSize() read quality_. The
        // textures are only released here: their ids become 0, and the next drawFrame() paints
        // them at the new size.
        RenderServerBase::setQuality(quality);
        // Texture sizes, the shadow map and the shaders' shadow lookups all follow the quality.
        releasePrograms();
        if (Status s = buildPrograms(); !s.ok()) log::warn(s.error());
        releaseTextures();
        releaseShadowMap();
        buildShadowMap();
    }

  protected:
    Extent currentViewport() override { return window_.drawableSize(); }

    // Turns the separate position, normal and colour arrays into one 28-byte vertex each. Needs as
    // many normals as positions, and as many colours unless there are none, in which case the mesh
    // is white. Copying by memcpy relies on a Vec3 starting with its three packed floats.
    void onMeshCreated(MeshRecord& rec, const MeshData& data) override {
        // Interleaved: position, normal (floats), colour (4 bytes).
        struct Vertex {
            float p[3], n[3];
            uint8_t c[4];
        };
        std::vector<Vertex> verts(data.positions.size());
        for (size_t i = 0; i < verts.size(); ++i) {
            Vertex& v = verts[i];
            std::memcpy(v.p, &data.positions[i], sizeof v.p);
            std::memcpy(v.n, &data.normals[i], sizeof v.n);
            packColor(v.c, data.colors.empty() ? Color::white() : data.colors[i]);
        }
        glGenVertexArrays(1, &rec.vertexArray);
        glGenBuffers(1, &rec.vertexBuffer);
        glGenBuffers(1, &rec.indexBuffer);
        glBindVertexArray(rec.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, rec.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                     verts.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, n)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, c)));
        // Locations 3 to 7 advance once per instance, not per vertex. They get no pointer here
        // because the instance data moves with every batch; whoever draws this mesh must set the
        // five pointers first, as drawItems() and drawShadowMap() do.
        for (GLuint a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        // The index buffer binding belongs to the vertex array, so it has to be bound while
        // rec.vertexArray still is. Drawing then needs the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rec.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    void onMeshDestroyed(MeshRecord& rec) override {
        glDeleteVertexArrays(1, &rec.vertexArray);
        glDeleteBuffers(1, &rec.vertexBuffer);
        glDeleteBuffers(1, &rec.indexBuffer);
        // Cleared ids make a second call harmless, as OpenGL ignores deletions of 0.
        rec.vertexArray = rec.vertexBuffer = rec.indexBuffer = 0;
    }

    // Reserves four vertices for each quad the strip can hold. uploadSkid() later gives the same
    // buffer name new storage, which keeps the pointers recorded in the vertex array valid.
    void onSkidCreated(SkidRecord& rec) override {
        glGenBuffers(1, &rec.vertexBuffer);
        glGenVertexArrays(1, &rec.vertexArray);
        glBindVertexArray(rec.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, rec.vertexBuffer);
        // Zeroed vertices make zero-area quads: unused sections draw nothing.
        std::vector<SpriteVertex> zero(rec.strips.quads().size() * 4, SpriteVertex{});
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zero.size() * sizeof(SpriteVertex)),
                     zero.data(), GL_DYNAMIC_DRAW);
        bindSpriteAttributes();
        glBindVertexArray(0);
    }

    void onSkidDestroyed(SkidRecord& rec) override {
        glDeleteBuffers(1, &rec.vertexBuffer);
        glDeleteVertexArrays(1, &rec.vertexArray);
        rec.vertexBuffer = rec.vertexArray = 0;
    }

    // Draws one prepared frame, to the window or to targetFbo_ when capture() has set it. The
    // camera may be missing, in which case the picture is the clear colour and the UI.
    void drawFrame(FrameView& f, bool withUi) override {
        // Below full scale the 3D view goes to a smaller picture that is stretched over the
        // window; the UI is drawn over it at full size.
        const Extent drawn = scaledSize(f.size);
        // A capture draws at its full size, hence the targetFbo_ test. ensure() comes last so that
        // the off-screen target is made only when the sizes differ: a 1280 × 720 window at scale
        // 0.5 draws into 640 × 360. If ensure() fails, `scaled` is false and the frame goes
        // straight to the window.
        const bool scaled = f.hasCamera && targetFbo_ == 0 &&
                            (drawn.width != f.size.width || drawn.height != f.size.height) &&
                            scaled_.ensure(drawn);
        const Extent size = scaled ? drawn : f.size;
        stats_.drawCalls = 0;
        // Painted on first use, so that a quality chosen right after start-up paints once.
        if (!cloudTexture_) buildTextures();
        const bool shadows = f.hasCamera && shadowFbo_ != 0;
        // The box is fitted at Low quality too, where there is no map, because
        // uploadFrameUniforms() copies its matrix regardless; the map size is then passed as 1
        // rather than 0.
        if (f.hasCamera) {
            // Fitted before the uniforms go up, which carry the map's matrix.
            const ShadowSettings ss = shadowSettings(quality_);
            shadowBox_ = fitShadowBox(f.camera.position, f.camera.rotation.normalized().forward(),
                                      f.sun.direction, ss.halfSize, std::max(ss.mapSize, 1));
            uploadFrameUniforms(f);
        }
        if (shadows) drawShadowMap(f);
        // Comes after drawShadowMap(), which leaves the shadow framebuffer and its viewport bound.
        glBindFramebuffer(GL_FRAMEBUFFER, scaled ? scaled_.fbo : targetFbo_);
        glViewport(0, 0, size.width, size.height);
        Color bg = effectiveFogColor(f);
        // glClear obeys the scissor box and the write masks. Both are set here whatever the
        // previous frame or the UI left, or old depth or colour could survive the clear.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClearDepth(1.0);
        // With a sky every pixel is drawn anyway (the sky fills whatever geometry leaves), so
        // only depth needs clearing: one full-screen write fewer for a software rasteriser.
        const bool skyFills = f.hasCamera && f.hasSky;
        glClear(skyFills ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (f.hasCamera) {
            glEnable(GL_DEPTH_TEST);
            // Equal depth has to pass: the sky lies at depth 1.0, exactly the cleared value, and
            // with GL_LESS no sky pixel would be drawn.
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // Outward faces wind clockwise on screen in this left-handed world.
            glFrontFace(GL_CW);
            glDisable(GL_BLEND);
            // Opaque things go first and fill the depth buffer, so the ridges and then the sky
            // cost nothing where they are covered. The sky is last of these because it writes no
            // depth itself.
            drawItems(f.opaque, true);
            if (f.hasSky) {
                drawRidges();
                drawSky();
            }
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Blended things are tested against the opaque depth but write none, so that one
            // half-transparent quad does not cut holes into those drawn after it. Skid marks lie
            // on the ground and go first, then transparent items, then particles.
            glDepthMask(GL_FALSE);
            drawSkids(f);
            drawItems(f.transparent, false);
            drawParticles(f);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
        }
        glBindVertexArray(0);
        // Stretches the small picture over the window with linear filtering, then sets framebuffer
        // and viewport back to full size, which the UI drawn next needs.
        if (scaled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, size.width, size.height, 0, 0, f.size.width, f.size.height,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, f.size.width, f.size.height);
        }
        // Null when the options ask for no UI. capture() passes withUi as false and takes the
        // redraw branch, with its enlargement in uiRedrawScale_, so taking a picture does not run
        // an additional UI frame.
        if (ui_overlay_) {
            if (withUi)
                ui_overlay_->frame(f.size, ui_);
            else
                ui_overlay_->redraw(uiRedrawScale_);
        }
    }

  private:
    /// The off-screen picture the 3D view is drawn into below full render scale.
    struct ScaledTarget {
        GLuint fbo = 0, color = 0, depth = 0;
        Extent size;
        /// A complete target of `wanted` size; false (and none) if the driver refuses it.
        bool ensure(Extent wanted) {
            // Kept from frame to frame while the size stays the same; another size frees the old
            // buffers before making new ones, so two targets do not exist at once.
            if (fbo && size.width == wanted.width && size.height == wanted.height) return true;
            release();
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &color);
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, wanted.width, wanted.height);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, wanted.width,
                                  wanted.height);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // On refusal nothing stays allocated and the caller falls back to full size. As fbo is
            // 0 again, a later call makes a new attempt.
            if (!ok) {
                release();
                log::warn("render scale: no off-screen picture; drawing at full size");
                return false;
            }
            size = wanted;
            return true;
        }
        // May be called in any state, also twice. Resetting the ids and the size brings the struct
        // back to how it was constructed.
        void release() {
            if (fbo) glDeleteFramebuffers(1, &fbo);
            if (color) glDeleteRenderbuffers(1, &color);
            if (depth) glDeleteRenderbuffers(1, &depth);
            fbo = color = depth = 0;
            size = {};
        }
    };

    // Scales each side on its own and rounds: 1366 × 768 at 0.75 becomes 1025 × 576, as 1024.5
    // rounds up. A side is at least 1, since a target with a zero side cannot be complete.
    Extent scaledSize(Extent full) const {
        auto part = [&](int v) {
            return std::max(1, static_cast<int>(std::lround(v * renderScale_)));
        };
        return {part(full.width), part(full.height)};
    }

    // The one colour that geometry fades into. drawFrame() clears with it too, so without a sky
    // the fogged distance runs into a background of the same colour. Asking for the sky's colour
    // has no effect in a frame without a sky.
    static Color effectiveFogColor(const FrameView& f) {
        if (f.fog.colorFromSky && f.hasSky) return f.sky.horizon;
        return f.fog.color;
    }

    // Records the SpriteVertex layout in the vertex array bound at the time, reading from the
    // GL_ARRAY_BUFFER bound at the time; callers bind both first. The locations match
    // kSpriteVertex, and the bytes of the colour arrive in the shader as 0 to 1.
    void bindSpriteAttributes() {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                              reinterpret_cast<void*>(offsetof(SpriteVertex, rgba)));
    }

    // Sets what stays constant through a frame, for every program that will draw. shadowBox_ must
    // already be fitted for this frame, and the draws come after, since they do not set fog,
    // lights or camera themselves.
    void uploadFrameUniforms(const FrameView& f) {
        FrameUniforms u{};
        std::memcpy(u.viewProj, f.viewProjection.data(), sizeof u.viewProj);
        const CameraDesc& cam = f.camera;
        const float aspect =
            f.size.height > 0 ? static_cast<float>(f.size.width) / f.size.height : 1.0f;
        // The camera's right and up axes are stretched to the edge of the view, so that forward +
        // x · right + y · up is the sky ray for a screen position in -1 to 1. At 60° t is 0.577,
        // and on a 16:9 picture right is scaled by 1.026. The clamp keeps the tangent positive and
        // finite.
        const float t = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * kDegToRad * 0.5f);
        const Quat r = cam.rotation.normalized();
        put(u.cameraPos, cam.position, 1);
        put(u.cameraForward, r.forward());
        put(u.cameraRight, r.right() * (t * aspect));
        put(u.cameraUp, r.up() * t);
        put(u.sunDir, f.sun.direction.normalized());
        put(u.sunColor, f.sun.color, f.sun.intensity);
        put(u.ambient, f.ambient);
        // Fog grows linearly: start 50 and end 250 store 0.005, and a point 150 m deep gets (150 -
        // 50) · 0.005 = 0.5. When end is not beyond start the span becomes a millimetre, which
        // gives a hard fog edge instead of a division by zero or reversed fog.
        float span = std::max(f.fog.end - f.fog.start, 1e-3f);
        u.fogParams[0] = f.fog.start;
        u.fogParams[1] = 1.0f / span;
        u.fogParams[2] = f.fog.enabled ? 1.0f : 0.0f;
        // The map's clip space (-1 to 1) to texture coordinates and depth (0 to 1).
        Mat4 toTexture = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
        // The right-hand matrix applies first: a world point goes to the sun's clip space and then
        // -1 to 1 becomes 0 to 1 on all three axes, the range that shadow lookups use for both
        // coordinates and depth.
        std::memcpy(u.shadowMatrix, (toTexture * shadowBox_.viewProjection).data(),
                    sizeof u.shadowMatrix);
        u.shadowParams[0] = shadowBox_.texel * 1.5f;  // normal offset, metres
        u.shadowParams[1] = 0.0004f;                  // depth bias, about 12 cm of the range
        u.shadowParams[2] = f.time;
        glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
        // New storage each frame rather than an update the previous frame may still be reading.
        glBufferData(GL_UNIFORM_BUFFER, sizeof u, &u, GL_STREAM_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo_);

        LightUniforms l{};
        // Precondition: f.lights holds at most kMaxLights entries. The position i in this list is
        // what the light codes of the drawn items refer to, as i + 1.
        for (size_t i = 0; i < f.lights.size(); ++i) {
            const LightDesc& d = f.lights[i].desc;
            // The shader fades by (1 - d² / range²)². A range of 10 m stores 0.01, and at 5 m that
            // leaves 0.75² = 0.5625 of the strength, reaching 0 at 10 m. The floor avoids dividing
            // by a zero range.
            put(l.pos[i], d.position, 1.0f / std::max(d.range * d.range, 1e-6f));
            if (d.type == LightType::Spot) {
                // spotAngle is the full cone. For 60° the outer half angle is 30° (cosine 0.866)
                // and the inner 24° (0.914), so the factor is about 21 and a direction with cosine
                // 0.89 gets about half strength. The lower bound on the difference keeps very
                // narrow cones from dividing by nearly nothing.
                float half = std::clamp(d.spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
                float cosOuter = std::cos(half), cosInner = std::cos(half * 0.8f);
                put(l.dir[i], d.direction.normalized(), cosOuter);
                // Soft edge: full strength inside 80 % of the cone.
                put(l.color[i], d.color, d.intensity, 1.0f / std::max(cosInner - cosOuter, 1e-4f));
            } else {
                put(l.dir[i], Vec3::up(), -2.0f);  // a cone that lets everything through
                put(l.color[i], d.color, d.intensity, 1.0f);
            }
        }
        const Color fog = effectiveFogColor(f);
        // Uniforms belong to a program, so each variant needs its own copy. Without shadows the
        // two shadowed variants have id 0 and are skipped.
        for (const MeshProgram& mp : variants_) {
            if (!mp.id) continue;
            glUseProgram(mp.id);
            glUniform3f(mp.fogColor, fog.r, fog.g, fog.b);
            glUniform4fv(mp.lightPos, kMaxLights, &l.pos[0][0]);
            glUniform4fv(mp.lightColor, kMaxLights, &l.color[0][0]);
            glUniform4fv(mp.lightDir, kMaxLights, &l.dir[0][0]);
        }
        glUseProgram(spriteProgram_);
        glUniform3f(uSpriteFog_, fog.r, fog.g, fog.b);
        if (f.hasSky) {
            glUseProgram(skyProgram_);
            glUniform3f(sky_.top, f.sky.top.r, f.sky.top.g, f.sky.top.b);
            glUniform3f(sky_.horizon, f.sky.horizon.r, f.sky.horizon.g, f.sky.horizon.b);
            glUniform3f(sky_.bottom, f.sky.bottom.r, f.sky.bottom.g, f.sky.bottom.b);
            float g = f.sky.sunGlow * f.sun.intensity;
            glUniform3f(sky_.glow, f.sun.color.r * g, f.sun.color.g * g, f.sun.color.b * g);
            const SkyDesc& k = f.sky;
            const float cover = clamp01(k.cloudCover);
            glUniform3f(sky_.cloudColor, k.cloudColor.r, k.cloudColor.g, k.cloudColor.b);
            glUniform1f(sky_.cloudCover, cover);
            // The layer is kCloudHeight metres up and one cloud tile spans kCloudTile metres; it
            // drifts with the wind, wrapped to keep the offset small.
            constexpr float kCloudHeight = 800.0f, kCloudTile = 6000.0f;
            const float drift = std::fmod(f.time * k.cloudSpeed / kCloudTile, 1.0f);
            // The last value is the density a cloud must exceed: cover 0.5 gives 0.55 and full
            // cover 0.15, so more cover lets more of the texture through. With no cover it is 2,
            // which a texture value of at most 1 cannot reach, so the sky stays clear.
            glUniform4f(sky_.cloudMap, drift, drift * 0.35f, kCloudHeight / kCloudTile,
                        cover > 0 ? 0.95f - 0.8f * cover : 2.0f);
            const Vec3 toSun = -f.sun.direction.normalized();
            // A sunDisc of 1 means a radius of 0.012 radians, about 0.7°. The shader compares
            // squares, so the squared cosine is sent; 2 is an impossible squared cosine and
            // removes the disc.
            const float radius = 0.012f * k.sunDisc;
            glUniform4f(sky_.sunDisc, toSun.x, toSun.y, toSun.z,
                        k.sunDisc > 0 ? std::cos(radius) * std::cos(radius) : 2.0f);
            // Dimmed by a thick cover even between the clouds.
            const float bright = f.sun.intensity * (1.0f - 0.6f * cover);
            Color disc = f.sun.color;
            glUniform3f(sky_.sunDiscColor, std::min(1.0f, 0.4f + disc.r * bright),
                        std::min(1.0f, 0.4f + disc.g * bright),
                        std::min(1.0f, 0.35f + disc.b * bright));
            glUseProgram(ridge_.id);
            const Color h = f.sky.horizon;
            const Color m = k.mountainColor;
            glUniform3f(ridge_.nearColor, m.r, m.g, m.b);
            // The far ring starts out three tenths of the way to the horizon's colour, before the
            // shader adds its haze, so the rings stay apart in tone even with a haze of 0.
            const Color far =
                Color(m.r * 0.7f + h.r * 0.3f, m.g * 0.7f + h.g * 0.3f, m.b * 0.7f + h.b * 0.3f);
            glUniform3f(ridge_.farColor, far.r, far.g, far.b);
            glUniform3f(ridge_.horizon, h.r, h.g, h.b);
            glUniform1f(ridge_.haze, clamp01(k.haze));
        }
    }

    // Makes a grid of 33 × 21 points covering the screen in -1 to 1, joined by 640 cells or 3840
    // indices. It is finer than two triangles because kSkyVertex works out gradient, glow and
    // clouds at these points.
    void buildSkyGrid() {
        constexpr int kColumns = 32, kRows = 20;
        std::vector<float> verts;
        std::vector<uint32_t> idx;
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= kColumns; ++c)
                verts.insert(verts.end(), {-1.0f + 2.0f * c / kColumns, -1.0f + 2.0f * r / kRows});
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                // Points are stored row by row, 33 to a row, and d and e lie one row above a and
                // b. Row 1, column 2 gives a = 35, b = 36, d = 68 and e = 69.
                uint32_t a = static_cast<uint32_t>(r * (kColumns + 1) + c), b = a + 1;
                uint32_t d = a + kColumns + 1, e = d + 1;
                idx.insert(idx.end(), {a, b, e, a, e, d});
            }
        skyIndexCount_ = static_cast<GLsizei>(idx.size());
        glGenVertexArrays(1, &skyVao_);
        glGenBuffers(1, &skyVbo_);
        glGenBuffers(1, &skyIbo_);
        glBindVertexArray(skyVao_);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)),
                     verts.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    // Draws runs of equal mesh and material as one instanced call (opaque), or one call per
    // item (transparent, which must keep its far-to-near order).
    void drawItems(const std::vector<DrawItem>& items, bool batch) {
        // Uploads the instances of the whole list once, in list order, so item i lies at i ·
        // sizeof(InstanceData) and a run of neighbours is one contiguous block. Only neighbours
        // are merged: with `batch`, meshes A A B A take three calls, so the order of the list
        // decides how much is saved.
        if (items.empty()) return;
        instanceData_.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            std::memcpy(instanceData_[i].model, items[i].transform->data(), sizeof(float) * 16);
            instanceData_[i].lights = items[i].lights;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        GLsizeiptr bytes = static_cast<GLsizeiptr>(instanceData_.size() * sizeof(InstanceData));
        glBufferData(GL_ARRAY_BUFFER, bytes, instanceData_.data(), GL_STREAM_DRAW);
        const MaterialDesc* boundMaterial = nullptr;
        const MeshProgram* program = nullptr;
        // The shadow map sits on unit 1 for the whole list. Going back to unit 0 matters: the
        // pattern binds below and in later code act on the active unit and would replace the map.
        if (shadowFbo_) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowTexture_);
            glActiveTexture(GL_TEXTURE0);
        }
        // Only what stands in the shadow map's square can be in shadow: the rest is drawn
        // without the lookup.
        auto reachesShadow = [&](const DrawItem& d) { return shadowFbo_ && inShadowSquare(d); };
        for (size_t i = 0; i < items.size();) {
            const DrawItem& it = items[i];
            // Part of what makes a run, besides mesh and material, because all instances of one
            // call share one program. An object at the edge of the shadow square therefore splits
            // a run of otherwise equal items.
            const bool shadowed = reachesShadow(it);
            size_t j = i + 1;
            if (batch)
                while (j < items.size() && items[j].mesh == it.mesh &&
                       items[j].material == it.material && reachesShadow(items[j]) == shadowed)
                    ++j;
            const MaterialDesc& m = *it.material;
            const int pattern = static_cast<int>(m.texture);
            // Falls back to the plain variant for no pattern, for a value outside the table and
            // for a pattern whose texture has not been made.
            const bool textured = pattern > 0 && pattern < kPatternCount && textures_[pattern];
            // Bit 0 picks the pattern and bit 1 the shadow lookup, so textured and shadowed is
            // variant 3. `shadowed` is false whenever there is no shadow framebuffer, so the
            // variants missing at Low are not asked for.
            const MeshProgram* want = &variants_[(textured ? 1 : 0) | (shadowed ? 2 : 0)];
            if (want != program) {
                program = want;
                glUseProgram(program->id);
                boundMaterial = nullptr;  // the material's uniforms belong to each program
            }
            // Compares addresses, not contents: two equal materials at different addresses just
            // set their uniforms twice.
            if (it.material != boundMaterial) {
                glUniform4f(program->color, m.color.r, m.color.g, m.color.b, m.color.a);
                glUniform4f(program->emission, m.emission.r, m.emission.g, m.emission.b, 0);
                glUniform1i(program->unlit, m.unlit ? 1 : 0);
                if (textured) {
                    glBindTexture(GL_TEXTURE_2D, textures_[pattern]);
                    glUniform1f(program->texScale, 1.0f / std::max(m.textureScale, 1e-3f));
                }
                boundMaterial = it.material;
            }
            glBindVertexArray(it.mesh->vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            // An instanced draw in OpenGL 3.3 starts at instance 0, so the run's start is moved
            // into the pointers instead: for i = 3 they begin at byte 204. The pointers take the
            // buffer bound to GL_ARRAY_BUFFER when they are set, hence the bind just above.
            const size_t base = i * sizeof(InstanceData);
            for (GLuint c = 0; c < 4; ++c)
                glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                      reinterpret_cast<void*>(base + c * 16));
            // The integer form keeps the packed light bytes as they are; glVertexAttribPointer
            // would turn them into a float and spoil them.
            glVertexAttribIPointer(7, 1, GL_UNSIGNED_INT, sizeof(InstanceData),
                                   reinterpret_cast<void*>(base + offsetof(InstanceData, lights)));
            glDrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(j - i));
            ++stats_.drawCalls;
            i = j;
        }
    }

    // Whether a drawn thing's bounding sphere reaches into the shadow map's square, seen from
    // the sun: only such things can cast a shadow there or lie in one.
    bool inShadowSquare(const DrawItem& d) const {
        // Works in the map's own space, where the square runs from -1 to 1 and the radius is
        // scaled to match. With a half edge of 40 m, a 4 m sphere has r = 0.1 and still counts
        // with its centre at 1.05. Distance along the sun's direction is not looked at.
        const Vec3 c = shadowBox_.viewProjection.transformPoint(
            d.transform->transformPoint(d.mesh->center));
        const float r = d.radius / shadowBox_.halfSize;
        return std::fabs(c.x) < 1 + r && std::fabs(c.y) < 1 + r;
    }

    // The sun's view of the ground around the camera, depth only. The casters are the opaque
    // things drawn this frame that cast shadows and stand within the map's square.
    void drawShadowMap(const FrameView& f) {
        // Needs shadowBox_ fitted and a shadow framebuffer; drawFrame() calls it just when there
        // is one. It leaves that framebuffer bound, so the caller has to bind its own afterwards.
        casters_.clear();
        const Mat4& vp = shadowBox_.viewProjection;
        for (const DrawItem& d : f.opaque) {
            if (!d.material->castsShadow || d.material->unlit) continue;
            // Things far larger than the square (the ground, long road pieces) take shadows
            // but would fill the whole map for little: what they hide is mostly outside it.
            if (d.radius > 2.5f * shadowBox_.halfSize) continue;
            if (inShadowSquare(d)) casters_.push_back(d);
        }
        // Cleared before the test for casters: drawItems() samples the map either way, and without
        // the clear the shadows of an earlier frame would stay. A map full of 1.0 reads as lit
        // everywhere.
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        if (casters_.empty()) return;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // Back faces into the map: lit faces then lie in front of what they are compared with.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_FRONT);
        // Pushes the stored depth away from the sun, more on steeply slanted faces, as another
        // guard against surfaces shading themselves, next to the normal offset and the bias in the
        // uniforms. It is switched off again below, as the colour pass must not inherit it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(depthProgram_);
        glUniformMatrix4fv(uLightViewProj_, 1, GL_FALSE, vp.data());
        // instanceData_ and instanceVbo_ are borrowed here and refilled by drawItems() later in
        // the frame. That works because the draws below are issued before anything overwrites
        // them.
        instanceData_.resize(casters_.size());
        for (size_t i = 0; i < casters_.size(); ++i) {
            std::memcpy(instanceData_[i].model, casters_[i].transform->data(), sizeof(float) * 16);
            instanceData_[i].lights = 0;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(instanceData_.size() * sizeof(InstanceData)),
                     instanceData_.data(), GL_STREAM_DRAW);
        for (size_t i = 0; i < casters_.size();) {
            // Equal meshes merge even when their materials differ, since depth has no use for a
            // material.
            size_t j = i + 1;
            while (j < casters_.size() && casters_[j].mesh == casters_[i].mesh) ++j;
            glBindVertexArray(casters_[i].mesh->vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            const size_t base = i * sizeof(InstanceData);
            for (GLuint c = 0; c < 4; ++c)
                glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                      reinterpret_cast<void*>(base + c * 16));
            // Location 7 is enabled in each mesh's vertex array, so it needs a valid pointer here
            // as well, although the depth shader does not read it.
            glVertexAttribIPointer(7, 1, GL_UNSIGNED_INT, sizeof(InstanceData),
                                   reinterpret_cast<void*>(base + offsetof(InstanceData, lights)));
            glDrawElementsInstanced(GL_TRIANGLES, casters_[i].mesh->indexCount, GL_UNSIGNED_INT,
                                    nullptr, static_cast<GLsizei>(j - i));
            ++stats_.drawCalls;
            i = j;
        }
        // Puts back what later passes would trip over: culled front faces and masked colour writes
        // would leave the frame inside out or empty.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glCullFace(GL_BACK);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindVertexArray(0);
    }

    // The vertex shader gives the ring a depth of 0.9999975, so it passes against the cleared 1.0
    // but stays behind the geometry. Depth writes are still on, so the sky drawn next skips the
    // pixels the ridges cover. Culling is off because the camera stands inside the ring.
    void drawRidges() {
        glUseProgram(ridge_.id);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(ridgeVao_);
        glDrawArrays(GL_TRIANGLES, 0, ridgeVertexCount_);
        ++stats_.drawCalls;
        glEnable(GL_CULL_FACE);
    }

    // Two rings of ridges, the far one taller and paler; each vertex is a direction from the
    // camera and a shade code (see kRidgeVertex).
    void buildRidges() {
        // Makes 2 rings of 120 segments with two triangles each, 1440 vertices of four floats: a
        // direction and a shade code. The first ring uses codes 0 and 1 for foot and crest, the
        // second 2 and 3, from which kRidgeVertex tells the rings apart.
        constexpr int kSegments = 120;
        std::vector<float> v;
        for (int ring = 0; ring < 2; ++ring) {
            const float phase = ring == 0 ? 0.4f : 2.1f, scale = ring == 0 ? 0.75f : 1.15f;
            const float code = ring == 0 ? 0.0f : 2.0f;
            for (int i = 0; i < kSegments; ++i) {
                const float a0 = kPi * 2 * static_cast<float>(i) / kSegments;
                const float a1 = kPi * 2 * static_cast<float>(i + 1) / kSegments;
                const float h0 = ridgeHeight(a0, phase) * scale,
                            h1 = ridgeHeight(a1, phase) * scale;
                // The height is the direction's y, with 0 at the horizon, so the feet reach a
                // little below the horizon line.
                const float foot = -0.08f;
                auto put3 = [&](float a, float y, float shade) {
                    v.insert(v.end(), {std::cos(a), y, std::sin(a), shade});
                };
                put3(a0, foot, code);
                put3(a1, foot, code);
                put3(a1, h1, code + 1);
                put3(a0, foot, code);
                put3(a1, h1, code + 1);
                put3(a0, h0, code + 1);
            }
        }
        ridgeVertexCount_ = static_cast<GLsizei>(v.size() / 4);
        glGenVertexArrays(1, &ridgeVao_);
        glGenBuffers(1, &ridgeVbo_);
        glBindVertexArray(ridgeVao_);
        glBindBuffer(GL_ARRAY_BUFFER, ridgeVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);
    }

    // Uploads a picture with its smaller levels and returns a texture that the caller owns and
    // that is still bound. With `mono` only the red byte of each pixel is kept, a quarter of the
    // memory, which suits the clouds as their shader reads just .r.
    static GLuint uploadPicture(const Picture& base, bool mono) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Single-channel rows of the small levels are 1 or 2 bytes long. With the default
        // alignment of 4 OpenGL would expect padding and read past the data.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        std::vector<Picture> chain = mipChain(base);
        std::vector<uint8_t> grey;
        for (size_t level = 0; level < chain.size(); ++level) {
            const Picture& p = chain[level];
            if (mono) {
                grey.resize(static_cast<size_t>(p.size) * static_cast<size_t>(p.size));
                for (size_t i = 0; i < grey.size(); ++i) grey[i] = p.rgba[i * 4];
            }
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), mono ? GL_R8 : GL_RGBA8, p.size,
                         p.size, 0, mono ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                         mono ? static_cast<const void*>(grey.data()) : p.rgba.data());
        }
        // Tells OpenGL where the chain ends. A texture whose chain stops before the last expected
        // level counts as incomplete under a mipmap filter and would not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(chain.size() - 1));
        // Nearest mip level, blended texels: far cheaper than blending two levels in software,
        // and the patterns are soft enough that the step between levels does not show.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return t;
    }

    void buildTextures() {
        // Starts at 1 because 0 means no pattern; textures_[0] stays 0.
        for (int i = 1; i < kPatternCount; ++i) {
            const auto pattern = static_cast<SurfaceTexture>(i);
            textures_[i] =
                uploadPicture(paintTexture(pattern, textureSize(quality_, pattern)), false);
        }
        // Made last. drawFrame() takes a non-zero cloudTexture_ to mean that the patterns are
        // there too.
        cloudTexture_ =
            uploadPicture(paintClouds(quality_ == GraphicsQuality::Low ? 64 : 128), true);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Zeroing the ids is what makes the next drawFrame() paint again, and it makes a second call
    // harmless.
    void releaseTextures() {
        glDeleteTextures(kPatternCount, textures_);
        glDeleteTextures(1, &cloudTexture_);
        std::fill(std::begin(textures_), std::end(textures_), 0u);
        cloudTexture_ = 0;
    }

    // Leaves shadowFbo_ at 0 when the quality has no shadows or the driver refuses the map, and
    // the rest of the class reads that as drawing without shadows. An existing map must be
    // released first, since the ids are overwritten. One 16-bit step over the 300 m is about 4.6
    // mm, against a bias of 12 cm.
    void buildShadowMap() {
        const ShadowSettings ss = shadowSettings(quality_);
        if (ss.mapSize <= 0) return;
        glGenTextures(1, &shadowTexture_);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        // 16 bits: half the memory to clear, write and read of 24, and over the 300 m the map
        // spans in depth still finer than the bias.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, ss.mapSize, ss.mapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Outside the map nothing is in shadow.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        // A stored depth of 1 passes the comparison for any reference up to 1, so lookups beyond
        // the edge come back lit. Clamping to the edge instead would drag border shadows out over
        // the landscape.
        const float border[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        // Makes a lookup return the outcome of reference <= stored depth in place of the depth
        // itself, as sampler2DShadow requires. Together with GL_LINEAR it gives the blended
        // four-texel result the pixel shader counts on.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_,
                               0);
        // There is no colour attachment, so drawing to and reading from colour buffers is turned
        // off before the completeness check.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (!ok) {
            log::warn("render: no shadow map could be made; drawing without shadows");
            releaseShadowMap();
            return;
        }
        shadowSize_ = ss.mapSize;
    }

    // Works with a half-made map as well, which is how buildShadowMap() cleans up after a refusal.
    void releaseShadowMap() {
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
        shadowFbo_ = shadowTexture_ = 0;
        shadowSize_ = 0;
    }

    // The mesh shader in four variants: with or without a pattern, with or without shadows
    // (those only when the quality has them).
    Status buildPrograms() {
        // Expects the variants to be empty, as at start or after releasePrograms(), because ids
        // are overwritten. It stops at the first variant that fails and returns its log.
        const ShadowSettings ss = shadowSettings(quality_);
        for (int v = 0; v < 4; ++v) {
            const bool textured = (v & 1) != 0, shadowed = (v & 2) != 0;
            if (shadowed && ss.mapSize <= 0) continue;
            std::string defines;
            if (textured) defines += "#define TEXTURED 1\n";
            if (shadowed)
                defines +=
                    "#define SHADOWED 1\n#define SHADOW_TAPS " + std::to_string(ss.taps) + "\n";
            std::string error;
            MeshProgram& mp = variants_[v];
            mp.id = link(kMeshVertex, kMeshFragment, &error, defines.c_str());
            if (!mp.id) return Error{"render: shader build failed: " + error};
            auto at = [&](const char* name) { return glGetUniformLocation(mp.id, name); };
            mp.color = at("uColor");
            mp.emission = at("uEmission");
            mp.unlit = at("uUnlit");
            mp.fogColor = at("uFogColor");
            mp.lightPos = at("uLightPos");
            mp.lightColor = at("uLightColor");
            mp.lightDir = at("uLightDir");
            mp.texScale = at("uTexScale");
            glUseProgram(mp.id);
            // Lookups of names a variant does not have give -1, which glUniform* ignores, so one
            // piece of code serves all four. The two samplers must point at different units, since
            // one unit cannot serve a plain and a shadow sampler in the same draw.
            glUniform1i(at("uTexture"), 0);
            glUniform1i(at("uShadowMap"), 1);
            glUniform1f(at("uShadowTexel"),
                        ss.mapSize > 0 ? 1.0f / static_cast<float>(ss.mapSize) : 0.0f);
        }
        return Status::success();
    }

    // Resets the locations with the ids: they belong to the deleted program and may differ in the
    // next one.
    void releasePrograms() {
        for (MeshProgram& mp : variants_) {
            if (mp.id) glDeleteProgram(mp.id);
            mp = MeshProgram{};
        }
    }

    // Relies on texture unit 0 being active, where the cloud texture is bound for the vertex
    // shader. Depth is not written and culling is off, both put back at the end for the passes
    // that follow.
    void drawSky() {
        glUseProgram(skyProgram_);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(skyVao_);
        glBindTexture(GL_TEXTURE_2D, cloudTexture_);
        glDrawElements(GL_TRIANGLES, skyIndexCount_, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
    }

    // A static index buffer of quads (0 1 2, 0 2 3, ...) shared by particles and skid marks.
    void ensureQuadIndices(size_t quads) {
        // Grows at least twofold and to no less than 1024 quads, so slowly rising counts do not
        // cause an upload each frame: 1500 quads after a capacity of 1024 give 2048. The contents
        // depend on the quad's number alone, so one buffer fits any vertex buffer; quad 2 reads 8
        // 9 10, 8 10 11.
        if (quads <= quadIboCapacity_) return;
        size_t cap = std::max<size_t>(quads, quadIboCapacity_ * 2);
        cap = std::max<size_t>(cap, 1024);
        std::vector<uint32_t> idx(cap * 6);
        for (size_t q = 0; q < cap; ++q) {
            uint32_t b = static_cast<uint32_t>(q * 4);
            uint32_t* o = &idx[q * 6];
            o[0] = b;
            o[1] = b + 1;
            o[2] = b + 2;
            o[3] = b;
            o[4] = b + 2;
            o[5] = b + 3;
        }
        // The index buffer binding is part of the bound vertex array. Unbinding first keeps this
        // from changing the indices of whichever mesh was drawn last.
        glBindVertexArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        quadIboCapacity_ = cap;
    }

    void drawSkids(const FrameView& f) {
        if (f.skids.empty()) return;
        // The shared indices are sized for the longest strip before the loop, as growing them
        // unbinds the vertex array.
        size_t most = 0;
        for (SkidRecord* s : f.skids) most = std::max(most, s->strips.quads().size());
        ensureQuadIndices(most);
        glUseProgram(spriteProgram_);
        glUniform1i(uSoft_, 0);
        glUniform1i(uAdditive_, 0);
        glDisable(GL_CULL_FACE);
        // A negative offset draws the marks slightly nearer than the road they lie on; at equal
        // depth the two would flicker through each other.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        for (SkidRecord* s : f.skids) {
            uploadSkid(*s);
            glBindVertexArray(s->vertexArray);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
            // Six indices per quad, and just for the sections written so far, so the unused tail
            // of the buffer is not processed.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s->strips.sectionsWritten() * 6),
                           GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    // Refreshes the changed quads in the strip's shadow copy, then replaces the whole buffer:
    // updating part of a buffer the previous frame still draws from would make the software
    // rasteriser finish that frame first.
    void uploadSkid(SkidRecord& s) {
        int first = 0, last = 0;
        // Nothing changed since the last upload, so the buffer on the GPU is still right.
        // Otherwise `first` and `last` are both included in the range.
        if (!s.strips.takeDirty(first, last)) return;
        const auto& quads = s.strips.quads();
        const Color base = s.strips.desc().color;
        // The copy covers the whole strip. Bytes added by the first resize are zero, so quads
        // outside the dirty range are zero-area ones until they are written.
        s.shadow.resize(quads.size() * 4 * sizeof(SpriteVertex));
        auto* shadow = reinterpret_cast<SpriteVertex*>(s.shadow.data());
        for (int q = first; q <= last; ++q) {
            const SkidStrips::Quad& quad = quads[static_cast<size_t>(q)];
            SpriteVertex* v = &shadow[static_cast<size_t>(q) * 4];
            if (!quad.used) {
                std::fill(v, v + 4, SpriteVertex{});
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                v[k].x = quad.corners[k].x;
                v[k].y = quad.corners[k].y;
                v[k].z = quad.corners[k].z;
                Color c = base;
                // Corners 0 and 1 form the start of a section and 2 and 3 its end, so the alpha
                // runs smoothly along the mark.
                c.a *= k < 2 ? quad.alphaStart : quad.alphaEnd;
                packColor(v[k].rgba, c);
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.shadow.size()), s.shadow.data(),
                     GL_DYNAMIC_DRAW);
    }

    // Builds a camera-facing quad for each visible particle of all emitters in one buffer and
    // notes which stretch belongs to which emitter, so there is one upload and one call per
    // emitter. Quads keep the order of emitters and particles; they are not sorted by depth.
    void drawParticles(const FrameView& f) {
        if (f.emitters.empty()) return;
        const Quat r = f.camera.rotation.normalized();
        const Vec3 camRight = r.right(), camUp = r.up();
        scratchSprites_.clear();
        ranges_.clear();
        for (const EmitterRecord* e : f.emitters) {
            const ParticleEmitter& sim = e->sim;
            const EmitterDesc& d = sim.desc();
            size_t first = scratchSprites_.size() / 4;
            const float fade = d.nearFade;
            for (const Particle& p : sim.particles()) {
                Vec3 pos = sim.worldPosition(p);
                float fadeIn = 1;
                // Particles close to the camera would fill the screen, so they fade in between one
                // and two times nearFade. With 2 m, one at 1.5 m is dropped, one at 3 m has half
                // its alpha and from 4 m on it is whole.
                if (fade > 0) {
                    float dist = distance(pos, f.camera.position);
                    if (dist < fade) continue;
                    fadeIn = std::min((dist - fade) / fade, 1.0f);
                }
                float life = p.age / p.lifetime;
                float half = sim.sizeAt(life) * 0.5f;
                Color c = sim.colorAt(life);
                c.a *= fadeIn;
                Vec3 a = camRight * half, b = camUp * half;
                // Stretched particles become streaks along their motion, turned about that axis to
                // face the camera. Half a size of 0.2, a speed of 10 and a stretch of 0.1 give a
                // half length of 0.2 + 0.5 = 0.7. Below a millimetre per second there is no usable
                // direction and the plain quad stays.
                if (d.stretch > 0) {
                    Vec3 vel = sim.worldVelocity(p);
                    float speed = vel.length();
                    if (speed > 1e-3f) {
                        Vec3 along = vel / speed;
                        Vec3 side = cross(along, f.camera.position - pos).normalized();
                        a = side * half;
                        b = along * (half + speed * d.stretch * 0.5f);
                    }
                }
                SpriteVertex q[4];
                const Vec3 corners[4] = {pos - a - b, pos + a - b, pos + a + b, pos - a + b};
                const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (int k = 0; k < 4; ++k) {
                    q[k] = {corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1], {}};
                    packColor(q[k].rgba, c);
                }
                scratchSprites_.insert(scratchSprites_.end(), q, q + 4);
            }
            size_t count = scratchSprites_.size() / 4 - first;
            // An emitter without a visible particle adds no range and so costs no draw call.
            if (count) ranges_.push_back({first, count, d.blend});
        }
        if (ranges_.empty()) return;
        ensureQuadIndices(scratchSprites_.size() / 4);
        glBindVertexArray(spriteVao_);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
        GLsizeiptr bytes = static_cast<GLsizeiptr>(scratchSprites_.size() * sizeof(SpriteVertex));
        glBufferData(GL_ARRAY_BUFFER, bytes, scratchSprites_.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        glUseProgram(spriteProgram_);
        glUniform1i(uSoft_, 1);
        glDisable(GL_CULL_FACE);
        for (const Range& rg : ranges_) {
            bool add = rg.blend == ParticleBlend::Additive;
            // Additive ranges leave the background at full strength and add to it. uAdditive_ has
            // to agree with the blend mode, as it picks the matching fog treatment.
            glBlendFunc(GL_SRC_ALPHA, add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glUniform1i(uAdditive_, add ? 1 : 0);
            // The offset is in bytes: a range that starts at quad 10 begins at 10 · 6 · 4 = 240.
            // As indices and vertices are laid out quad by quad, no base vertex is needed.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(rg.count * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(rg.first * 6 * sizeof(uint32_t)));
            ++stats_.drawCalls;
        }
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
    }

    // Both numbers count quads, not vertices or indices.
    struct Range {
        size_t first, count;
        ParticleBlend blend;
    };

    Window& window_;
    GlRenderOptions options_;
    std::unique_ptr<UiOverlay> ui_overlay_;
    struct MeshProgram {
        GLuint id = 0;
        // OpenGL ignores writes to location -1, so a uniform that a variant lacks needs no test
        // when it is set.
        GLint color = -1, emission = -1, unlit = -1, fogColor = -1;
        GLint lightPos = -1, lightColor = -1, lightDir = -1, texScale = -1;
    };
    MeshProgram variants_[4];  // bit 0: textured, bit 1: shadowed
    struct SkyProgram {
        GLint top = -1, horizon = -1, bottom = -1, glow = -1;
        GLint cloudColor = -1, cloudCover = -1, cloudMap = -1, sunDisc = -1, sunDiscColor = -1;
    } sky_;
    struct RidgeProgram {
        GLuint id = 0;
        GLint nearColor = -1, farColor = -1, horizon = -1, haze = -1;
    } ridge_;
    GLuint ridgeVao_ = 0, ridgeVbo_ = 0;
    GLsizei ridgeVertexCount_ = 0;
    GLuint textures_[kPatternCount] = {};
    GLuint cloudTexture_ = 0;
    GLuint depthProgram_ = 0;
    GLint uLightViewProj_ = -1;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    // Set once per camera frame by drawFrame(); the uniforms, the choice of casters and the choice
    // of shader variant must all see the same box.
    ShadowBox shadowBox_;
    std::vector<DrawItem> casters_;
    GLuint skyProgram_ = 0, spriteProgram_ = 0;
    GLint uSoft_ = -1, uAdditive_ = -1, uSpriteFog_ = -1;

    GLuint frameUbo_ = 0, instanceVbo_ = 0, spriteVbo_ = 0, quadIbo_ = 0;
    GLuint spriteVao_ = 0, skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
    GLsizei skyIndexCount_ = 0;
    size_t quadIboCapacity_ = 0;
    // 0 for the window. capture() sets it for the length of one drawFrame() call and puts 0 back,
    // and drawFrame() also takes it as the sign to ignore the render scale.
    GLuint targetFbo_ = 0;
    ScaledTarget scaled_;
    float uiRedrawScale_ = 1;
    // These three keep their memory between frames so that steady scenes stop allocating. Their
    // contents do not outlast the method that fills them.
    std::vector<InstanceData> instanceData_;
    std::vector<SpriteVertex> scratchSprites_;
    std::vector<Range> ranges_;
};

// Draws the last camera's view again at a multiple of the window's size and writes it to `path`. A
// failure is returned, and the server's target and UI scale are back to normal in any case.
Status GlRenderServer::capture(const std::string& path, int sizeFactor) {
    const Extent base = window_.drawableSize();
    if (base.width <= 0 || base.height <= 0) return Error{"capture: the window has no size"};
    GLint maxRenderbuffer = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    const int wanted = std::clamp(sizeFactor, 1, 16);
    // Empties old error flags, so that the check after the allocation below speaks of that
    // allocation alone.
    while (glGetError() != GL_NO_ERROR) {
    }

    GLuint fbo = 0, color = 0, depth = 0;
    int factor = wanted;
    Extent size;
    // Steps down until a size fits both the driver and the pixel limit. For a 2560 × 1440 window,
    // factor 4 needs about 59 million pixels and is passed over, while factor 3 needs 33.2 million
    // and is tried. If not even 1 works, fbo is still 0 after the loop.
    for (; factor >= 1; --factor) {
        size = {base.width * factor, base.height * factor};
        if (size.width > maxRenderbuffer || size.height > maxRenderbuffer ||
            size.width > maxViewport[0] || size.height > maxViewport[1] ||
            static_cast<long long>(size.width) * size.height > kMaxCapturePixels)
            continue;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width, size.height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.width, size.height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // Both checks are needed: running out of memory shows up as an error flag, an unsupported
        // combination as an incomplete framebuffer.
        bool ok = glGetError() == GL_NO_ERROR &&
                  glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) break;
        // Each failed attempt is freed before a smaller one is made, so the attempts do not add up
        // in memory.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
    }
    if (!fbo) return Error{"capture: no off-screen picture could be made for " + path};
    if (factor != sizeFactor)
        log::warn("capture: drawing at " + std::to_string(factor) + "x instead of " +
                  std::to_string(sizeFactor) + "x");

    targetFbo_ = fbo;
    uiRedrawScale_ = static_cast<float>(factor);
    // drawFrame() counts its calls in stats_. Restoring the copy keeps the capture out of the
    // numbers reported for the real frame.
    RenderStats keep = stats_;
    // Before any camera has been drawn there is no view to repeat, so the picture holds the
    // background colour and the UI.
    if (lastCamera_) {
        prepareFrame(*lastCamera_, size);
    } else {
        frame_.hasCamera = false;
        frame_.size = size;
    }
    drawFrame(frame_, false);
    stats_ = keep;
    targetFbo_ = 0;
    uiRedrawScale_ = 1;

    Status result = Status::success();
    std::vector<uint8_t> pixels;
    // A 7680 × 4320 picture needs about 100 MB here. Catching the failure turns it into an error
    // result and still reaches the clean-up below.
    try {
        pixels.resize(static_cast<size_t>(size.width) * size.height * 3);
    } catch (const std::bad_alloc&) {
        result = Error{"capture: not enough memory for " + path};
    }
    if (result.ok()) {
        // Rows of three-byte pixels need not be a multiple of four: 1366 pixels make 4098 bytes.
        // The default alignment would pad them and write past the buffer. The read relies on the
        // capture's framebuffer still being bound.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        // OpenGL's rows run bottom to top; PNG's top to bottom.
        const size_t stride = static_cast<size_t>(size.width) * 3;
        std::vector<uint8_t> row(stride);
        // Swaps rows from both ends toward the middle. With an odd height the middle row stays in
        // place: of five rows, 0 and 4 then 1 and 3 change places.
        for (int y = 0; y < size.height / 2; ++y) {
            uint8_t* a = &pixels[static_cast<size_t>(y) * stride];
            uint8_t* b = &pixels[static_cast<size_t>(size.height - 1 - y) * stride];
            std::memcpy(row.data(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, row.data(), stride);
        }
        if (!stbi_write_png(path.c_str(), size.width, size.height, 3, pixels.data(),
                            static_cast<int>(stride)))
            result = Error{"capture: could not write " + path};
    }
    // Reached by success and failure alike, so the large buffers are freed on every path that made
    // them. The viewport goes back to the window's size.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glViewport(0, 0, base.width, base.height);
    if (!result.ok()) log::warn(result.error());
    return result;
}

}  // namespace
}  // namespace engine::render_internal

namespace engine {

// Needs the window's OpenGL context to be current. If init() fails, the unique_ptr destroys the
// half-built server, whose destructor copes with ids still at 0, and the caller gets the message
// alone. The window must outlive the returned server.
Result<std::unique_ptr<RenderServer>> createGlRenderServer(Window& window,
                                                           const GlRenderOptions& options) {
    auto server = std::make_unique<render_internal::GlRenderServer>(window, options);
    Status s = server->init();
    if (!s.ok()) return Error{s.error()};
    return std::unique_ptr<RenderServer>(std::move(server));
}

}  // namespace engine
