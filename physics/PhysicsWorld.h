#pragma once
// The game's physics world: one SDK, one scene with gravity and a ground plane, advanced in fixed
// steps; mesh actors made from render meshes; actor poses as Direct3D world matrices. The world
// is process-wide and used from the game's thread only.
#include "physics/NxPhysicsSDK.h"
#include "physics/WorldParts.h"
#include "platform/math/D3DXMath.h"

#include <memory>
#include <string>

class D3DXMesh;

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

/// The SDK of the current world; null before CreatePhysicsWorld or when it failed.
NxPhysicsSDK* GetPhysicsSDK();
/// The scene of the current world; null when there is none.
NxScene* GetPhysicsScene();
/// The ground-plane actor of the current world; null when there is none.
NxActor* GetGroundPlane();
