/*
 * Builds an actor's single shape from a descriptor. A plane gets its own Bullet plane shape with a
 * unit normal; a mesh shape borrows the convex hull its triangle mesh already built and places it
 * through the mesh's centre-of-mass frame. The shape holds its actor by reference, so
 * getGlobalPose reflects the actor's pose at the moment of the call.
 */
#include "physics/NxShape.h"

#include "physics/BulletConvert.h"
#include "physics/NxActor.h"
#include "physics/NxTriangleMesh.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>

#include <cmath>
#include <cstdio>

NxShape::NxShape(NxShapeType shapeType, NxActor& owner) : type(shapeType), actor(owner) {}

NxShape::~NxShape() = default;

std::unique_ptr<NxShape> NxShape::Create(const NxShapeDesc& desc, NxActor& actor) {
    std::unique_ptr<NxShape> shape(new NxShape(desc.getType(), actor));
    shape->materialIndex = desc.materialIndex;
    shape->localPose = desc.localPose;
    if (desc.getType() == NX_SHAPE_PLANE) {
        const auto& plane = static_cast<const NxPlaneShapeDesc&>(desc);
        // The normal is scaled to unit length before Bullet sees it, and d is passed on unchanged.
        const float length = std::sqrt(plane.normal.dot(plane.normal));
        if (!(length > 0) || !std::isfinite(length) || !std::isfinite(plane.d)) {
            std::fprintf(stderr, "createActor: the plane's normal is zero or not finite; no actor made\n");
            return nullptr;
        }
        shape->ownShape =
            std::make_unique<btStaticPlaneShape>(ToBullet(plane.normal * (1 / length)), plane.d);
        shape->collisionShape = shape->ownShape.get();
        // A plane has no centre-of-mass frame, so its Bullet shape sits at the local pose itself.
        shape->bodyOffset = desc.localPose;
        return shape;
    }
    const auto& meshDesc = static_cast<const NxTriangleMeshShapeDesc&>(desc);
    shape->mesh = meshDesc.meshData;
    if (shape->mesh == nullptr) {
        std::fprintf(stderr, "createActor: the mesh shape names no triangle mesh; no actor made\n");
        return nullptr;
    }
    if (shape->mesh->getCollisionHull() == nullptr) {
        std::fprintf(stderr, "createActor: the triangle mesh is flat (it bounds no volume); no actor made\n");
        return nullptr;
    }
    const MassProperties& mass = shape->mesh->getMassProperties();
    shape->collisionShape = shape->mesh->getCollisionHull();
    // The hull lives in the mesh's principal frame, so the offset composes the local pose with
    // that frame; with an identity local pose and centroid (0, 1, 0), the hull sits one unit above
    // the actor's origin.
    shape->bodyOffset = desc.localPose * NxMat34(mass.principalAxes, mass.centroid);
    return shape;
}

NxMat34 NxShape::getGlobalPose() const {
    return actor.getGlobalPose() * localPose;
}
