#include "physics/NxScene.h"

#include "physics/BulletConvert.h"
#include "physics/NxActor.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

/// Solver iterations per internal step. Bullet's sequential impulses need its default 10 to give
/// a flat landing its restitution (with 4, a restitution of 0.5 rebounds at 0.3).
constexpr int kSolverIterations = 10;

/// Collision set-up in which a resting face touches at several points from its first contact
/// (one point at a time lets a landing body tip and slide).
std::unique_ptr<btDefaultCollisionConfiguration> MakeConfiguration() {
    auto configuration = std::make_unique<btDefaultCollisionConfiguration>();
    configuration->setConvexConvexMultipointIterations();
    configuration->setPlaneConvexMultipointIterations();
    return configuration;
}

} // namespace

NxScene::NxScene(const NxSceneDesc& desc, const NxPhysicsSDK& owner)
    : sdk(owner), gravity(desc.gravity), maxTimestep(desc.maxTimestep), maxIter(int(desc.maxIter)),
      configuration(MakeConfiguration()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get())) {
    world->setGravity(ToBullet(gravity));
    world->getSolverInfo().m_numIterations = kSolverIterations;
}

NxScene::~NxScene() {
    // Actors take their bodies out of the world, so they go first.
    actorPointers.clear();
    actors.clear();
}

std::unique_ptr<NxScene> NxScene::Create(const NxSceneDesc& desc, const NxPhysicsSDK& sdk) {
    if (!(desc.maxTimestep > 0) || !std::isfinite(desc.maxTimestep) || desc.maxIter < 1 ||
        desc.maxIter > 1000) {
        std::fprintf(stderr, "createScene: the internal step must be positive and the step count 1 to 1000; "
                             "no scene made\n");
        return nullptr;
    }
    if (!std::isfinite(desc.gravity.x) || !std::isfinite(desc.gravity.y) || !std::isfinite(desc.gravity.z)) {
        std::fprintf(stderr, "createScene: gravity is not finite; no scene made\n");
        return nullptr;
    }
    return std::unique_ptr<NxScene>(new NxScene(desc, sdk));
}

NxActor* NxScene::createActor(const NxActorDesc& desc) {
    std::unique_ptr<NxActor> actor = NxActor::Create(desc, *world, sdk);
    if (actor == nullptr) {
        return nullptr;
    }
    actorPointers.push_back(actor.get());
    actors.push_back(std::move(actor));
    return actorPointers.back();
}

void NxScene::simulate(float elapsedTime) {
    if (elapsedTime > 0 && std::isfinite(elapsedTime)) {
        pendingTime += elapsedTime;
    }
}

bool NxScene::fetchResults(NxSimulationStatus, bool) {
    if (pendingTime <= 0) {
        return false;
    }
    // Bullet's own fixed-step accumulation, kept here so that the remainder can be read and set;
    // the arithmetic is Bullet's, so the steps are the same to the bit.
    stepRemainder += pendingTime;
    pendingTime = 0;
    int steps = 0;
    if (stepRemainder >= maxTimestep) {
        steps = int(stepRemainder / maxTimestep);
        stepRemainder -= float(steps) * maxTimestep;
    }
    for (int i = 0; i < std::min(steps, maxIter); ++i) {
        world->stepSimulation(maxTimestep, 0, maxTimestep);
    }
    return true;
}
