/*
 * Builds axis rotations and multiplies matrices in the row-stored, column-vector convention.
 */
#include "physics/NxMat33.h"

#include <cmath>

namespace {

/// The rotation that turns axis a towards axis b by angle radians, the third axis fixed.
NxMat33 PlaneRotation(int a, int b, float angle) {
    // Starts from the identity and fills one 2x2 block; rotZ at a quarter turn gives m[0][1] = -1
    // and m[1][0] = 1, so column 0, the image of x, is the y axis.
    NxMat33 r;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    r.m[a][a] = c;
    r.m[a][b] = -s;
    r.m[b][a] = s;
    r.m[b][b] = c;
    return r;
}

} // namespace

void NxMat33::id() {
    *this = NxMat33();
}

void NxMat33::rotX(float angle) {
    *this = PlaneRotation(1, 2, angle);
}

void NxMat33::rotY(float angle) {
    *this = PlaneRotation(2, 0, angle);
}

void NxMat33::rotZ(float angle) {
    *this = PlaneRotation(0, 1, angle);
}

NxVec3 NxMat33::operator*(const NxVec3& v) const {
    return {getRow(0).dot(v), getRow(1).dot(v), getRow(2).dot(v)};
}

NxMat33 NxMat33::operator*(const NxMat33& rhs) const {
    NxMat33 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = getRow(i).dot(rhs.getColumn(j));
        }
    }
    return r;
}
