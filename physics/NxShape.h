#pragma once
// Shapes of the physics layer: a static plane, or the convex hull Bullet simulates for a
// triangle mesh. Each actor has exactly one.
#include "physics/NxMat34.h"

#include <cstdint>
#include <memory>

class NxActor;
class NxTriangleMesh;
class btCollisionShape;

enum NxShapeType : std::uint32_t {
    NX_SHAPE_PLANE = 0, ///< infinite plane; static actors only
    NX_SHAPE_MESH = 1,  ///< triangle mesh, simulated as the convex hull of its points
};

/// Common fields of the shape descriptors; construct one of the derived descriptors.
struct NxShapeDesc {
    virtual ~NxShapeDesc() = default;
    NxShapeType getType() const { return type; }

    std::uint16_t materialIndex = 0; ///< index into the SDK's material table
    NxMat34 localPose;               ///< pose in the actor's frame; identity by default

protected:
    explicit NxShapeDesc(NxShapeType shapeType) : type(shapeType) {}

private:
    NxShapeType type;
};

/// The plane of points p with normal . p = d, solid on the side away from the normal.
struct NxPlaneShapeDesc : NxShapeDesc {
    NxPlaneShapeDesc() : NxShapeDesc(NX_SHAPE_PLANE) {}
    NxVec3 normal{0, 1, 0}; ///< unit normal, pointing out of the solid
    float d = 0;            ///< distance of the plane from the origin along the normal
};

/// A shape made from a triangle mesh of the same SDK.
struct NxTriangleMeshShapeDesc : NxShapeDesc {
    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    const NxTriangleMesh* meshData = nullptr; ///< not owned; must outlive the shape (the SDK keeps it)
};

/// A shape of an actor, owned by the actor.
class NxShape {
public:
    /// The shape desc describes, or null (with the reason on standard error) when desc names
    /// no mesh, a mesh without volume, or a plane without a usable normal.
    static std::unique_ptr<NxShape> Create(const NxShapeDesc& desc, NxActor& actor);
    ~NxShape();

    NxShapeType getType() const { return type; }
    /// The actor the shape belongs to.
    NxActor& getActor() const { return actor; }
    /// The material index the shape was created with.
    std::uint16_t getMaterial() const { return materialIndex; }
    /// The mesh of a mesh shape; null for a plane.
    const NxTriangleMesh* getTriangleMesh() const { return mesh; }
    /// Pose in the actor's frame.
    const NxMat34& getLocalPose() const { return localPose; }
    /// Pose in world coordinates: the actor's pose times the local pose.
    NxMat34 getGlobalPose() const;

    /// The Bullet shape simulated for this shape, in the frame given by getBodyOffset().
    btCollisionShape* getCollisionShape() const { return collisionShape; }
    /// Frame of the Bullet shape in the actor's frame (for a mesh, the local pose times its
    /// centre-of-mass frame).
    const NxMat34& getBodyOffset() const { return bodyOffset; }

private:
    NxShape(NxShapeType shapeType, NxActor& owner);

    NxShapeType type;
    NxActor& actor;
    std::uint16_t materialIndex = 0;
    const NxTriangleMesh* mesh = nullptr;
    NxMat34 localPose;
    NxMat34 bodyOffset;
    std::unique_ptr<btCollisionShape> ownShape; ///< the plane's Bullet shape; meshes share theirs
    btCollisionShape* collisionShape = nullptr;
};
