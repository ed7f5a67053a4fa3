/*
 * Computes the vector, rotation, colour, matrix and scalar operations behind the kora math types.
 * Nothing is kept between calls; SmoothDamp's velocity belongs to the caller. Angles enter and
 * leave in degrees and become radians only around the trigonometric calls. Rotations build on each
 * other: Euler multiplies AngleAxis results, LookRotation goes through FromBasis, and
 * RotateTowards measures with Angle and then calls Slerp, which hands close pairs to Lerp.
 * Rotating a vector and Inverse both assume a unit quaternion.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace kora {

Vector3 Vector3::Normalized() const {
    float m = Magnitude();
    return m > 1e-12f ? *this / m : Vector3{};
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float dist = d.Magnitude();
    // Returns the exact target once it is within reach, so repeated calls arrive without
    // overshoot. The second test keeps the division below away from a zero distance. A negative
    // maxDelta moves away from the target.
    if (dist <= maxDelta || dist < 1e-12f) return target;
    return current + d / dist * maxDelta;
}

float Vector3::Angle(Vector3 a, Vector3 b) {
    float denom = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (denom < 1e-15f) return 0;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    float c = Mathf::Clamp(Dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

float Vector3::SignedAngle(Vector3 a, Vector3 b, Vector3 axis) {
    float angle = Angle(a, b);
    // From Forward to Right about Up the cross product points up, so the result is +90; about Down
    // it is -90.
    return Dot(axis, Cross(a, b)) < 0 ? -angle : angle;
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 normal) {
    float sq = normal.SqrMagnitude();
    if (sq < 1e-15f) return v;
    // Dividing by the squared length lets the normal have any length.
    return v - normal * (Dot(v, normal) / sq);
}

// ---- Quaternion ----

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    // 90 degrees about Up gives (0, 0.707, 0, 0.707).
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float pitchX, float yawY, float rollZ) {
    // Roll first, then pitch, then yaw: q = yaw * pitch * roll.
    return AngleAxis(yawY, Vector3::Up()) * AngleAxis(pitchX, Vector3::Right()) *
           AngleAxis(rollZ, Vector3::Forward());
}

// The right-hand operand acts first: (a * b) * v equals a * (b * v) for unit quaternions.
Quaternion Quaternion::operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    // The doubled cross product is used in both terms of the formula. The result is a pure
    // rotation only when this quaternion has unit length.
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return Identity();
    return {x / m, y / m, z / m, w / m};
}

static Quaternion FromBasis(Vector3 xa, Vector3 ya, Vector3 za) {
    // Columns are the rotated axes.
    float m00 = xa.x, m01 = ya.x, m02 = za.x;
    float m10 = xa.y, m11 = ya.y, m12 = za.y;
    float m20 = xa.z, m21 = ya.z, m22 = za.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes the root for the largest usable component and divides the others by it,
    // which avoids dividing by something near zero. A half turn about Y has diagonal (-1, 1, -1),
    // so the third branch runs: s is 4 and y is 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 z = forward.Normalized();
    if (z.SqrMagnitude() < 1e-12f) return Identity();
    // With up = Up and forward = Forward this gives Right, and z cross x below gives Up again. The
    // given up need be neither unit length nor perpendicular to forward, since y is rebuilt from
    // the other two axes.
    Vector3 x = Vector3::Cross(up, z);
    if (x.SqrMagnitude() < 1e-12f) {
        // Forward parallel to up: pick any perpendicular right axis.
        x = Vector3::Cross(std::abs(z.y) < 0.99f ? Vector3::Up() : Vector3::Forward(), z);
    }
    x = x.Normalized();
    Vector3 y = Vector3::Cross(z, x);
    return FromBasis(x, y, z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized(), b = to.Normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return Identity();
    // For opposite directions both the cross product and 1 + d vanish, so the half turn needs some
    // perpendicular axis. Right serves unless a lies along X, and then Up does.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and 1 + d is 1 + cos, whose ratio is the tangent of the
    // half angle. Forward to Right gives (0, 1, 0, 1) before normalizing, a 90 degree yaw. A zero
    // input vector gives the identity.
    return Quaternion{c.x, c.y, c.z, 1 + d}.Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::min(std::abs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    // The absolute value above makes q and -q, which are the same rotation, compare as equal. The
    // cut-off reports angles below about 0.16 degrees as 0.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // Negating b keeps the rotation but makes the blend take the shorter way round.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) nears zero and the weights below would lose precision.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    // Because Angle reports very small angles as 0, such a pair goes straight to the target
    // whatever maxDegrees is.
    if (angle < 1e-4f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit is clamped to 0 by Slerp
    // and gives no turn.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::EulerAngles() const {
    Quaternion q = Normalized();
    float r12 = 2 * (q.y * q.z - q.w * q.x);
    // Rounding can carry the sine slightly out of range, which asin would turn into NaN.
    float sinPitch = Mathf::Clamp(-r12, -1.0f, 1.0f);
    float pitch, yaw, roll;
    // Near straight up or down, yaw and roll turn about the same line and cannot be told apart, so
    // roll becomes 0 and yaw takes both: pitch 90, yaw 30, roll 10 reads back as (90, 20, 0).
    if (std::abs(sinPitch) > 0.99999f) {
        pitch = std::asin(sinPitch);
        float r20 = 2 * (q.x * q.z - q.w * q.y), r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        yaw = std::atan2(-r20, r00);
        roll = 0;
    } else {
        pitch = std::asin(sinPitch);
        float r02 = 2 * (q.x * q.z + q.w * q.y), r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float r10 = 2 * (q.x * q.y + q.w * q.z), r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    }
    // asin limits pitch to -90..90 before wrapping, so -10 reads as 350, and a pitch of 100 comes
    // back as the equal rotation (80, 180, 180).
    return {Mathf::Repeat360(pitch * kRadToDeg), Mathf::Repeat360(yaw * kRadToDeg),
            Mathf::Repeat360(roll * kRadToDeg)};
}

// ---- Color ----

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Color::Hex(unsigned rgb, float alpha) {
    // 0xFF8000 gives red 1, green 0.502 and blue 0; bits above the lowest 24 are ignored.
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}

// ---- Matrix4 ----

Matrix4 Matrix4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    Matrix4 out;
    // Each scaled axis is rotated and becomes a column, so points are scaled first, then rotated,
    // then moved.
    Vector3 xa = r * Vector3{s.x, 0, 0}, ya = r * Vector3{0, s.y, 0}, za = r * Vector3{0, 0, s.z};
    float* m = out.m;
    m[0] = xa.x, m[1] = xa.y, m[2] = xa.z, m[3] = 0;
    m[4] = ya.x, m[5] = ya.y, m[6] = ya.z, m[7] = 0;
    m[8] = za.x, m[9] = za.y, m[10] = za.z, m[11] = 0;
    m[12] = t.x, m[13] = t.y, m[14] = t.z, m[15] = 1;
    return out;
}

Matrix4 Matrix4::View(Vector3 eye, Quaternion rot) {
    // Inverse only flips the signs of x, y and z, which is a true inverse for unit quaternions
    // alone, hence the normalizing.
    Quaternion inv = Quaternion::Inverse(rot.Normalized());
    Vector3 t = inv * (-eye);
    return TRS(t, inv, Vector3::One());
}

Matrix4 Matrix4::Perspective(float fovYDegrees, float aspect, float n, float f) {
    // Left-handed: the camera looks along +Z; clip depth in -1..1.
    Matrix4 p;
    float t = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
    for (float& v : p.m) v = 0;
    p.At(0, 0) = t / aspect;
    p.At(1, 1) = t;
    p.At(2, 2) = (f + n) / (f - n);
    p.At(2, 3) = -2 * f * n / (f - n);
    // Puts the view depth into w for the later divide. With n = 1 and f = 3 the depth terms are 2
    // and -3, so z = 1 gives -1/1 = -1 and z = 3 gives 3/3 = 1.
    p.At(3, 2) = 1;
    return p;
}

Matrix4 Matrix4::Orthographic(float l, float r, float b, float t, float n, float f) {
    Matrix4 o;
    // With l = 0 and r = 800, x = 0 maps to -1 and x = 800 to 1. The last row stays that of the
    // identity, so w remains 1. Opposite planes must differ.
    o.At(0, 0) = 2 / (r - l);
    o.At(1, 1) = 2 / (t - b);
    o.At(2, 2) = 2 / (f - n);
    o.At(0, 3) = -(r + l) / (r - l);
    o.At(1, 3) = -(t + b) / (t - b);
    o.At(2, 3) = -(f + n) / (f - n);
    return o;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, col);
            r.At(row, col) = s;
        }
    return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    if (std::abs(w) < 1e-12f) w = 1e-12f;
    return {x / w, y / w, z / w};
}

Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

// ---- Mathf ----

namespace Mathf {
// The range may run downwards: from 10 to 0, the value 2.5 gives 0.75.
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r = 0;  // fmod of a tiny negative can round up to exactly 360
    return r;
}

float DeltaAngle(float current, float target) {
    float d = Repeat360(target - current);
    // From 350 to 10 gives 20, from 10 to 350 gives -20, and an exact half turn gives +180.
    return d > 180.0f ? d - 360.0f : d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at current + d, not target, to go the short way: from 350 towards 10 by 5 gives 355.
    // Results are not wrapped.
    return MoveTowards(current, current + d, maxDelta);
}

// Critically damped spring step. The caller must keep velocity and pass it back on each call; e
// approximates exp(-x).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step passed the target, which then becomes the result with zero velocity. The
    // dt test prevents 0/0.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 at 1000, and never drops below
    // 0.000008, so values near zero can still match.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8);
}
}  // namespace Mathf
}  // namespace kora
