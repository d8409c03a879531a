#pragma once
// The game's physics world: one SDK, one scene with gravity and a ground plane, advanced in fixed
// steps; mesh actors made from render meshes; actor poses as Direct3D world matrices. The world
// is process-wide and used from the game's thread only.
#include "physics/NxPhysicsSDK.h"
#include "platform/math/D3DXMath.h"

#include <memory>

class D3DXMesh;

/// Gravity of the scene, scene units per second squared.
constexpr NxVec3 kGravity{0, -9.8f, 0};
/// Simulated time of one StepPhysics, seconds (the game steps twice per frame).
constexpr float kPhysicsStep = 0.02f;

/// Builds the world: SDK, global parameters, material 0 (restitution 0.5, friction 0.5), the scene
/// and the ground plane. A world built before is released first, and with it every actor it
/// made: callers drop their actor pointers. When the SDK cannot be created no world exists:
/// StepPhysics does nothing and no actor can be made.
void CreatePhysicsWorld();
/// Adds the static plane y = 0 (material 0) to the scene; null without a scene.
NxActor* CreateGroundPlane();
/// A dynamic actor whose shape is made from mesh's positions and triangles, its frame at
/// position with no rotation, its mass density x the mesh's volume. Null without a world, for a
/// null mesh, or when the mesh cannot make a body (a lock failure shows a "Denvolt" box).
NxActor* CreateMeshActor(D3DXMesh* mesh, const NxVec3& position, float density);
/// Advances the world by kPhysicsStep and returns when the step is done; nothing without a world.
void StepPhysics();
/// The world matrix of actor's shape (row vectors: rows 1 to 3 the images of the axes, row 4 the
/// translation); identity for a null actor.
D3DXMATRIX PoseToMatrix(const NxActor* actor);

// --- The same world, built anywhere --------------------------------------------------------
// The process-wide world above is made of these pieces; a match that runs its own world (on any
// thread) uses them directly. Meshes made by an SDK may be shared by every scene built on it.

/// A new SDK set up as the game's worlds want it: global parameters and material 0. Null when
/// the SDK cannot be created.
std::unique_ptr<NxPhysicsSDK> CreateWorldSDK();
/// A scene of sdk with the game's gravity and the ground plane, owned by the caller; null when it
/// cannot be made. The scene reads sdk's materials, so sdk must outlive it.
std::unique_ptr<NxScene> CreateWorldScene(const NxPhysicsSDK& sdk);
/// The triangle mesh (owned by sdk) made from mesh's positions and triangles, in their order;
/// null for a null mesh or when the mesh cannot make one (a lock failure shows a "Denvolt" box).
NxTriangleMesh* CreateMeshShape(NxPhysicsSDK& sdk, D3DXMesh* mesh);
/// A dynamic actor of scene with shape, its frame at position with no rotation, its mass density
/// x the shape's volume; null when shape is null or cannot make a body.
NxActor* CreateShapeActor(NxScene& scene, const NxTriangleMesh* shape, const NxVec3& position, float density);
/// Advances scene by kPhysicsStep and returns when the step is done.
void StepScene(NxScene& scene);

/// The SDK of the current world; null before CreatePhysicsWorld or when it failed.
NxPhysicsSDK* GetPhysicsSDK();
/// The scene of the current world; null when there is none.
NxScene* GetPhysicsScene();
/// The ground-plane actor of the current world; null when there is none.
NxActor* GetGroundPlane();
