#pragma once
// The scene of the physics layer: a Bullet dynamics world that owns its actors and advances in
// fixed internal steps. Steps run on the caller's thread; fetchResults returns after the step.
#include "physics/NxVec3.h"

#include <cstdint>
#include <memory>
#include <vector>

class NxActor;
class NxPhysicsSDK;
struct NxActorDesc;
class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;

/// Describes a scene to NxPhysicsSDK::createScene.
struct NxSceneDesc {
    NxVec3 gravity{};              ///< scene units per second squared
    float maxTimestep = 1.0f / 60; ///< length of one internal step, seconds, > 0
    std::uint32_t maxIter = 8;     ///< most internal steps per simulate call, >= 1
};

/// What fetchResults waits for.
enum NxSimulationStatus : std::uint32_t {
    NX_RIGID_BODY_FINISHED = 1, ///< every rigid body has its pose and velocity after the step
};

/// A scene owned by the SDK that created it.
class NxScene {
public:
    /// The scene desc describes, or null (with the reason on standard error) when its step
    /// length or step count is out of range. Actors take their materials from sdk.
    static std::unique_ptr<NxScene> Create(const NxSceneDesc& desc, const NxPhysicsSDK& sdk);
    ~NxScene();

    /// The actor desc describes, owned by the scene; null when desc is invalid (NxActor::Create).
    NxActor* createActor(const NxActorDesc& desc);
    /// Number of actors; getActors() holds them in creation order.
    std::uint32_t getNbActors() const { return std::uint32_t(actorPointers.size()); }
    NxActor* const* getActors() const { return actorPointers.data(); }
    NxVec3 getGravity() const { return gravity; }

    /// Adds elapsedTime seconds (when positive and finite) to the time the next fetchResults
    /// simulates.
    void simulate(float elapsedTime);
    /// Nothing to send: commands to actors take effect when they are made.
    void flushStream() {}
    /// Simulates the time given to simulate since the last fetch in internal steps of
    /// maxTimestep, at most maxIter of them (a remainder below one step carries over), and
    /// returns true; false when there was nothing to simulate. The step runs on this thread, so
    /// it has always finished on return, whatever block says.
    bool fetchResults(NxSimulationStatus status, bool block);

    /// Simulated time carried over to the next fetch, seconds, below one internal step. With the
    /// actors' states it is all a scene needs to go on exactly: a scene given the same actors,
    /// states and remainder steps bit for bit as this one would from a fresh start.
    float getStepRemainder() const { return stepRemainder; }
    void setStepRemainder(float seconds) { stepRemainder = seconds; }

private:
    NxScene(const NxSceneDesc& desc, const NxPhysicsSDK& owner);

    const NxPhysicsSDK& sdk;
    NxVec3 gravity;
    float maxTimestep;
    int maxIter;
    float pendingTime = 0;
    float stepRemainder = 0;
    std::unique_ptr<btCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<NxActor>> actors;
    std::vector<NxActor*> actorPointers;
};
