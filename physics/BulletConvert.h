#pragma once
// Conversions between the physics layer's value types and Bullet's. Both store 3x3 matrices by
// rows and use them with column vectors, so the elements copy over unchanged.
#include "physics/NxMat34.h"

#include <LinearMath/btTransform.h>

inline btVector3 ToBullet(const NxVec3& v) {
    return {v.x, v.y, v.z};
}

inline NxVec3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

inline btMatrix3x3 ToBullet(const NxMat33& r) {
    return {r.m[0][0], r.m[0][1], r.m[0][2], r.m[1][0], r.m[1][1],
            r.m[1][2], r.m[2][0], r.m[2][1], r.m[2][2]};
}

inline NxMat33 FromBullet(const btMatrix3x3& r) {
    NxMat33 result;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            result.m[i][j] = r[i][j];
        }
    }
    return result;
}

inline btTransform ToBullet(const NxMat34& pose) {
    return btTransform(ToBullet(pose.M), ToBullet(pose.t));
}

inline NxMat34 FromBullet(const btTransform& pose) {
    return {FromBullet(pose.getBasis()), FromBullet(pose.getOrigin())};
}
