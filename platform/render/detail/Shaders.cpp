/*
 * Holds GLSL sources as text for the instanced lit scene, a depth-only pass, the sky, sprites and
 * the copy of the 3D view onto the window. The strings carry no #version line, so that has to be
 * put in front of them before compiling, followed by the defines that pick a variant. The two
 * stages of a lit program need matching defines, because these decide which varyings are declared
 * on each side. The lit and sky shaders do their sums on squared colours and write square roots;
 * sprites and the copy work on the encoded values as they are.
 */
#include "platform/render/detail/Shaders.h"

namespace kora::detail::Shaders {

// Shared light maths: a list of lights in uniform arrays, each object naming up to eight of them.
// Colours arrive in sRGB and are lit in linear space (squared), then squared-rooted on output.
#define KORA_LIGHT_COMMON                                                                      \
    "#define MAX_LIGHTS 24\n"                                                                 \
    "uniform vec4 uLightPos[MAX_LIGHTS];   // xyz position, w range\n"                        \
    "uniform vec4 uLightColor[MAX_LIGHTS]; // rgb linear colour times intensity, w 1 = per vertex\n" \
    "uniform vec4 uLightDir[MAX_LIGHTS];   // xyz travel direction, w cos of the outer cone\n" \
    "uniform vec4 uLightCone[MAX_LIGHTS];  // x cos inner cone, y kind (0 sun-like, 1 point, 2 spot)\n" \
    "float Wrap(float ndl) { return clamp((ndl + 0.3) / 1.3, 0.0, 1.0); }\n"                  \
    "vec3 LightAt(vec4 pos, vec4 dir, vec4 cone, vec3 p, out float att) {\n"                 \
    "    float kind = cone.y;\n"                                                              \
    "    if (kind < 0.5) { att = 1.0; return -dir.xyz; }\n"                                   \
    "    vec3 d = pos.xyz - p;\n"                                                             \
    "    float dist = length(d);\n"                                                           \
    "    vec3 l = d / max(dist, 1e-4);\n"                                                     \
    "    float x = dist / pos.w;\n"                                                           \
    "    float fall = clamp(1.0 - x * x, 0.0, 1.0);\n"                                        \
    "    att = fall * fall / (1.0 + 3.0 * x * x);\n"                                          \
    "    if (kind > 1.5) att *= smoothstep(dir.w, cone.x, dot(-l, dir.xyz));\n"               \
    "    return l;\n"                                                                         \
    "}\n"                                                                                     \
    "vec3 LightTo(int i, vec3 p, out float att) { return LightAt(uLightPos[i], uLightDir[i], uLightCone[i], p, att); }\n"

// Each instance brings three rows of its model matrix, its material and up to eight light indices,
// of which 255 ends the list. Lights whose colour w is below 0.5 are skipped here and left to the
// pixels, unless ALL_LIGHTS_AT_VERTICES is defined; a VERTEX_LIT pixel adds none, so there they
// count only with that define. The sign in the normal's line turns it back outward under a
// mirroring matrix. A negative iEmissive.a keeps the mesh's own shadow flag. Folding example:
// metal 0 gives a scale of colour * lit, metal 1 one of colour * (0.3 lit + 1.2 specular).
const char* const kLitVertex = KORA_LIGHT_COMMON R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aEmissive;
layout(location = 5) in vec4 aSurface;
layout(location = 6) in vec4 iRow0;
layout(location = 7) in vec4 iRow1;
layout(location = 8) in vec4 iRow2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmissive;
layout(location = 11) in vec4 iSurface;
layout(location = 12) in uvec4 iLights0;
layout(location = 13) in uvec4 iLights1;
layout(location = 14) in vec4 iLightmap;

uniform mat4 uViewProj;
#ifdef SHADOW_MAP
uniform mat4 uShadowViewProj;  // world to the map's texture coordinates and depth, 0..1
#endif
#ifdef VERTEX_LIT
// Nothing here is lit per pixel: the whole light sum is worked out at the vertices, which a
// software rasteriser runs a few thousand times a frame instead of a million.
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
// The pixel only multiplies its texel into one colour and adds another: what the surface makes of
// the light (albedo, metal, highlights, glow) is folded here, so the rasteriser interpolates two
// colours per pixel instead of five.
out vec4 vTexelScale;   // rgb: times the linear texel; a: times its alpha
out vec3 vTexelAdd;
#endif
#ifdef LIGHTMAP
uniform vec3 uLmMin;      // the mesh's bounds, which lay out its lightmap cell
uniform vec3 uLmInvSize;
#ifdef LIGHTMAP_FLAT
uniform int uLmFlatAxis;  // a flat mesh's one chart is linear in the position: worked out per vertex
out vec2 vLmUv;
#else
out vec3 vLmPos;          // object space, 0..1 across the bounds
out vec3 vLmNormal;       // object space
flat out vec4 vLmST;      // the cell: scale, offset
#endif
#endif

out vec3 vWorld;
out vec3 vNormal;
#ifndef UNTEXTURED
out vec2 vUv;
#endif
out vec4 vColor;
out vec3 vEmissive;
out vec3 vSurface;      // gloss, metallic, receives shadows
out vec3 vVertexLight;  // diffuse from the per-vertex lights
#ifdef SHADOW_MAP
out vec3 vShadowPos;    // the sun's view is orthographic: no divide per pixel
#endif
flat out uvec4 vLights0;
flat out uvec4 vLights1;

vec3 ToLinear(vec3 c) { return c * c; }

void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Normal through the cofactor of the model matrix: right under non-uniform scale.
    vec3 a = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 b = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 bc = cross(b, c);
    vec3 n = bc * aNormal.x + cross(c, a) * aNormal.y + cross(a, b) * aNormal.z;
    n = normalize(n * sign(dot(a, bc)));

    vWorld = world;
    vNormal = n;
#ifndef UNTEXTURED
    vUv = aUv * iSurface.zw;
#endif
    vColor = vec4(ToLinear(aColor.rgb * iColor.rgb), aColor.a * iColor.a);
    vEmissive = ToLinear(aEmissive.rgb) + ToLinear(iEmissive.rgb);
    vSurface = vec3(max(aSurface.x, iSurface.x), max(aSurface.y, iSurface.y), iEmissive.a < 0.0 ? aSurface.z : iEmissive.a);
    vLights0 = iLights0;
    vLights1 = iLights1;

    vec3 lit = vec3(0.0);
    for (int k = 0; k < 8; ++k) {
        uint idx = k < 4 ? iLights0[k] : iLights1[k - 4];
        if (idx == 255u) break;
        int i = int(idx);
#ifndef ALL_LIGHTS_AT_VERTICES
        if (uLightColor[i].w < 0.5) continue;
#endif
        float att;
        vec3 l = LightTo(i, world, att);
        lit += uLightColor[i].rgb * (att * Wrap(dot(n, l)));
    }
#ifdef VERTEX_LIT
    vec3 v = normalize(uCameraPos - world);
    vec3 sl = -uSunDir;
    float ndl = dot(n, sl);
    float gloss = vSurface.x;
    lit += mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uSunColor * Wrap(ndl);
    float shininess = mix(8.0, 90.0, gloss);
    vec3 highlight = uSunColor * (pow(max(dot(n, normalize(sl + v)), 0.0), shininess) * step(0.0, ndl) * (0.25 + gloss));
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    vec3 specular = highlight + uAmbientSky * fresnel * (0.05 + 0.45 * gloss);
    // albedo (1 - 0.7 metal) lit + mix(plastic, 1.2 albedo, metal) specular + glow, albedo being
    // the colour times the texel.
    float metal = vSurface.y;
    vTexelScale = vec4(vColor.rgb * ((1.0 - 0.7 * metal) * lit + 1.2 * metal * specular), vColor.a);
    vTexelAdd = (1.0 - metal) * vec3(0.06 + 0.25 * gloss) * specular + vEmissive;
#endif
    vVertexLight = lit;
#ifdef LIGHTMAP
    vec3 q = (aPosition - uLmMin) * uLmInvSize;
#ifdef LIGHTMAP_FLAT
    vec2 cell = uLmFlatAxis == 0 ? q.zy : (uLmFlatAxis == 1 ? q.xz : q.xy);
    vLmUv = iLightmap.zw + clamp(cell, 0.0, 1.0) * iLightmap.xy;
#else
    vLmPos = q;
    vLmNormal = aNormal;
    vLmST = iLightmap;
#endif
#endif
#ifdef SHADOW_MAP
    vShadowPos = (uShadowViewProj * vec4(world, 1.0)).xyz;
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The highlight, fresnel and metal constants repeat those of the VERTEX_LIT branch in kLitVertex;
// change both or the variants stop matching. DRAW_LIGHTS is a count and wins over
// PER_PIXEL_LIGHTS. LIGHTMAP also needs LIGHTMAP_RANGE, and LIGHTMAP_MARGIN unless flat. Charts
// lie three by two: a normal of (0, -1, 0) gives axis 1, k 3, so column 0, row 1, and the middle
// of that chart lands at (0.167, 0.75) of the cell. The shadow bias grows from 0.00012 facing the
// sun to 0.00062 at grazing angles, against self-shadowing. Shadows fade over the outer twelfth of
// the map.
const char* const kLitFragment = KORA_LIGHT_COMMON R"(
in vec3 vWorld;
in vec3 vNormal;
#ifndef UNTEXTURED
in vec2 vUv;
#endif
in vec4 vColor;
in vec3 vEmissive;
in vec3 vSurface;
in vec3 vVertexLight;
#ifdef SHADOW_MAP
in vec3 vShadowPos;
#endif
flat in uvec4 vLights0;
flat in uvec4 vLights1;
#ifdef VERTEX_LIT
in vec4 vTexelScale;
in vec3 vTexelAdd;
#endif
#ifdef LIGHTMAP
uniform sampler2D uLightmap;  // rgb: baked lamps, square-root encoded over LIGHTMAP_RANGE; a: the sun's share
#ifdef LIGHTMAP_FLAT
in vec2 vLmUv;
#else
in vec3 vLmPos;
in vec3 vLmNormal;
flat in vec4 vLmST;
#endif
#endif

uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;    // 1 / map size
uniform float uShadowStrength; // 0..1 of the sun's light a shadow takes away
uniform vec3 uCameraPos;
uniform vec3 uSunDir;          // the way sunlight travels
uniform vec3 uSunColor;        // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec2 uFogRange;        // start, end (metres); end <= start: none
#ifdef DRAW_LIGHTS
// This draw's per-pixel lights, when all its instances take the same ones: as the frame's arrays.
uniform vec4 uDrawLightPos[DRAW_LIGHTS];
uniform vec4 uDrawLightColor[DRAW_LIGHTS];
uniform vec4 uDrawLightDir[DRAW_LIGHTS];
uniform vec4 uDrawLightCone[DRAW_LIGHTS];
#endif

layout(location = 0) out vec4 fragColor;

vec3 ToLinear(vec3 c) { return c * c; }

// A surface without a texture is white: its variant neither fetches nor interpolates coordinates.
vec4 SurfaceTexel() {
#ifdef UNTEXTURED
    return vec4(1.0);
#else
    return texture(uTexture, vUv);
#endif
}

// One lamp's diffuse and highlight on this pixel.
void AddPixelLight(vec3 color, vec3 l, float att, vec3 n, vec3 v, float shininess, float gloss,
                   inout vec3 diffuse, inout vec3 specular) {
    float ndl = dot(n, l);
    diffuse += color * (att * Wrap(ndl));
    vec3 h = normalize(l + v);
    specular += color * (att * pow(max(dot(n, h), 0.0), shininess) * step(0.0, ndl) * (0.25 + gloss));
}

float SunShadow(float ndl) {
#ifndef SHADOW_MAP
    return 1.0;  // this variant is only used without a shadow map
#else
    vec3 s = vShadowPos;
    if (s.z >= 1.0) return 1.0;
    s.z -= 0.00012 + 0.0005 * (1.0 - clamp(ndl, 0.0, 1.0));
    // The filter is the variant's, not a uniform's: a software rasteriser would fetch both.
#ifdef SHADOW_SOFT
    float o = uShadowTexel * 1.2;
    float lit = 0.25 * (texture(uShadowMap, s + vec3(-o, -o, 0.0)) + texture(uShadowMap, s + vec3(o, -o, 0.0)) +
                        texture(uShadowMap, s + vec3(-o, o, 0.0)) + texture(uShadowMap, s + vec3(o, o, 0.0)));
#else
    float lit = texture(uShadowMap, s);
#endif
    // Fade out toward the edge of the map instead of a hard border; past the edge the fade is
    // zero, so the clamped lookup there needs no test of its own.
    vec2 edge = min(s.xy, 1.0 - s.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, mix(1.0, lit, uShadowStrength), fade);
#endif
}

#ifdef LIGHTMAP
// Where this pixel's surface lies in its lightmap cell: the baker's layout, step for step (six
// charts, one per axis direction, picked by the normal).
vec2 LightmapUv() {
#ifdef LIGHTMAP_FLAT
    return vLmUv;
#else
    vec3 q = vLmPos;
    vec3 an = abs(vLmNormal);
    int axis = an.x >= an.y && an.x >= an.z ? 0 : (an.y >= an.z ? 1 : 2);
    vec2 uv = axis == 0 ? q.zy : (axis == 1 ? q.xz : q.xy);
    float c = axis == 0 ? vLmNormal.x : (axis == 1 ? vLmNormal.y : vLmNormal.z);
    int k = axis * 2 + (c < 0.0 ? 1 : 0);
    const float m = LIGHTMAP_MARGIN;
    uv = (vec2(float(k % 3), float(k / 3)) + m + uv * (1.0 - 2.0 * m)) / vec2(3.0, 2.0);
    return vLmST.zw + clamp(uv, 0.0, 1.0) * vLmST.xy;
#endif
}
#endif

vec3 Fog(vec3 color) {
    if (uFogRange.y > uFogRange.x) {
        float f = clamp((length(vWorld - uCameraPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        color = mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    return color;
}

void main() {
#ifdef VERTEX_LIT
    vec4 tex = SurfaceTexel();
    vec3 color = ToLinear(tex.rgb) * vTexelScale.rgb + vTexelAdd;
    fragColor = vec4(sqrt(max(Fog(color), vec3(0.0))), vTexelScale.a * tex.a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorld);
    vec4 tex = SurfaceTexel();
    vec3 albedo = vColor.rgb * ToLinear(tex.rgb);
    float alpha = vColor.a * tex.a;
    float gloss = vSurface.x, metal = vSurface.y;
    vec3 diffuseColor = albedo * (1.0 - 0.7 * metal);
    vec3 specColor = mix(vec3(0.06 + 0.25 * gloss), albedo * 1.2, metal);
    float shininess = mix(8.0, 90.0, gloss);

    vec3 hemi = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 diffuse = hemi + vVertexLight;
    vec3 specular = vec3(0.0);

    vec3 l = -uSunDir;
    float ndl = dot(n, l);
    float shadow = mix(1.0, SunShadow(ndl), vSurface.z);
#ifdef LIGHTMAP
    // The street lamps and the sun's angle come baked; the sun's colour and shadows stay live.
    vec4 lm = texture(uLightmap, LightmapUv());
    diffuse += lm.rgb * lm.rgb * LIGHTMAP_RANGE + uSunColor * (lm.a * shadow);
#else
    diffuse += uSunColor * (Wrap(ndl) * shadow);
    vec3 h = normalize(l + v);
    specular += uSunColor * (pow(max(dot(n, h), 0.0), shininess) * step(0.0, ndl) * shadow * (0.25 + gloss));
#endif

#if defined(DRAW_LIGHTS)
    // A loop of fixed length over uniforms of the draw's own unrolls to plain reads. The list by
    // object below costs a software rasteriser the loop's bookkeeping and a gather of each light's
    // values on every pixel, as much again as the light's maths.
    for (int k = 0; k < DRAW_LIGHTS; ++k) {
        float att;
        vec3 pl = LightAt(uDrawLightPos[k], uDrawLightDir[k], uDrawLightCone[k], vWorld, att);
        AddPixelLight(uDrawLightColor[k].rgb, pl, att, n, v, shininess, gloss, diffuse, specular);
    }
#elif defined(PER_PIXEL_LIGHTS)
    for (int k = 0; k < 8; ++k) {
        uint idx = k < 4 ? vLights0[k] : vLights1[k - 4];
        if (idx == 255u) break;
        int i = int(idx);
        if (uLightColor[i].w > 0.5) continue;
        float att;
        vec3 pl = LightTo(i, vWorld, att);
        if (att <= 0.0) continue;
        AddPixelLight(uLightColor[i].rgb, pl, att, n, v, shininess, gloss, diffuse, specular);
    }
#endif

    // Glossy plastic catches the sky at grazing angles.
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    specular += uAmbientSky * fresnel * (0.05 + 0.45 * gloss);

    vec3 color = diffuseColor * diffuse + specColor * specular + vEmissive;
    fragColor = vec4(sqrt(max(Fog(color), vec3(0.0))), alpha);
#endif
}
)";

// Places vertices by the same sums as kLitVertex, so a change to how instances are positioned
// there must be made here too, or the depth no longer fits the visible surfaces. The attribute
// locations 0 and 6 to 8 also agree with that shader, which lets one vertex layout serve both; the
// other attributes are simply not read. Each row is dotted with a position whose w is 1, so its
// fourth element is the translation: row (2, 0, 0, 5) puts x = 3 at 2 * 3 + 5 = 11. No varyings
// are written, as kDepthFragment reads none.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 6) in vec4 iRow0;
layout(location = 7) in vec4 iRow1;
layout(location = 8) in vec4 iRow2;
uniform mat4 uViewProj;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = uViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

// Writes no colour: the rasteriser stores the depth by itself, and leaving gl_FragDepth alone lets
// the hardware test depth early. The stage exists, though empty, because OpenGL ES does not link a
// program without a fragment shader. Nothing is discarded, so transparent texels leave depth just
// as solid ones do.
const char* const kDepthFragment = R"(
void main() {}
)";

// A triangle covering the screen; each pixel works out its view direction from the camera basis.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn after the scene where nothing is
}
)";

// Scaled uRight and uUp make vNdc (1, 1) point at the view's corner. The power 0.4 keeps the
// horizon colour low: at h 0.1 the mix is already 40 percent top. Below the horizon the ground
// colour is complete at h = -1/6. The sun is a smoothstep on the cosine, so 0.9996 means a full
// disc out to about 1.6 degrees. uSunColor is squared here, whereas kLitFragment uses its uniform
// of that name as it comes. At night about 0.35 percent of the direction cells hold a star; its
// brightness is hashed from the cell, not from time, and fades in above the horizon.
const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform vec3 uForward;
uniform vec3 uRight;   // scaled by tan(fov/2) * aspect
uniform vec3 uUp;      // scaled by tan(fov/2)
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uSunDisc;
layout(location = 0) out vec4 fragColor;
// Day and night are variants of their own (NIGHT defined): a software rasteriser runs both sides of
// a branch on a uniform, so one program would pay for the day's glow and the night's stars at once.

float Hash(vec3 p) {
    p = fract(p * vec3(443.897, 441.423, 437.195));
    p += dot(p, p.yzx + 19.19);
    return fract((p.x + p.y) * p.z);
}

void main() {
    vec3 dir = normalize(uForward + uRight * vNdc.x + uUp * vNdc.y);
    float h = dir.y;
    vec3 top = uSkyTop * uSkyTop, hor = uSkyHorizon * uSkyHorizon, gnd = uGround * uGround;
    vec3 col = h >= 0.0 ? mix(hor, top, pow(clamp(h, 0.0, 1.0), 0.4)) : mix(hor, gnd, clamp(-h * 6.0, 0.0, 1.0));
    vec3 toSun = -uSunDir;
    float sd = max(dot(dir, toSun), 0.0);
    vec3 sun = uSunColor * uSunColor;
#ifndef NIGHT
    if (uSunDisc != 0) {
        col += sun * (pow(sd, 12.0) * 0.18 + pow(sd, 200.0) * 0.5);
        col += sun * smoothstep(0.9993, 0.9996, sd) * 2.0;
    }
#else
    if (uSunDisc != 0) col += sun * (smoothstep(0.9995, 0.9997, sd) * 1.5 + pow(sd, 300.0) * 0.3);
    if (h > 0.0) {
        vec3 cell = floor(dir * 260.0);
        float star = step(0.9965, Hash(cell));
        float twinkle = 0.5 + 0.5 * Hash(cell + 7.0);
        col += vec3(star * twinkle * smoothstep(0.0, 0.25, h) * 0.8);
    }
#endif
    fragColor = vec4(sqrt(col), 1.0);
}
)";

// Takes positions that are already placed: there are no instance rows, so moving, turning or
// scaling a sprite has to happen before its vertices are uploaded. Locations 1 and 2 hold texture
// coordinates and colour here, while in kLitVertex they are the normal and the texture
// coordinates, so the two need separate vertex layouts. The colour passes through without being
// squared, since kSpriteFragment multiplies encoded values.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// With the white sprite atlas the product is the vertex colour, and the texel only shapes the
// alpha: a texel alpha of 0.5 under (1, 0.5, 0, 0.8) gives (1, 0.5, 0, 0.4). The rgb is not
// multiplied by alpha, so ordinary transparency needs a blend function that applies the source
// alpha. Neither fog nor lighting is added. PLAIN skips the fetch, which leaves the texture
// coordinates and the bound texture without effect.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
#ifdef PLAIN
    fragColor = vColor;
#else
    fragColor = texture(uTexture, vUv) * vColor;
#endif
}
)";

// The 3D view onto the whole window (its texture filtered for the view's size): two triangles that
// make one rectangle, the texel written as it is.
const char* const kDoubleVertex = R"(
out vec2 vUv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                    vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
    vec2 c = corners[gl_VertexID];
    vUv = c;
    gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies without converting, because kLitFragment and kSkyFragment have already written square
// roots. Encoding again would wash the picture out: a linear 0.25 is stored as 0.5 and would turn
// into 0.71. The smoothing when sizes differ comes from the texture's own filter setting, and the
// alpha is copied along with the colour.
const char* const kDoubleFragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv);
}
)";

}  // namespace kora::detail::Shaders
