/*
 * Builds rotations from angles and reads them back, converts colours, and composes, applies and
 * inverts 4 x 4 transforms. Angles enter and leave in degrees and become radians just before the
 * trigonometry. A quaternion reaches a matrix through TRS; MultiplyPoint then applies that matrix
 * with its translation, MultiplyVector without it. The builders start from a default Matrix4x4,
 * which is the identity, and rely on it for cells they do not write. No state is shared, so calls
 * are independent.
 */
#include "engine/core/Math.h"

#include <fmt/format.h>

namespace engine {

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    // A quaternion holds the sine and cosine of half its angle, hence the 0.5: a 90 degree turn
    // stores sin 45 and cos 45, both about 0.7071.
    const float hx = ex * Mathf::Deg2Rad * 0.5f, hy = ey * Mathf::Deg2Rad * 0.5f,
                hz = ez * Mathf::Deg2Rad * 0.5f;
    const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    // The rightmost factor acts on a vector first, so this order means z, then x, then y.
    // EulerAngles and its formulas depend on it; change both together.
    return qy * qx * qz;
}

// The axis may have any length because it is normalized here. A zero axis stays zero, leaving x, y
// and z at 0, so the result turns no vector, though its length is then |cos h| rather than 1.
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    const float h = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

// The angles describe the same rotation, not necessarily the numbers once given to Euler():
// Euler(-30, 0, 0) reads back as about (330, 0, 0).
Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz.
    const Quaternion q = Normalized();
    const float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float ex, ey, ez;
    // Near x = 90 or -90 degrees (within about 0.26) the y and z turns share one axis and cannot
    // be told apart. z is set to 0 and y takes the whole turn: Euler(90, 30, 10) reads back as
    // about (90, 20, 0). The branch also keeps asin from receiving a rounded value beyond 1.
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) *
             Mathf::Rad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * Mathf::Rad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) *
             Mathf::Rad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) *
             Mathf::Rad2Deg;
    }
    // Moves negative angles up one turn, so -90 becomes 270. One addition is enough because asin
    // and atan2 give nothing below -180 degrees.
    auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

// Gives 0 to 180 degrees for unit quaternions; the inputs are not normalized here.
float Quaternion::Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; otherwise the
    // pair would measure 360 degrees apart.
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can push the dot product of equal rotations just above 1, where acos would return
    // NaN.
    return 2.0f * std::acos(std::min(d, 1.0f)) * Mathf::Rad2Deg;
}

Color Color::HSVToRGB(float h, float s, float v) {
    if (s <= 0)
        return {v, v, v, 1};
    // Hue wraps instead of clamping: 1.0 becomes 0 (red) and -0.25 becomes 0.75. Saturation and
    // value are used as given.
    h = h - std::floor(h);
    const float h6 = h * 6.0f;
    // A tiny negative hue can round up to exactly 1 after wrapping, making h6 equal 6; the
    // remainder brings it back to sector 0.
    const int sector = static_cast<int>(h6) % 6;
    const float f = h6 - std::floor(h6);
    // p is the lowest channel, q falls across the sector and t rises. For h = 0.5, s = v = 1: h6 =
    // 3, f = 0, p = 0, q = 1, so sector 3 returns (0, 1, 1), cyan.
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0:
        return {v, t, p, 1};
    case 1:
        return {q, v, p, 1};
    case 2:
        return {p, v, t, 1};
    case 3:
        return {p, q, v, 1};
    case 4:
        return {t, p, v, 1};
    default:
        return {v, p, q, 1};
    }
}

// Equals translation * rotation * scale: a point is scaled, then turned, then moved. Each scale
// factor therefore multiplies a whole column of the rotation, and the bottom row stays 0, 0, 0, 1.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    // The formulas below hold for unit quaternions; without this step a longer one would distort
    // the axes.
    const Quaternion q = r.Normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 out;
    out.At(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    out.At(1, 0) = (2 * (xy + wz)) * s.x;
    out.At(2, 0) = (2 * (xz - wy)) * s.x;
    out.At(0, 1) = (2 * (xy - wz)) * s.y;
    out.At(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    out.At(2, 1) = (2 * (yz + wx)) * s.y;
    out.At(0, 2) = (2 * (xz + wy)) * s.z;
    out.At(1, 2) = (2 * (yz - wx)) * s.z;
    out.At(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    out.At(0, 3) = t.x;
    out.At(1, 3) = t.y;
    out.At(2, 3) = t.z;
    return out;
}

// Maps the box to [-1, 1] on each axis, with z = -n going to -1 and z = -f to 1. Opposite planes
// must differ, since their distances are divisors. With l = 0 and r = 800, x = 400 gives 2 / 800 *
// 400 - 1 = 0.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 o;
    o.At(0, 0) = 2 / (r - l);
    o.At(1, 1) = 2 / (t - b);
    o.At(2, 2) = -2 / (f - n);
    o.At(0, 3) = -(r + l) / (r - l);
    o.At(1, 3) = -(t + b) / (t - b);
    o.At(2, 3) = -(f + n) / (f - n);
    return o;
}

// fov is the vertical angle in degrees, and aspect is width over height. aspect must not be 0 and
// n must differ from f.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float n, float f) {
    Matrix4x4 o;
    const float c = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    o.At(0, 0) = c / aspect;
    o.At(1, 1) = c;
    o.At(2, 2) = -(f + n) / (f - n);
    o.At(2, 3) = -2 * f * n / (f - n);
    // Puts -z into w, so the later division by w shrinks distant points. The identity's 1 in the
    // last cell must be cleared below, or w would become 1 - z.
    o.At(3, 2) = -1;
    o.At(3, 3) = 0;
    return o;
}

// (A * B) applied to a vector applies B first. The sums go into a separate matrix, so an operand
// may also be the target of the assignment.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += At(row, k) * o.At(k, c);
            r.At(row, c) = s;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 v = *this * Vector4{p.x, p.y, p.z, 1};
    // Only projections change w, so affine matrices skip the division. A point with w = 0 has no
    // finite image and comes back undivided.
    if (v.w != 0 && v.w != 1)
        return {v.x / v.w, v.y / v.w, v.z / v.w};
    return {v.x, v.y, v.z};
}

// Leaves out the translation column, as suits directions and offsets; rotation and scale still
// apply, so the length can change.
Vector3 Matrix4x4::MultiplyVector(Vector3 d) const {
    return {At(0, 0) * d.x + At(0, 1) * d.y + At(0, 2) * d.z,
            At(1, 0) * d.x + At(1, 1) * d.y + At(1, 2) * d.z,
            At(2, 0) * d.x + At(2, 1) * d.y + At(2, 2) * d.z};
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
            At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Cofactor expansion; singular matrices give the identity.
    const float* a = m;
    // Receives the transposed cofactors, which still lack the division by the determinant. Indices
    // follow the storage order of m.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along a[0] to a[3], reusing cofactors already computed above.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute, not relative to the matrix's scale: a uniform scale of 0.00001 has
    // determinant 1e-15 and so also yields the identity.
    if (std::fabs(det) < 1e-12f)
        return Identity();
    det = 1.0f / det;
    Matrix4x4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = inv[i] * det;
    return out;
}

// Two fixed decimals: (1, 2.5, 0) becomes "(1.00, 2.50, 0.00)". Smaller differences vanish, so
// equal texts do not prove equal vectors.
std::string ToString(Vector3 v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}
std::string ToString(Color c) {
    return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a);
}

} // namespace engine
