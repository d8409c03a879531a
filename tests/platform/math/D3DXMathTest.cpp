/*
 * Checks the D3DX matrix, quaternion and vector functions against values worked out by hand. The
 * cases cover view and projection matrices, the order of multiplication, inverses with and without
 * a determinant, rotations from quaternions and axes, quaternion products, slerp, and transforming
 * and normalising vectors. Small helpers compare matrices, vectors and quaternions element by
 * element within a tolerance and name the failing element. transform applies a matrix to a point,
 * including the divide by w. Most cases are tables walked by one loop, and each entry carries a
 * name that is shown on failure.
 */
#include "platform/math/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Expected values are worked out by hand from D3DX's definitions: row vectors (v' = v * M),
// left-handed view and projection, D3DXQuaternionMultiply(q1, q2) = q1 followed by q2.
namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float r2 = 0.70710678f; // sqrt(1/2)
constexpr float tolerance = 1e-5f;

// The tolerance grows with large expected elements, so an element of 64 may be off by 64 × 1e-5; a
// failure names the element as _11 to _44, counting from 1.
void expectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected, const char* what) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_NEAR(actual(row, col), expected(row, col),
                        tolerance * std::max(1.0f, std::fabs(expected(row, col))))
                << what << ": element _" << row + 1 << col + 1;
        }
    }
}

void expectVector(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

void expectQuaternion(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

// D3DXVec3TransformCoord treats v as (x, y, z, 1) and divides the result by its w.
D3DXVECTOR3 transform(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

struct LookAtCase {
    const char* name;
    D3DXVECTOR3 eye, at, up;
    D3DXMATRIX expected;
};

TEST(D3DXMathTest, LookAtLH) {
    // Each view must map its eye to the origin. For an eye at (0, 0, -5) looking at the origin,
    // the axes stay put and the translation row is (0, 0, 5). For an eye on +x, forward is (-1, 0,
    // 0) and right is up × forward = (0, 0, 1), which fill the third and first columns.
    const LookAtCase cases[] = {
        {"eye behind the origin",
         {0, 0, -5},
         {0, 0, 0},
         {0, 1, 0},
         D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1)},
        {"eye above, looking down at 45 degrees",
         {0, 10, 0},
         {0, 0, 10},
         {0, 1, 0},
         D3DXMATRIX(1, 0, 0, 0, 0, r2, -r2, 0, 0, r2, r2, 0, 0, -10 * r2, 10 * r2, 1)},
        {"eye on +x looking at the origin",
         {5, 0, 0},
         {0, 0, 0},
         {0, 1, 0},
         D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 5, 1)},
    };
    for (const LookAtCase& c : cases) {
        D3DXMATRIX view;
        EXPECT_EQ(D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &c.up), &view);
        expectMatrix(view, c.expected, c.name);
        expectVector(transform(c.eye, view), {0, 0, 0}, c.name);
    }
}

struct PerspectiveCase {
    float fov, aspect, zNear, zFar;
    float xScale, yScale, zScale, zOffset;
};

TEST(D3DXMathTest, PerspectiveFovLH) {
    // yScale is cot(fov / 2) and xScale is yScale / aspect; zScale is zFar / (zFar - zNear) and
    // zOffset is -zNear × zScale. For the first case: cot(45°) = 1, 1 / 2 = 0.5, and 101 / 100 =
    // 1.01.
    const PerspectiveCase cases[] = {
        {pi / 2, 2.0f, 1.0f, 101.0f, 0.5f, 1.0f, 1.01f, -1.01f},
        {pi / 4, 700.0f / 575.0f, 1.0f, 1000.0f, 1.98310601f, 2.41421356f, 1.001001f, -1.001001f},
    };
    for (const PerspectiveCase& c : cases) {
        D3DXMATRIX projection;
        D3DXMatrixPerspectiveFovLH(&projection, c.fov, c.aspect, c.zNear, c.zFar);
        expectMatrix(projection,
                     D3DXMATRIX(c.xScale, 0, 0, 0, 0, c.yScale, 0, 0, 0, 0, c.zScale, 1, 0, 0, c.zOffset, 0),
                     "perspective");
        // The 1 in element _34 copies z into w, so after the divide the near plane lands at depth
        // 0 and the far plane at 1.
        EXPECT_NEAR(transform({0, 0, c.zNear}, projection).z, 0.0f, tolerance)
            << "near plane maps to depth 0";
        EXPECT_NEAR(transform({0, 0, c.zFar}, projection).z, 1.0f, tolerance) << "far plane maps to depth 1";
    }
}

TEST(D3DXMathTest, MultiplyAppliesTheFirstMatrixFirst) {
    D3DXMATRIX scale;
    D3DXMATRIX move;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    D3DXMatrixTranslation(&move, 1, 0, 0);
    D3DXMATRIX scaleThenMove;
    D3DXMATRIX moveThenScale;
    // With row vectors, Multiply(a, b) applies a first: (1, 0, 0) scaled to 2 and then moved gives
    // 3, but moved to 2 and then scaled gives 4.
    D3DXMatrixMultiply(&scaleThenMove, &scale, &move);
    D3DXMatrixMultiply(&moveThenScale, &move, &scale);
    expectMatrix(scaleThenMove, D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1),
                 "scale then move");
    expectMatrix(moveThenScale, D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 1),
                 "move then scale");
    expectVector(transform({1, 0, 0}, scaleThenMove), {3, 0, 0}, "scale then move");
    expectVector(transform({1, 0, 0}, moveThenScale), {4, 0, 0}, "move then scale");
    expectMatrix(scale * move, scaleThenMove, "operator* has the same order");

    D3DXMATRIX aliased = scale;
    // The output may alias the first input and must still give the same product.
    D3DXMatrixMultiply(&aliased, &aliased, &move);
    expectMatrix(aliased, scaleThenMove, "output aliasing the first input");
}

TEST(D3DXMathTest, InverseOfRotationAndTranslation) {
    D3DXMATRIX rotation;
    D3DXMATRIX move;
    D3DXMatrixRotationZ(&rotation, pi / 2);
    D3DXMatrixTranslation(&move, 1, 2, 3);
    const D3DXMATRIX m = rotation * move;
    expectMatrix(m, D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1), "rotate z 90 then move");

    D3DXMATRIX inverse;
    float determinant = 0;
    // The inverse undoes the move first, giving (-1, -2, -3), then turns -90° about z, which maps
    // (x, y) to (y, -x); the translation row becomes (-2, 1, -3). A rotation followed by a
    // translation has determinant 1.
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &m), &inverse);
    EXPECT_NEAR(determinant, 1.0f, tolerance);
    expectMatrix(inverse, D3DXMATRIX(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1), "inverse");
    expectMatrix(m * inverse, D3DXMATRIX(), "m * inverse");
}

TEST(D3DXMathTest, InverseOfScalingAndWithoutDeterminant) {
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 4, 8);
    D3DXMATRIX inverse;
    float determinant = 0;
    ASSERT_NE(D3DXMatrixInverse(&inverse, &determinant, &scale), nullptr);
    // The determinant is 2 × 4 × 8 = 64, so the tolerance is scaled by 64; the determinant pointer
    // may also be null.
    EXPECT_NEAR(determinant, 64.0f, tolerance * 64);
    expectMatrix(inverse, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1), "inverse");
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &scale), nullptr);
}

TEST(D3DXMathTest, InverseOfASingularMatrixIsNullAndLeavesTheOutputAlone) {
    // The first matrix has a zero row, the second's second row is twice its first, and the third
    // is all zeros; each inverse must return null and leave the 9s in out untouched.
    const D3DXMATRIX singular[] = {
        D3DXMATRIX(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
        D3DXMATRIX(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1),
        D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    };
    for (const D3DXMATRIX& m : singular) {
        D3DXMATRIX out(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
        const D3DXMATRIX poisoned = out;
        EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &m), nullptr);
        EXPECT_TRUE(out == poisoned);
    }
}

struct QuaternionMatrixCase {
    const char* name;
    D3DXQUATERNION q;
    D3DXMATRIX expected;
};

TEST(D3DXMathTest, RotationQuaternion) {
    // A turn of θ about a unit axis is (axis × sin(θ/2), cos(θ/2)), so 90° about y is (0, r2, 0,
    // r2) and 180° about z is (0, 0, 1, 0).
    const QuaternionMatrixCase cases[] = {
        {"identity", {0, 0, 0, 1}, D3DXMATRIX()},
        {"y 90 degrees", {0, r2, 0, r2}, D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
        {"x 90 degrees", {r2, 0, 0, r2}, D3DXMATRIX(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)},
        {"z 180 degrees", {0, 0, 1, 0}, D3DXMATRIX(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
    };
    for (const QuaternionMatrixCase& c : cases) {
        D3DXMATRIX m;
        D3DXMatrixRotationQuaternion(&m, &c.q);
        expectMatrix(m, c.expected, c.name);
    }
    D3DXMATRIX fromQuaternion;
    D3DXMATRIX aboutY;
    const D3DXQUATERNION y90(0, r2, 0, r2);
    D3DXMatrixRotationQuaternion(&fromQuaternion, &y90);
    D3DXMatrixRotationY(&aboutY, pi / 2);
    expectMatrix(fromQuaternion, aboutY, "the same turn as RotationY");
}

struct AxisCase {
    const char* name;
    D3DXVECTOR3 axis;
    float angle;
    D3DXMATRIX expected;
};

TEST(D3DXMathTest, RotationAxis) {
    // The axis of length 2 must be normalised before use; a half turn about (1, 1, 0) swaps x and
    // y and negates z.
    const AxisCase cases[] = {
        {"z axis of length 2, 90 degrees",
         {0, 0, 2},
         pi / 2,
         D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"diagonal axis, 180 degrees",
         {1, 1, 0},
         pi,
         D3DXMATRIX(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1)},
        {"y axis, 90 degrees",
         {0, 1, 0},
         pi / 2,
         D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
    };
    for (const AxisCase& c : cases) {
        D3DXMATRIX m;
        D3DXMatrixRotationAxis(&m, &c.axis, c.angle);
        expectMatrix(m, c.expected, c.name);
    }
}

TEST(D3DXMathTest, QuaternionMultiplyIsTheFirstRotationFollowedByTheSecond) {
    const D3DXQUATERNION x90(r2, 0, 0, r2);
    const D3DXQUATERNION y90(0, r2, 0, r2);
    D3DXQUATERNION xThenY;
    D3DXQuaternionMultiply(&xThenY, &x90, &y90);
    expectQuaternion(xThenY, {0.5f, 0.5f, -0.5f, 0.5f}, "x then y");
    D3DXQUATERNION yThenX;
    D3DXQuaternionMultiply(&yThenX, &y90, &x90);
    expectQuaternion(yThenX, {0.5f, 0.5f, 0.5f, 0.5f}, "y then x");

    D3DXMATRIX combined;
    D3DXMatrixRotationQuaternion(&combined, &xThenY);
    expectVector(transform({0, 1, 0}, combined), {1, 0, 0}, "up turns forward about x, then right about y");
    D3DXMATRIX aboutX;
    D3DXMATRIX aboutY;
    D3DXMatrixRotationX(&aboutX, pi / 2);
    D3DXMatrixRotationY(&aboutY, pi / 2);
    expectMatrix(combined, aboutX * aboutY, "the matrices multiply in the same order");
}

struct SlerpCase {
    const char* name;
    D3DXQUATERNION to;
    float t;
    D3DXQUATERNION expected;
};

TEST(D3DXMathTest, SlerpTakesTheShorterArc) {
    const D3DXQUATERNION identity(0, 0, 0, 1);
    const D3DXQUATERNION z90(0, 0, r2, r2);
    const D3DXQUATERNION z90Negated(0, 0, -r2, -r2);
    const D3DXQUATERNION z45(0, 0, 0.38268343f, 0.92387953f);
    // z90Negated is the same rotation as z90 with every sign flipped, and slerp must take the
    // short way: its midpoint is still z45 and its end comes back as z90. The quarter case turns
    // 22.5°, a half angle of 11.25° whose sine and cosine are 0.19509 and 0.98079. Nearly equal
    // ends must still give the plain halfway value of 5e-5.
    const SlerpCase cases[] = {
        {"start", z90, 0.0f, identity},
        {"end", z90, 1.0f, z90},
        {"midpoint", z90, 0.5f, z45},
        {"quarter", z90, 0.25f, {0, 0, 0.19509032f, 0.98078528f}},
        {"opposite hemisphere, midpoint", z90Negated, 0.5f, z45},
        {"opposite hemisphere, end", z90Negated, 1.0f, z90},
        {"nearly equal ends", {0, 0, 1e-4f, 1}, 0.5f, {0, 0, 5e-5f, 1}},
    };
    for (const SlerpCase& c : cases) {
        D3DXQUATERNION out;
        D3DXQuaternionSlerp(&out, &identity, &c.to, c.t);
        expectQuaternion(out, c.expected, c.name);
    }
}

TEST(D3DXMathTest, TransformCoordDividesByW) {
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, pi / 2, 1.0f, 1.0f, 101.0f);
    // (1, 2, 51, 1) * projection = (1, 2, 50.5, 51).
    expectVector(transform({1, 2, 51}, projection), {1.0f / 51, 2.0f / 51, 50.5f / 51}, "perspective");
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 1, 2, 3);
    // A translation sits in the fourth row, which a point with w of 1 picks up and TransformNormal
    // ignores.
    expectVector(transform({1, 1, 1}, move), {2, 3, 4}, "affine (w stays 1)");
    D3DXVECTOR3 normal;
    const D3DXVECTOR3 direction(1, 1, 1);
    D3DXVec3TransformNormal(&normal, &direction, &move);
    expectVector(normal, direction, "directions ignore translation");
}

TEST(D3DXMathTest, Normalize) {
    // out starts at 7s, so a zero result shows that it was written; a zero vector must give zeros
    // rather than NaN from dividing by a length of 0.
    D3DXVECTOR3 out(7, 7, 7);
    const D3DXVECTOR3 zero(0, 0, 0);
    D3DXVec3Normalize(&out, &zero);
    expectVector(out, {0, 0, 0}, "a zero vector stays zero");
    EXPECT_FALSE(std::isnan(out.x));
    const D3DXVECTOR3 v(3, 4, 0);
    D3DXVec3Normalize(&out, &v);
    expectVector(out, {0.6f, 0.8f, 0}, "3-4-5");
    EXPECT_NEAR(D3DXVec3Length(&v), 5.0f, tolerance);
}

} // namespace
