// Time of one StepPhysics for the game's 22 bodies, awake after a shot and asleep after settling,
// beside the same scene stepped through Bullet directly (same hulls, masses, materials and
// settings), to show what the physics layer costs on top of Bullet.
#include "BoardScene.h"
#include "physics/CollisionHull.h"
#include "physics/MassProperties.h"
#include "physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

/// The shot of the benchmarks: RED stone 2 flicked across the board towards BLUE.
constexpr int kShotStone = 2;
const NxVec3 kShot{40, 3, 2};

/// The game's board in the physics layer, settled for settleSeconds, then shot when asked.
std::vector<NxActor*> BuildWorld(float settleSeconds, bool shoot) {
    CreatePhysicsWorld();
    std::vector<NxActor*> actors = CreateGameBoard();
    for (int i = 0; i < int(settleSeconds / kPhysicsStep); ++i) {
        StepPhysics();
    }
    if (shoot) {
        NxActor* stone = actors[kShotStone];
        stone->addForceAtPos(kShot, stone->getGlobalPose().t, NX_VELOCITY_CHANGE);
    }
    return actors;
}

/// The same board built on Bullet alone, with the settings the physics layer uses.
class DirectWorld {
public:
    DirectWorld() {
        configuration.setConvexConvexMultipointIterations();
        configuration.setPlaneConvexMultipointIterations();
        world.setGravity(btVector3(0, -9.8f, 0));
        world.getSolverInfo().m_numIterations = 10;
        gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return (a->getRestitution() + b->getRestitution()) / 2;
        };
        gCalculateCombinedFrictionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return (a->getFriction() + b->getFriction()) / 2;
        };
        gDeactivationTime = 0.4f;
        Add(0, &plane, btTransform::getIdentity(), btVector3(0, 0, 0));
        for (const BoardBody& body : GameBoard()) {
            const std::vector<NxVec3>& points = body.geometry->points;
            std::vector<std::uint32_t> triangles(body.geometry->indices.begin(),
                                                 body.geometry->indices.end());
            const MassProperties mass =
                MassProperties::FromMesh(points.data(), std::uint32_t(points.size()), triangles.data(),
                                         std::uint32_t(triangles.size() / 3));
            const btMatrix3x3 axes(
                mass.principalAxes.m[0][0], mass.principalAxes.m[0][1], mass.principalAxes.m[0][2],
                mass.principalAxes.m[1][0], mass.principalAxes.m[1][1], mass.principalAxes.m[1][2],
                mass.principalAxes.m[2][0], mass.principalAxes.m[2][1], mass.principalAxes.m[2][2]);
            const btTransform centre(axes, btVector3(mass.centroid.x, mass.centroid.y, mass.centroid.z));
            std::vector<btVector3> local;
            for (const NxVec3& p : points) {
                local.push_back(centre.inverse()(btVector3(p.x, p.y, p.z)));
            }
            hulls.push_back(MakeCollisionHull(local));
            origins.push_back(centre.inverse()(btVector3(0, 0, 0)));
            const btScalar scaled = body.density / 1000;
            const btTransform pose(btMatrix3x3::getIdentity(),
                                   btVector3(body.position.x, body.position.y, body.position.z));
            Add(scaled * mass.volume, hulls.back().get(), pose * centre,
                btVector3(mass.principalInertia.x, mass.principalInertia.y, mass.principalInertia.z) *
                    scaled);
        }
    }
    ~DirectWorld() {
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
    }

    void Step() { world.stepSimulation(0.02f, 8, 1.0f / 60); }
    void Shoot() {
        // At the stone's mesh origin (its base centre), as the game shoots.
        btRigidBody& stone = *bodies[1 + kShotStone];
        const btVector3 origin = stone.getWorldTransform() * origins[kShotStone];
        stone.applyImpulse(btVector3(kShot.x, kShot.y, kShot.z) / stone.getInvMass(),
                           origin - stone.getCenterOfMassPosition());
        stone.activate(true);
    }
    void WakeAll() {
        for (auto& body : bodies) {
            body->activate(true);
        }
    }

private:
    void Add(btScalar mass, btCollisionShape* shape, const btTransform& pose, const btVector3& inertia) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        info.m_restitution = 0.5f;
        info.m_friction = 0.5f;
        info.m_angularDamping = mass > 0 ? 0.05f : 0;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    std::vector<std::unique_ptr<btConvexHullShape>> hulls;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btVector3> origins; ///< each body's mesh origin in its centre-of-mass frame
};

void CountAwake(benchmark::State& state, const std::vector<NxActor*>& actors) {
    int awake = 0;
    for (const NxActor* actor : actors) {
        awake += actor->isSleeping() ? 0 : 1;
    }
    state.counters["awake"] = awake;
}

/// Every body awake, as right after a shot: each iteration wakes them all, then runs
/// state.range(0) steps (1: one StepPhysics; 2: a frame's two).
void BM_StepPhysicsAwake(benchmark::State& state) {
    const std::vector<NxActor*> actors = BuildWorld(3, true);
    for (auto _ : state) {
        for (NxActor* actor : actors) {
            actor->wakeUp();
        }
        for (int step = 0; step < state.range(0); ++step) {
            StepPhysics();
        }
    }
    CountAwake(state, actors);
}
BENCHMARK(BM_StepPhysicsAwake)->ArgName("steps")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_BulletDirectAwake(benchmark::State& state) {
    DirectWorld world;
    for (int i = 0; i < 150; ++i) {
        world.Step();
    }
    world.Shoot();
    for (auto _ : state) {
        world.WakeAll();
        for (int step = 0; step < state.range(0); ++step) {
            world.Step();
        }
    }
}
BENCHMARK(BM_BulletDirectAwake)->ArgName("steps")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

/// The board at rest: every body asleep.
void BM_StepPhysicsSettled(benchmark::State& state) {
    const std::vector<NxActor*> actors = BuildWorld(10, false);
    for (auto _ : state) {
        StepPhysics();
    }
    CountAwake(state, actors);
}
BENCHMARK(BM_StepPhysicsSettled)->Unit(benchmark::kMicrosecond);

void BM_BulletDirectSettled(benchmark::State& state) {
    DirectWorld world;
    for (int i = 0; i < 500; ++i) {
        world.Step();
    }
    for (auto _ : state) {
        world.Step();
    }
}
BENCHMARK(BM_BulletDirectSettled)->Unit(benchmark::kMicrosecond);

} // namespace
