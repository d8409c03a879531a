#pragma once
// 3x3 matrix of the physics layer, stored by rows, used with column vectors: a rotation R maps a
// body-space vector v to R * v in world space, so column i of R is the image of axis i.
#include "physics/NxVec3.h"

struct NxMat33 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; ///< m[row][column]; identity by default

    /// Sets the identity.
    void id();
    /// Sets the rotation by angle radians about the x axis (right-handed: y turns towards z).
    void rotX(float angle);
    /// Sets the rotation by angle radians about the y axis (right-handed: z turns towards x).
    void rotY(float angle);
    /// Sets the rotation by angle radians about the z axis (right-handed: x turns towards y).
    void rotZ(float angle);

    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }
    /// Row i (0..2).
    NxVec3 getRow(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    /// Column i (0..2): for a rotation, the image of axis i.
    NxVec3 getColumn(int i) const { return {m[0][i], m[1][i], m[2][i]}; }

    /// The product this * v.
    NxVec3 operator*(const NxVec3& v) const;
    /// The product this * rhs (rhs applied first).
    NxMat33 operator*(const NxMat33& rhs) const;
    bool operator==(const NxMat33&) const = default;
};
