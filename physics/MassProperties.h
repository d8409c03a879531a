#pragma once
// Mass properties of the solid a triangle mesh bounds, per unit density.
#include "physics/NxMat33.h"
#include "physics/NxVec3.h"

#include <cstdint>

/// Volume, centre of mass and principal inertia of a solid of density 1.
struct MassProperties {
    float volume = 0;          ///< cubic scene units; 0 when the points span no volume
    NxVec3 centroid{};         ///< centre of mass in mesh space
    NxMat33 principalAxes;     ///< proper rotation whose columns are the principal axes in mesh space
    NxVec3 principalInertia{}; ///< moments about the principal axes through the centroid, density 1

    /// The solid bounded by the mesh when it is closed (every edge met once in each direction,
    /// vertices at equal positions counted as one; either winding); otherwise the convex hull of
    /// its points. points holds pointCount positions; triangles holds 3 * triangleCount indices,
    /// each below pointCount (the caller checks).
    static MassProperties FromMesh(const NxVec3* points, std::uint32_t pointCount,
                                   const std::uint32_t* triangles, std::uint32_t triangleCount);
};
