/*
 * Copies a caller's strided point and index arrays into a mesh's own packed arrays, checking
 * counts, strides, finiteness and index ranges. The first failure rejects the whole mesh. Mass
 * properties are then derived from the copy, and when the solid has positive volume, a convex hull
 * of the points moved into the principal frame is built for shapes to use as their Bullet
 * collision shape. saveToDesc hands the packed copy back with strides of 12.
 */
#include "physics/NxTriangleMesh.h"

#include "physics/BulletConvert.h"
#include "physics/CollisionHull.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <cmath>
#include <cstdio>
#include <cstring>

static_assert(sizeof(NxVec3) == 12, "points are handed over as three packed floats");

namespace {

/// Why desc cannot make a mesh, or null when it can.
const char* Invalid(const NxTriangleMeshDesc& desc) {
    if (desc.numVertices == 0 || desc.numTriangles == 0) {
        return "the mesh has no points or no triangles";
    }
    if (desc.points == nullptr || desc.triangles == nullptr) {
        return "the points or the triangles are missing";
    }
    if (desc.pointStrideBytes < 12 || desc.triangleStrideBytes < 12) {
        return "a stride is below 12 bytes";
    }
    return nullptr;
}

} // namespace

NxTriangleMesh::~NxTriangleMesh() = default;

std::unique_ptr<NxTriangleMesh> NxTriangleMesh::Create(const NxTriangleMeshDesc& desc) {
    if (const char* reason = Invalid(desc)) {
        std::fprintf(stderr, "createTriangleMesh: %s; no mesh made\n", reason);
        return nullptr;
    }
    std::unique_ptr<NxTriangleMesh> mesh(new NxTriangleMesh);
    mesh->flags = desc.flags;
    mesh->points.resize(desc.numVertices);
    const auto* pointBytes = static_cast<const unsigned char*>(desc.points);
    for (std::uint32_t i = 0; i < desc.numVertices; ++i) {
        NxVec3& point = mesh->points[i];
        // The point is read bytewise at i times the stride, so the stride need not be a multiple
        // of four; with stride 32, point 2 starts at byte 64.
        std::memcpy(&point, pointBytes + std::size_t{i} * desc.pointStrideBytes, sizeof(NxVec3));
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
            std::fprintf(stderr, "createTriangleMesh: point %u is not a finite position; no mesh made\n", i);
            return nullptr;
        }
    }
    // The size_t operand makes 3 * numTriangles a size_t product, so it does not wrap in 32 bits.
    mesh->triangles.resize(3 * std::size_t{desc.numTriangles});
    const auto* triangleBytes = static_cast<const unsigned char*>(desc.triangles);
    for (std::uint32_t t = 0; t < desc.numTriangles; ++t) {
        std::uint32_t* triangle = &mesh->triangles[3 * std::size_t{t}];
        std::memcpy(triangle, triangleBytes + std::size_t{t} * desc.triangleStrideBytes, 12);
        for (int k = 0; k < 3; ++k) {
            // Every index is checked against numVertices before FromMesh runs, so its lookups into
            // points stay in range.
            if (triangle[k] >= desc.numVertices) {
                std::fprintf(stderr,
                             "createTriangleMesh: triangle %u names point %u of only %u; no mesh made\n", t,
                             triangle[k], desc.numVertices);
                return nullptr;
            }
        }
    }

    const NxVec3* positions = mesh->points.data();
    mesh->massProperties =
        MassProperties::FromMesh(positions, desc.numVertices, mesh->triangles.data(), desc.numTriangles);
    // Without positive volume, collisionHull stays null, which NxShape::Create reports as a flat
    // mesh.
    if (mesh->massProperties.volume > 0) {
        // The body's own frame sits at the centroid along the principal axes.
        const btTransform toBody =
            btTransform(ToBullet(mesh->massProperties.principalAxes), ToBullet(mesh->massProperties.centroid))
                .inverse();
        std::vector<btVector3> local(desc.numVertices);
        for (std::uint32_t i = 0; i < desc.numVertices; ++i) {
            // Each point is expressed relative to the centroid and principal axes; with identity
            // axes and centroid (1, 0, 0), the point (2, 0, 0) becomes (1, 0, 0).
            local[i] = toBody(ToBullet(positions[i]));
        }
        mesh->collisionHull = MakeCollisionHull(local);
    }
    return mesh;
}

void NxTriangleMesh::saveToDesc(NxTriangleMeshDesc& desc) const {
    desc.numVertices = std::uint32_t(points.size());
    desc.numTriangles = std::uint32_t(triangles.size() / 3);
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = points.data();
    desc.triangles = triangles.data();
    desc.flags = flags;
}
