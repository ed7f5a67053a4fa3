/*
 * Converts colours between sRGB and linear light and builds the vision and contrast checks on
 * that. Simulate decodes a colour, applies a 3x3 matrix and encodes the result; Difference
 * simulates both colours before measuring their distance in Lab. No state is kept, so calls may
 * come in any order.
 */
#include "frontend/ColourVision.h"

#include <algorithm>
#include <cmath>

namespace kora {
namespace {

using Matrix3 = float[3][3];

// Each row gives one output channel from linear red, green and blue. The rows of all three
// matrices sum to 1 within rounding, so greys and white stay as they are.
constexpr Matrix3 kProtanopia = {{0.152286f, 1.052583f, -0.204868f},
                                 {0.114503f, 0.786281f, 0.099216f},
                                 {-0.003882f, -0.048116f, 1.051998f}};
constexpr Matrix3 kDeuteranopia = {{0.367322f, 0.860646f, -0.227968f},
                                   {0.280085f, 0.672501f, 0.047413f},
                                   {-0.011820f, 0.042940f, 0.968881f}};
constexpr Matrix3 kTritanopia = {{1.255528f, -0.076749f, -0.178779f},
                                 {-0.078411f, 0.930809f, 0.147602f},
                                 {0.004733f, 0.691367f, 0.303900f}};

float ToLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float ToSrgb(float c) {
    // The matrices have negative terms, so a channel can leave 0..1 and is cut back here. Pure red
    // under protanopia gives -0.003882 for blue, which becomes 0.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

const Matrix3* MatrixFor(ColourVision::Vision v) {
    switch (v) {
        case ColourVision::Vision::Protanopia:
            return &kProtanopia;
        case ColourVision::Vision::Deuteranopia:
            return &kDeuteranopia;
        case ColourVision::Vision::Tritanopia:
            return &kTritanopia;
        default:
            return nullptr;
    }
}

struct Lab {
    float l, a, b;
};

Lab ToLab(Color srgb) {
    const float r = ToLinear(srgb.r), g = ToLinear(srgb.g), b = ToLinear(srgb.b);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    // The straight-line branch replaces the cube root near black, where the root is very steep. At
    // t = 0 it gives 16/116, which makes l exactly 116 * 16/116 - 16 = 0.
    auto f = [](float t) { return t > 216.0f / 24389 ? std::cbrt(t) : (24389.0f / 27 * t + 16) / 116; };
    const float fx = f(x), fy = f(y), fz = f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

}  // namespace

const char* ColourVision::Name(Vision v) {
    switch (v) {
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Deuteranopia:
            return "deuteranopia";
        case Vision::Tritanopia:
            return "tritanopia";
        default:
            return "normal vision";
    }
}

Color ColourVision::Simulate(Color c, Vision v) {
    const Matrix3* m = MatrixFor(v);
    // Normal vision has no matrix, so the colour returns untouched, without the clamping the other
    // kinds apply.
    if (!m) return c;
    const float in[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    float out[3];
    for (int i = 0; i < 3; ++i) out[i] = ToSrgb((*m)[i][0] * in[0] + (*m)[i][1] * in[1] + (*m)[i][2] * in[2]);
    return {out[0], out[1], out[2], c.a};
}

float ColourVision::Difference(Color a, Color b, Vision v) {
    const Lab x = ToLab(Simulate(a, v)), y = ToLab(Simulate(b, v));
    return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

float ColourVision::RelativeLuminance(Color c) {
    return 0.2126f * ToLinear(c.r) + 0.7152f * ToLinear(c.g) + 0.0722f * ToLinear(c.b);
}

float ColourVision::ContrastRatio(Color a, Color b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 terms keep the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Blends the sRGB values directly, without decoding to linear light. Black at alpha 0.5 over white
// gives 0.5 in each channel; the lower colour's alpha is not used and the result is opaque.
Color ColourVision::Composite(Color top, Color over) {
    const float t = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * t + over.r * (1 - t), top.g * t + over.g * (1 - t), top.b * t + over.b * (1 - t), 1};
}

}  // namespace kora
