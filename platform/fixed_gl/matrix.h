// The matrix arithmetic of the fixed-function layer, in float and in the
// order of operations GL implementations use, so that positions, normals
// and light positions come out as a fixed-function GL computes them.
// Matrices are column-major, as GL stores them.
#pragma once

namespace fixed_gl {

struct Mat4 {
    float m[16];
};

struct Mat3 {
    float m[9];
};

Mat4 identity();
// a * b: b applies first.
Mat4 multiply(const Mat4& a, const Mat4& b);
void translate(Mat4& matrix, float x, float y, float z);
void scale(Mat4& matrix, float x, float y, float z);
// About the axis (x, y, z), which need not be unit length; an axis shorter
// than 1e-4 leaves the matrix unchanged.
void rotate(Mat4& matrix, float degrees, float x, float y, float z);
// gluPerspective's matrix, computed in double and rounded to float.
Mat4 perspective(double fovy_degrees, double aspect, double z_near, double z_far);
// matrix * (x, y, z, w).
void transform_point(const Mat4& matrix, const float in[4], float out[4]);
// The transpose of the inverse of the upper-left 3 x 3: what normals are
// transformed by. A singular matrix gives all zeros.
Mat3 normal_matrix(const Mat4& modelview);

}  // namespace fixed_gl
