/*
 * Builds actors on Bullet rigid bodies and answers the game's pose, force and motion queries.
 * Create validates the descriptor and creates the shape. For a dynamic actor it scales the mesh's
 * unit-density mass properties by the density and divides them by kMassUnit before adding the body
 * to the world; the destructor removes it. Poses pass through bodyOffset or its inverse, and
 * masses and impulses cross kMassUnit.
 */
#include "physics/NxActor.h"

#include "physics/BulletConvert.h"
#include "physics/NxPhysicsSDK.h"
#include "physics/NxShape.h"
#include "physics/NxTriangleMesh.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <cstdio>

namespace {

bool IsFinite(const NxMat34& pose) {
    for (int i = 0; i < 3; ++i) {
        const NxVec3 row = pose.M.getRow(i);
        if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z)) {
            return false;
        }
    }
    return std::isfinite(pose.t.x) && std::isfinite(pose.t.y) && std::isfinite(pose.t.z);
}

/// Bullet's contact solver stops holding up bodies heavier than about 1.2e7 (they sink through
/// the ground) and the game's cubes weigh 2.7e8, so Bullet sees every mass in units of 1,000.
/// Scaling all masses alike leaves the motion unchanged; impulses scale with them.
constexpr float kMassUnit = 1000;

// Returns nullptr so each failure path in Create can return it directly as an empty unique_ptr.
std::nullptr_t Fail(const char* reason) {
    std::fprintf(stderr, "createActor: %s; no actor made\n", reason);
    return nullptr;
}

} // namespace

std::unique_ptr<NxActor> NxActor::Create(const NxActorDesc& desc, btDiscreteDynamicsWorld& world,
                                         const NxPhysicsSDK& sdk) {
    if (desc.shapes.size() != 1 || desc.shapes[0] == nullptr) {
        return Fail("an actor takes exactly one shape");
    }
    if (!IsFinite(desc.globalPose)) {
        return Fail("the global pose is not finite");
    }
    // new is used because the constructor is private; any early return after this destroys the
    // actor while body is still null.
    std::unique_ptr<NxActor> actor(new NxActor(world));
    actor->shape = NxShape::Create(*desc.shapes[0], *actor);
    if (actor->shape == nullptr) {
        return nullptr;
    }
    // getShapes hands out this one-element array pointing at the owned shape.
    actor->shapes[0] = actor->shape.get();
    const NxShape& shape = *actor->shape;

    float mass = 0;
    btVector3 inertia(0, 0, 0);
    if (desc.body != nullptr) {
        if (shape.getType() == NX_SHAPE_PLANE) {
            return Fail("a plane cannot be dynamic");
        }
        // The negated comparison also rejects NaN.
        if (!(desc.density > 0) || !std::isfinite(desc.density)) {
            return Fail("a dynamic actor needs a positive, finite density");
        }
        const MassProperties& unit = shape.getTriangleMesh()->getMassProperties();
        mass = desc.density * unit.volume;
        inertia = ToBullet(unit.principalInertia) * desc.density;
        // Checked before dividing: a density of 1e30 on a volume of 1e10 overflows float to
        // infinity.
        if (!std::isfinite(mass) || !std::isfinite(inertia.x() + inertia.y() + inertia.z())) {
            return Fail("the mass or inertia overflows");
        }
        // The game's cube of 2.7e8 reaches Bullet as 2.7e5; a static actor keeps mass 0.
        mass /= kMassUnit;
        inertia /= kMassUnit;
    }
    actor->bodyOffset = ToBullet(shape.getBodyOffset());
    actor->inverseBodyOffset = actor->bodyOffset.inverse();

    const NxMaterial material = sdk.getMaterialAtIndex(shape.getMaterial());
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.getCollisionShape(), inertia);
    // getGlobalPose undoes this composition with inverseBodyOffset.
    info.m_startWorldTransform = ToBullet(desc.globalPose) * actor->bodyOffset;
    // Each body keeps its own material values; the callbacks set by NxCreatePhysicsSDK average
    // them per contact.
    info.m_restitution = material.restitution;
    info.m_friction = material.dynamicFriction;
    if (desc.body != nullptr) {
        info.m_linearDamping = desc.body->linearDamping;
        info.m_angularDamping = desc.body->angularDamping;
    }
    actor->body = std::make_unique<btRigidBody>(info);
    if (desc.body != nullptr) {
        actor->body->setLinearVelocity(ToBullet(desc.body->linearVelocity));
        actor->body->setAngularVelocity(ToBullet(desc.body->angularVelocity));
    }
    world.addRigidBody(actor->body.get());
    return actor;
}

NxActor::NxActor(btDiscreteDynamicsWorld& ownerWorld) : world(ownerWorld) {}

NxActor::~NxActor() {
    // body is null when Create failed before building it; such a body was never added.
    if (body != nullptr) {
        world.removeRigidBody(body.get());
    }
}

bool NxActor::isDynamic() const {
    // A body made with mass 0 has inverse mass 0, so static actors read as not dynamic.
    return body->getInvMass() > 0;
}

NxMat34 NxActor::getGlobalPose() const {
    return FromBullet(body->getWorldTransform() * inverseBodyOffset);
}

void NxActor::setGlobalPose(const NxMat34& pose) {
    body->setCenterOfMassTransform(ToBullet(pose) * bodyOffset);
    // Refreshes the body's broadphase bounds at once rather than at the next step.
    world.updateSingleAabb(body.get());
    if (isDynamic()) {
        body->activate(true);
    }
}

void NxActor::setGlobalPosition(const NxVec3& position) {
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}

void NxActor::setGlobalOrientation(const NxMat33& rotation) {
    NxMat34 pose = getGlobalPose();
    pose.M = rotation;
    setGlobalPose(pose);
}

void NxActor::addForceAtPos(const NxVec3& vector, const NxVec3& position, NxForceMode mode) {
    if (!isDynamic()) {
        return;
    }
    const btVector3 arm = ToBullet(position) - body->getCenterOfMassPosition();
    switch (mode) {
    case NX_IMPULSE:
        // Bullet masses are in kMassUnit units, so the impulse is scaled alike: 1000 on a mass of
        // 1000 becomes 1 on Bullet mass 1, a change of 1.
        body->applyImpulse(ToBullet(vector) * (1 / kMassUnit), arm);
        break;
    case NX_VELOCITY_CHANGE:
        // Bullet mass times vector makes the linear velocity change equal vector; any other mode
        // applies nothing but still wakes the body.
        body->applyImpulse(ToBullet(vector) * (1 / body->getInvMass()), arm);
        break;
    }
    body->activate(true);
}

NxVec3 NxActor::getLinearVelocity() const {
    return FromBullet(body->getLinearVelocity());
}

NxVec3 NxActor::getAngularVelocity() const {
    return FromBullet(body->getAngularVelocity());
}

float NxActor::getMass() const {
    // Undoes the kMassUnit division: an inverse mass of 1/270000 gives 2.7e8.
    return isDynamic() ? kMassUnit / body->getInvMass() : 0;
}

bool NxActor::isSleeping() const {
    return body->getActivationState() == ISLAND_SLEEPING;
}

void NxActor::wakeUp() {
    if (isDynamic()) {
        body->activate(true);
    }
}

NxBodyState NxActor::getBodyState() const {
    NxBodyState state;
    if (!isDynamic()) {
        return state;
    }
    // Uses the centre-of-mass frame, not the actor frame, so setBodyState restores it without
    // passing through bodyOffset.
    state.massFrame = FromBullet(body->getCenterOfMassTransform());
    state.linearVelocity = FromBullet(body->getLinearVelocity());
    state.angularVelocity = FromBullet(body->getAngularVelocity());
    state.activation = body->getActivationState();
    state.deactivationTime = body->getDeactivationTime();
    return state;
}

void NxActor::setBodyState(const NxBodyState& state) {
    if (!isDynamic()) {
        return;
    }
    body->setCenterOfMassTransform(ToBullet(state.massFrame));
    body->setLinearVelocity(ToBullet(state.linearVelocity));
    body->setAngularVelocity(ToBullet(state.angularVelocity));
    body->forceActivationState(state.activation);
    body->setDeactivationTime(state.deactivationTime);
    world.updateSingleAabb(body.get());
}
