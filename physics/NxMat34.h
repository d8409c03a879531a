#pragma once
// Rigid pose of the physics layer: rotation M and translation t, mapping v to M * v + t.
#include "physics/NxMat33.h"

struct NxMat34 {
    NxMat33 M;  ///< rotation; identity by default
    NxVec3 t{}; ///< translation in scene units; zero by default

    NxMat34() = default;
    NxMat34(const NxMat33& rotation, const NxVec3& translation) : M(rotation), t(translation) {}

    /// The pose this * rhs: rhs applied first, then this.
    NxMat34 operator*(const NxMat34& rhs) const { return {M * rhs.M, M * rhs.t + t}; }
    bool operator==(const NxMat34&) const = default;
};
