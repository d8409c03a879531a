#pragma once
// Triangle mesh of the physics layer: the points and triangles a shape is made from, kept
// exactly as given (count and order), with what a dynamic body needs derived from them.
#include "physics/MassProperties.h"

#include <cstdint>
#include <memory>
#include <vector>

class btConvexHullShape;

/// Describes a triangle mesh to NxPhysicsSDK::createTriangleMesh. Nothing is copied until then.
struct NxTriangleMeshDesc {
    std::uint32_t numVertices = 0;         ///< number of points
    std::uint32_t numTriangles = 0;        ///< number of triangles
    std::uint32_t pointStrideBytes = 0;    ///< bytes from one point to the next, at least 12
    std::uint32_t triangleStrideBytes = 0; ///< bytes from one triangle to the next, at least 12
    const void* points = nullptr;          ///< numVertices points of three floats x, y, z
    const void* triangles = nullptr;       ///< numTriangles triples of 32-bit indices below numVertices
    std::uint32_t flags = 0;               ///< kept with the mesh; no flag changes how it is read
};

/// A mesh owned by the SDK that created it; shapes refer to it while the SDK lives.
class NxTriangleMesh {
public:
    /// The mesh from desc, or null (with the reason on standard error) when desc is invalid.
    static std::unique_ptr<NxTriangleMesh> Create(const NxTriangleMeshDesc& desc);
    ~NxTriangleMesh();

    /// Fills desc with the counts, strides 12, flags and pointers to the mesh's own arrays, which
    /// stay valid while the mesh lives.
    void saveToDesc(NxTriangleMeshDesc& desc) const;

    /// Volume, centroid and inertia of the solid the mesh bounds, density 1.
    const MassProperties& getMassProperties() const { return massProperties; }
    /// Convex hull of the points in the principal frame of getMassProperties(); null when the
    /// points span no volume.
    btConvexHullShape* getCollisionHull() const { return collisionHull.get(); }

private:
    NxTriangleMesh() = default;

    std::vector<NxVec3> points;
    std::vector<std::uint32_t> triangles; ///< 3 indices per triangle
    std::uint32_t flags = 0;
    MassProperties massProperties;
    std::unique_ptr<btConvexHullShape> collisionHull;
};
