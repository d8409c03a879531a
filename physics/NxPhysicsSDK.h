#pragma once
// The physics SDK of the game, on Bullet: global parameters, the material table, and the
// scenes and triangle meshes it owns. Created by NxCreatePhysicsSDK, released by
// NxReleasePhysicsSDK, which frees everything it made (scenes, their actors, meshes).
//
// The layer keeps the SDK's names (NxPhysicsSDK, NxScene, NxActor, NxShape, NxTriangleMesh, the
// Nx*Desc descriptors, NxVec3, NxMat33, NxMat34) and the operations the game calls
// (createScene, createActor, simulate/flushStream/fetchResults, getShapes, setGlobalPosition,
// setGlobalOrientation, addForceAtPos, getGlobalPose), so the game's code reads as designed. Only
// those operations exist; each object is owned by the one that created it.
#include "physics/NxActor.h"
#include "physics/NxScene.h"
#include "physics/NxShape.h"
#include "physics/NxTriangleMesh.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

/// The SDK version this layer implements; NxCreatePhysicsSDK accepts no other.
constexpr std::uint32_t NX_PHYSICS_SDK_VERSION = 0x02010200;

/// Surface values of a material. Two touching materials act with the mean of their values.
struct NxMaterial {
    float restitution = 0;        ///< 0 (no bounce) to 1 (elastic)
    float staticFriction = 0.5f;  ///< kept; Bullet has one friction coefficient, the dynamic one
    float dynamicFriction = 0.5f; ///< friction coefficient of sliding contacts
};

class NxPhysicsSDK {
public:
    NxPhysicsSDK();
    ~NxPhysicsSDK();
    NxPhysicsSDK(const NxPhysicsSDK&) = delete;
    NxPhysicsSDK& operator=(const NxPhysicsSDK&) = delete;

    /// Records a global parameter by its number; getParameter gives it back. The Bullet world
    /// reads none of them (their meanings belong to the original SDK).
    void setParameter(std::uint32_t parameter, float value);
    /// The value last set for parameter; 0 when it was never set.
    float getParameter(std::uint32_t parameter) const;

    /// Stores material at index; actors created afterwards with shapes naming index use it.
    void setMaterialAtIndex(std::uint16_t index, const NxMaterial& material);
    /// The material at index; an index never set gives material 0's values.
    NxMaterial getMaterialAtIndex(std::uint16_t index) const;

    /// A new scene owned by the SDK; null when desc is invalid (NxScene::Create).
    NxScene* createScene(const NxSceneDesc& desc);
    /// A new triangle mesh owned by the SDK; null when desc is invalid (NxTriangleMesh::Create).
    NxTriangleMesh* createTriangleMesh(const NxTriangleMeshDesc& desc);

private:
    std::map<std::uint32_t, float> parameters;
    std::vector<std::optional<NxMaterial>> materials;
    // Scenes refer to the meshes' hulls, so they are declared last and freed first.
    std::vector<std::unique_ptr<NxTriangleMesh>> meshes;
    std::vector<std::unique_ptr<NxScene>> scenes;
};

/// A new SDK, or null when version is not NX_PHYSICS_SDK_VERSION or the test switch is on. No
/// allocator or output stream can be given. Sets Bullet's process-wide contact rules: mean
/// restitution and friction of the two materials, and sleep after 0.4 s at rest.
NxPhysicsSDK* NxCreatePhysicsSDK(std::uint32_t version, std::nullptr_t allocator = nullptr,
                                 std::nullptr_t outputStream = nullptr);
/// Frees sdk and everything it created; null is ignored.
void NxReleasePhysicsSDK(NxPhysicsSDK* sdk);
/// Test switch: while fail is true, NxCreatePhysicsSDK returns null as if the SDK were missing.
void NxFailPhysicsSDKCreation(bool fail);
