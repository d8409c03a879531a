#pragma once
// Actors of the physics layer: one shape each, static (no body) or dynamic (a Bullet rigid body
// whose mass and inertia follow from the density and the shape's mesh).
#include "physics/NxMat34.h"

#include <LinearMath/btTransform.h>

#include <cstdint>
#include <memory>
#include <vector>

class NxPhysicsSDK;
class NxShape;
struct NxShapeDesc;
class btDiscreteDynamicsWorld;
class btRigidBody;

/// What makes an actor dynamic. Velocities are those of the centre of mass.
struct NxBodyDesc {
    NxVec3 linearVelocity{};      ///< scene units per second
    NxVec3 angularVelocity{};     ///< radians per second, world axes
    float linearDamping = 0;      ///< fraction of linear velocity lost per second
    float angularDamping = 0.05f; ///< fraction of angular velocity lost per second
};

/// Describes an actor to NxScene::createActor.
struct NxActorDesc {
    std::vector<const NxShapeDesc*> shapes; ///< exactly one shape; not owned
    const NxBodyDesc* body = nullptr;       ///< null: a static actor
    float density = 0;                      ///< mass per cubic scene unit of a dynamic actor, > 0
    NxMat34 globalPose;                     ///< world pose of the actor's frame
};

/// Everything that moves of a dynamic actor, exactly as the simulation holds it: restoring it into
/// an actor of the same shape and density, in a scene restored alike, gives the same steps.
struct NxBodyState {
    NxMat34 massFrame;           ///< world pose of the centre-of-mass frame
    NxVec3 linearVelocity{};     ///< of the centre of mass, scene units per second
    NxVec3 angularVelocity{};    ///< radians per second, world axes
    std::int32_t activation = 1; ///< the simulation's sleep state (awake, sleeping, ...)
    float deactivationTime = 0;  ///< seconds the body has stayed below the sleep thresholds
    bool operator==(const NxBodyState&) const = default;
};

/// How NxActor::addForceAtPos applies its vector (the game's numbering).
enum NxForceMode : std::uint32_t {
    NX_IMPULSE = 1,         ///< an impulse in mass units x scene units / s, at once
    NX_VELOCITY_CHANGE = 2, ///< an impulse of mass x vector at once: the velocity changes by the vector
};

/// An actor owned by the scene that created it.
class NxActor {
public:
    /// The actor desc describes, added to world; null (with the reason on standard error) when
    /// desc is invalid: not one shape, a dynamic plane, a density that is not positive, a mesh
    /// without volume. Materials come from sdk's table at creation.
    static std::unique_ptr<NxActor> Create(const NxActorDesc& desc, btDiscreteDynamicsWorld& world,
                                           const NxPhysicsSDK& sdk);
    ~NxActor();

    /// The actor's shape array; element 0 is its only shape.
    NxShape* const* getShapes() const { return shapes; }
    /// Number of shapes: 1.
    std::uint32_t getNbShapes() const { return 1; }
    /// True for actors created with a body.
    bool isDynamic() const;

    /// World pose of the actor's frame (for a mesh actor, the mesh's origin and axes).
    NxMat34 getGlobalPose() const;
    /// Places the actor's frame at position at once; orientation and velocities stay; wakes it.
    void setGlobalPosition(const NxVec3& position);
    /// Turns the actor about its frame's origin to rotation at once; position and velocities
    /// stay; wakes it. rotation must be a proper rotation matrix.
    void setGlobalOrientation(const NxMat33& rotation);
    /// Applies vector at world point position as mode says, and wakes the actor; no effect on a
    /// static actor.
    void addForceAtPos(const NxVec3& vector, const NxVec3& position, NxForceMode mode);

    /// Velocity of the centre of mass, scene units per second; zero for a static actor.
    NxVec3 getLinearVelocity() const;
    /// Angular velocity, radians per second about world axes; zero for a static actor.
    NxVec3 getAngularVelocity() const;
    /// Mass in density units x cubic scene units; 0 for a static actor.
    float getMass() const;
    /// True while the simulation has put the actor to sleep (it is at rest and not simulated).
    bool isSleeping() const;
    /// Wakes the actor so that the next steps simulate it.
    void wakeUp();

    /// The motion state of a dynamic actor, bit for bit; default for a static one.
    NxBodyState getBodyState() const;
    /// Puts a dynamic actor into state at once, without waking it or touching anything else;
    /// no effect on a static actor.
    void setBodyState(const NxBodyState& state);

private:
    explicit NxActor(btDiscreteDynamicsWorld& ownerWorld);
    void setGlobalPose(const NxMat34& pose);

    btDiscreteDynamicsWorld& world;
    std::unique_ptr<NxShape> shape;
    NxShape* shapes[1] = {nullptr};
    btTransform bodyOffset;        ///< the rigid body's frame in the actor's frame
    btTransform inverseBodyOffset; ///< the actor's frame in the rigid body's frame
    std::unique_ptr<btRigidBody> body;
};
