#include "ai/ShotScreen.h"

#include "physics/BulletConvert.h"
#include "physics/NxPhysicsSDK.h"
#include "physics/NxTriangleMesh.h"
#include "physics/WorldParts.h"

// Bullet's headers predate `override`.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsuggest-override"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// Material of the board's mesh shapes.
constexpr std::uint16_t kMeshMaterial = 1;
/// The physics layer weighs bodies in units of this (so that the cubes stay on the ground); the
/// screen does the same, so contacts see the same numbers.
constexpr float kMassUnit = 1000.0f;
/// Angular damping of the match's bodies, fraction per second.
constexpr float kAngularDamping = 0.05f;
/// Simulated time of one tick, in one step.
constexpr float kTickTime = 2 * kPhysicsStep;
/// Solver rounds per step.
constexpr int kSolverIterations = 6;
/// Contact and collision-algorithm pools: a handful of bodies touch at a time.
constexpr int kPoolSize = 128;
/// A stone slower than this (scene units, or radians, per second) for kSlowTicks ticks has
/// settled for the screen: it only rocks where it stands.
constexpr float kSlowSpeed = 1.5f;
constexpr std::uint32_t kSlowTicks = 4;
/// A stone this far below its start height beside the tiles is falling off the board.
constexpr float kSinkDepth = 1.0f;

/// One Bullet world of the screen, made for one look and dropped after it.
class ScreenWorld {
public:
    ScreenWorld() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
        configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
        // A landing face touches at several points at once, as in the match: with one point at a
        // time a landing stone tips over where the match's stays upright.
        configuration->setConvexConvexMultipointIterations();
        configuration->setPlaneConvexMultipointIterations();
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get());
        world->setGravity(ToBullet(kGravity));
        world->getSolverInfo().m_numIterations = kSolverIterations;
    }
    ~ScreenWorld() {
        for (const std::unique_ptr<btRigidBody>& body : bodies)
            world->removeRigidBody(body.get());
    }
    ScreenWorld(const ScreenWorld&) = delete;
    ScreenWorld& operator=(const ScreenWorld&) = delete;

    /// A body of shape whose centre-of-mass frame is at massFrame; mass 0 makes it fixed.
    btRigidBody& Add(btCollisionShape* shape, const NxMat34& massFrame, float mass, const btVector3& inertia,
                     const NxMaterial& material) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = ToBullet(massFrame);
        info.m_restitution = material.restitution;
        info.m_friction = material.dynamicFriction;
        info.m_angularDamping = mass > 0 ? kAngularDamping : 0.0f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world->addRigidBody(bodies.back().get());
        return *bodies.back();
    }

    void Step() { world->stepSimulation(kTickTime, 0, kTickTime); }

private:
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btStaticPlaneShape ground{btVector3(0, 1, 0), 0};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

public:
    btCollisionShape* Ground() { return &ground; }
};

/// The mesh frame in the centre-of-mass frame of a body of shape.
btTransform MeshInMassFrame(const NxTriangleMesh& shape) {
    const MassProperties& mass = shape.getMassProperties();
    return btTransform(ToBullet(mass.principalAxes), ToBullet(mass.centroid)).inverse();
}

NxVec3 Translation(const D3DXMATRIX& pose) {
    return {pose._41, pose._42, pose._43};
}

float Speed(const btVector3& v) {
    return v.length();
}

} // namespace

ShotOutcome ScreenPlan(const BodyShapes& shapes, const MatchSnapshot& snapshot, const ShotPlan& plan) {
    ShotOutcome outcome;
    const NxMaterial material = shapes.Sdk().getMaterialAtIndex(kMeshMaterial);
    ScreenWorld world;
    world.Add(world.Ground(), NxMat34(), 0, btVector3(0, 0, 0), shapes.Sdk().getMaterialAtIndex(0));

    // The standing stones first, as a match makes its bodies; still and asleep, as a match settles
    // its board before a shot.
    std::array<btRigidBody*, 2 * kStonesPerSide> stones{};
    for (int body = 0; body < 2 * kStonesPerSide; ++body) {
        const auto index = static_cast<std::size_t>(body);
        const NxTriangleMesh* shape = shapes.Shape(body);
        if (IsDownAt(snapshot.poses[index]._42) || !shape || !shape->getCollisionHull())
            continue;
        const MassProperties& mass = shape->getMassProperties();
        const float density = BoardBodies()[body].density;
        btRigidBody& stone = world.Add(shape->getCollisionHull(), snapshot.bodies[index].massFrame,
                                       density * mass.volume / kMassUnit,
                                       ToBullet(mass.principalInertia) * (density / kMassUnit), material);
        stone.forceActivationState(ISLAND_SLEEPING);
        stones[index] = &stone;
    }
    for (int tile = kFirstTile; tile < kFirstTile + kBoardTiles; ++tile)
        if (const NxTriangleMesh* shape = shapes.Shape(tile); shape && shape->getCollisionHull())
            world.Add(shape->getCollisionHull(), snapshot.bodies[static_cast<std::size_t>(tile)].massFrame, 0,
                      btVector3(0, 0, 0), material);

    const auto positionOf = [&](int body) {
        const auto index = static_cast<std::size_t>(body);
        if (!stones[index])
            return Translation(snapshot.poses[index]);
        return FromBullet(
            (stones[index]->getCenterOfMassTransform() * MeshInMassFrame(*shapes.Shape(body))).getOrigin());
    };

    const Side side = snapshot.blueTurn ? Side::Blue : Side::Red;
    const int shooter = StoneBody(side, plan.stone);
    if (btRigidBody* shot = stones[static_cast<std::size_t>(shooter)]) {
        const NxVec3 position = Translation(snapshot.poses[static_cast<std::size_t>(shooter)]);
        const Shot flick =
            MakeShot(side, plan.stone, position, plan.eye, GaugeAfterCharging(plan.chargeTicks));
        shot->activate(true);
        shot->applyImpulse(ToBullet(flick.velocityChange) / shot->getInvMass(),
                           ToBullet(position) - shot->getCenterOfMassPosition());

        const BoardTiles tiles(snapshot.poses);
        std::uint32_t slowTicks = 0;
        while (outcome.ticks < kScreenTickCap && slowTicks < kSlowTicks) {
            world.Step();
            ++outcome.ticks;
            bool slow = true;
            for (int body = 0; body < 2 * kStonesPerSide && slow; ++body) {
                const btRigidBody* stone = stones[static_cast<std::size_t>(body)];
                if (!stone || !stone->isActive())
                    continue;
                const NxVec3 where = positionOf(body);
                const bool gone = IsDownAt(where.y) || (where.y < BoardBodies()[body].start.y - kSinkDepth &&
                                                        !tiles.Carry(where.x, where.z));
                slow = gone || (Speed(stone->getLinearVelocity()) < kSlowSpeed &&
                                Speed(stone->getAngularVelocity()) < kSlowSpeed);
            }
            slowTicks = slow ? slowTicks + 1 : 0;
        }
    }

    std::array<StoneState, 2 * kStonesPerSide> states;
    for (int body = 0; body < 2 * kStonesPerSide; ++body) {
        const auto index = static_cast<std::size_t>(body);
        StoneState& state = states[index];
        state.position = positionOf(body);
        // Once down, a stone stays down for the rules, wherever it lies.
        const bool wasDown = (snapshot.downStones >> body & 1u) != 0;
        state.standing = stones[index] != nullptr && !wasDown && !IsDownAt(state.position.y);
        if (state.standing)
            state.velocity = FromBullet(stones[index]->getLinearVelocity());
        const NxVec3 moved = state.position - Translation(snapshot.poses[index]);
        outcome.travel = std::max(outcome.travel, std::sqrt(moved.dot(moved)));
        if (!state.standing)
            ++outcome.down[static_cast<std::size_t>(body < kStonesPerSide ? Side::Red : Side::Blue)];
    }
    ReadStones(BoardTiles(snapshot.poses), states, true, outcome);
    const bool redOut = outcome.down[0] == kStonesPerSide;
    const bool blueOut = outcome.down[1] == kStonesPerSide;
    outcome.winner = blueOut ? Winner::Red : redOut ? Winner::Blue : Winner::None;
    return outcome;
}
