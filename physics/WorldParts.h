#pragma once
// The pieces every physics world of the game is built from, on any thread: the SDK with the
// game's parameters and materials, a scene with gravity and the ground plane, triangle meshes made
// from render meshes, and dynamic actors on them. Meshes made by an SDK may be shared by every
// scene built on it. Nothing here shows anything: failures are returned.
#include "physics/NxPhysicsSDK.h"
#include "platform/math/D3DXMath.h"

#include <memory>
#include <string>

class D3DXMesh;

/// Gravity of the scene, scene units per second squared.
constexpr NxVec3 kGravity{0, -9.8f, 0};
/// Simulated time of one step, seconds (the game steps twice per frame).
constexpr float kPhysicsStep = 0.02f;

/// A new SDK set up as the game's worlds want it: global parameters and material 0. Null when
/// the SDK cannot be created.
std::unique_ptr<NxPhysicsSDK> CreateWorldSDK();
/// A scene of sdk with the game's gravity and the ground plane, owned by the caller; null when it
/// cannot be made. The scene reads sdk's materials, so sdk must outlive it.
std::unique_ptr<NxScene> CreateWorldScene(const NxPhysicsSDK& sdk);
/// The triangle mesh (owned by sdk) made from mesh's positions and triangles, in their order;
/// null for a null mesh or when the mesh cannot make one. A buffer that cannot be locked leaves
/// what failed ("Fail LockIndexBuffer()") in *lockFailure (when given); nothing is shown.
NxTriangleMesh* CreateMeshShape(NxPhysicsSDK& sdk, D3DXMesh* mesh, std::string* lockFailure = nullptr);
/// A dynamic actor of scene with shape, its frame at position with no rotation, its mass density
/// x the shape's volume; null when shape is null or cannot make a body.
NxActor* CreateShapeActor(NxScene& scene, const NxTriangleMesh* shape, const NxVec3& position, float density);
/// Advances scene by kPhysicsStep and returns when the step is done.
void StepScene(NxScene& scene);

/// Adds the static plane y = 0 (material 0) to scene.
NxActor* AddGroundPlane(NxScene& scene);
/// The world matrix of actor's shape (row vectors: rows 1 to 3 the images of the axes, row 4 the
/// translation); identity for a null actor.
D3DXMATRIX PoseToMatrix(const NxActor* actor);
