/*
 * Float 4 x 4 matrix helpers in GL's column-major layout, where element (row, col) sits at m[4 *
 * col + row]. translate, scale and rotate post-multiply the given matrix in place, so the
 * transform added last is the first applied to a vertex. perspective and identity build new
 * matrices, and normal_matrix derives the 3 x 3 for normals from a modelview.
 */
#include "platform/fixed_gl/matrix.h"

#include <cmath>

namespace fixed_gl {

static const double pi = 3.14159265358979323846;
static const float shortest_rotation_axis = 1.0e-4f;

Mat4 identity()
{
    return Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// Each a(row, k) is read once per row and dotted with column col of b to give p(row, col); all 16
// entries are written, so p needs no initial value.
Mat4 multiply(const Mat4& a, const Mat4& b)
{
    Mat4 p;
    for (int row = 0; row < 4; ++row) {
        const float a0 = a.m[row], a1 = a.m[4 + row], a2 = a.m[8 + row], a3 = a.m[12 + row];
        for (int col = 0; col < 4; ++col) {
            const float* bc = b.m + 4 * col;
            p.m[4 * col + row] = a0 * bc[0] + a1 * bc[1] + a2 * bc[2] + a3 * bc[3];
        }
    }
    return p;
}

void translate(Mat4& matrix, float x, float y, float z)
{
    float* m = matrix.m;
    for (int row = 0; row < 4; ++row) {
        // In M * T only the last column changes, to M times (x, y, z, 1); e.g. the identity
        // translated by (2, 3, 4) gets m[12..14] = 2, 3, 4.
        m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
}

void scale(Mat4& matrix, float x, float y, float z)
{
    float* m = matrix.m;
    for (int row = 0; row < 4; ++row) {
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
}

// A rotation about one coordinate axis keeps that axis and its zeros exact.
static bool rotate_about_coordinate_axis(Mat4& r, float s, float c, float x, float y, float z)
{
    // Only the axis's sign counts here: (0, 0, 5) rotates like (0, 0, 1), and (0, 0, -1) negates
    // the sine. A general axis returns false and leaves r as the caller's identity.
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        if (z < 0.0f) {
            s = -s;
        }
        r.m[0] = c;
        r.m[5] = c;
        r.m[4] = -s;
        r.m[1] = s;
        return true;
    }
    if (x == 0.0f && z == 0.0f && y != 0.0f) {
        if (y < 0.0f) {
            s = -s;
        }
        r.m[0] = c;
        r.m[10] = c;
        r.m[8] = s;
        r.m[2] = -s;
        return true;
    }
    if (y == 0.0f && z == 0.0f && x != 0.0f) {
        if (x < 0.0f) {
            s = -s;
        }
        r.m[5] = c;
        r.m[10] = c;
        r.m[9] = -s;
        r.m[6] = s;
        return true;
    }
    return false;
}

void rotate(Mat4& matrix, float degrees, float x, float y, float z)
{
    // As Mesa rounds it: (angle * pi) / 180 in double, its sine in float.
    const float radians = static_cast<float>(degrees * pi / 180.0);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    Mat4 r = identity();
    if (!rotate_about_coordinate_axis(r, s, c, x, y, z)) {
        const float length = std::sqrt(x * x + y * y + z * z);
        // The all-zero axis matches no coordinate case and also ends here, leaving the matrix as
        // it was instead of dividing by a near-zero length.
        if (length <= shortest_rotation_axis) {
            return;
        }
        x /= length;
        y /= length;
        z /= length;
        const float xx = x * x, yy = y * y, zz = z * z;
        const float xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s;
        const float one_c = 1.0f - c;
        r.m[0] = (one_c * xx) + c;
        r.m[4] = (one_c * xy) - zs;
        r.m[8] = (one_c * zx) + ys;
        r.m[1] = (one_c * xy) + zs;
        r.m[5] = (one_c * yy) + c;
        r.m[9] = (one_c * yz) - xs;
        r.m[2] = (one_c * zx) - ys;
        r.m[6] = (one_c * yz) + xs;
        r.m[10] = (one_c * zz) + c;
    }
    matrix = multiply(matrix, r);
}

Mat4 perspective(double fovy_degrees, double aspect, double z_near, double z_far)
{
    const double half_angle = fovy_degrees / 2.0 * pi / 180.0;
    const double depth = z_far - z_near;
    const double sine = std::sin(half_angle);
    Mat4 p = identity();
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) {
        return p;   // as GLU: nothing sensible to multiply by
    }
    // With fovy 90, aspect 2, near 1 and far 3, the cotangent is 1. That gives m[0] = 0.5, m[10] =
    // -(3 + 1) / 2 = -2 and m[14] = -2 * 1 * 3 / 2 = -3.
    const double cotangent = std::cos(half_angle) / sine;
    p.m[0] = static_cast<float>(cotangent / aspect);
    p.m[5] = static_cast<float>(cotangent);
    p.m[10] = static_cast<float>(-(z_far + z_near) / depth);
    // Column 2, row 3 copies -z_eye into w for the perspective divide, which is why m[15] becomes
    // 0.
    p.m[11] = -1.0f;
    p.m[14] = static_cast<float>(-2.0 * z_near * z_far / depth);
    p.m[15] = 0.0f;
    return p;
}

void transform_point(const Mat4& matrix, const float in[4], float out[4])
{
    const float* m = matrix.m;
    // out is written row by row while in is still being read, so the two must be different arrays.
    for (int row = 0; row < 4; ++row) {
        out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
    }
}

Mat3 normal_matrix(const Mat4& modelview)
{
    // a(r, c) of the upper-left 3 x 3.
    const float* m = modelview.m;
    auto a = [m](int r, int c) { return m[4 * c + r]; };
    // Cofactors: the inverse is their transpose over the determinant, so
    // the inverse's transpose is the cofactors themselves over it.
    float cof[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Taking the next two rows and columns cyclically gives each 2 x 2 minor with its
            // cofactor sign already applied.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    }
    // This expands along row 0. A modelview scaled by 2 has cofactors 4 on the diagonal and det 8,
    // so the result is 0.5 times the identity.
    const float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    Mat3 n{};
    if (det == 0.0f) {
        return n;
    }
    const float inverse_det = 1.0f / det;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            n.m[3 * c + r] = cof[r][c] * inverse_det;
        }
    }
    return n;
}

}  // namespace fixed_gl
