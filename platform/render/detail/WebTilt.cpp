#include "platform/render/detail/WebTilt.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>

#include <cmath>

namespace kora::detail {
namespace {
bool gListening = false;
bool gHave = false;
double gBeta = 0, gGamma = 0;  // degrees: front-back and left-right tilt of the device

EM_BOOL OnOrientation(int, const EmscriptenDeviceOrientationEvent* e, void*) {
    // Some desktop browsers send one event of nulls (reported as zeros) with no sensor behind it.
    if (e->beta == 0 && e->gamma == 0 && e->alpha == 0) return EM_FALSE;
    gBeta = e->beta;
    gGamma = e->gamma;
    gHave = true;
    return EM_FALSE;
}
}  // namespace

bool ReadWebTilt(Vector3& g) {
    if (!gListening) {
        gListening = true;
        emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, OnOrientation);
    }
    if (!gHave) return false;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double beta = gBeta * kRad, gamma = gGamma * kRad;
    // Gravity in the device's own frame (portrait, upright).
    double x = std::sin(gamma) * std::cos(beta), y = -std::sin(beta), z = -std::cos(beta) * std::cos(gamma);
    // Turned into the screen's frame: a phone held sideways has its screen rotated against the device.
    EmscriptenOrientationChangeEvent o{};
    if (emscripten_get_orientation_status(&o) == EMSCRIPTEN_RESULT_SUCCESS && o.orientationAngle != 0) {
        const double a = o.orientationAngle * kRad;
        const double sx = x * std::cos(a) + y * std::sin(a), sy = -x * std::sin(a) + y * std::cos(a);
        x = sx, y = sy;
    }
    g = Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    return true;
}

}  // namespace kora::detail
#else
namespace kora::detail {

bool ReadWebTilt(Vector3&) { return false; }

}  // namespace kora::detail
#endif
