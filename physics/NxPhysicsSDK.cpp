/*
 * Implements the SDK object, with its parameter map, material table and the vectors that own the
 * scenes and meshes it creates. It also holds the free functions that create and release the SDK.
 * NxCreatePhysicsSDK checks the test switch and the version, then sets Bullet's global contact and
 * sleep settings before allocating.
 */
#include "physics/NxPhysicsSDK.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstdio>

namespace {

// Set by NxFailPhysicsSDKCreation and shared by the whole process.
bool creationFails = false;

/// Time in seconds a body must stay below Bullet's sleeping thresholds before it sleeps.
constexpr float kWakeUpCounter = 0.4f;

btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) / 2;
}

btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) / 2;
}

} // namespace

// The table starts with a default material 0, so getMaterialAtIndex always has a fallback.
NxPhysicsSDK::NxPhysicsSDK() : materials(1, NxMaterial{}) {}

NxPhysicsSDK::~NxPhysicsSDK() {
    scenes.clear();
    meshes.clear();
}

void NxPhysicsSDK::setParameter(std::uint32_t parameter, float value) {
    parameters[parameter] = value;
}

float NxPhysicsSDK::getParameter(std::uint32_t parameter) const {
    const auto found = parameters.find(parameter);
    return found == parameters.end() ? 0 : found->second;
}

void NxPhysicsSDK::setMaterialAtIndex(std::uint16_t index, const NxMaterial& material) {
    if (index >= materials.size()) {
        // Growing fills the gap with empty entries: setting index 5 on a one-entry table makes six
        // entries, and 1 to 4 then read as material 0.
        materials.resize(std::size_t{index} + 1);
    }
    materials[index] = material;
}

NxMaterial NxPhysicsSDK::getMaterialAtIndex(std::uint16_t index) const {
    if (index < materials.size() && materials[index].has_value()) {
        return *materials[index];
    }
    return *materials[0];
}

NxScene* NxPhysicsSDK::createScene(const NxSceneDesc& desc) {
    std::unique_ptr<NxScene> scene = NxScene::Create(desc, *this);
    if (scene == nullptr) {
        return nullptr;
    }
    scenes.push_back(std::move(scene));
    // The vector holds the scene through a unique_ptr, so the returned pointer stays valid when
    // the vector grows.
    return scenes.back().get();
}

NxTriangleMesh* NxPhysicsSDK::createTriangleMesh(const NxTriangleMeshDesc& desc) {
    std::unique_ptr<NxTriangleMesh> mesh = NxTriangleMesh::Create(desc);
    if (mesh == nullptr) {
        return nullptr;
    }
    meshes.push_back(std::move(mesh));
    return meshes.back().get();
}

NxPhysicsSDK* NxCreatePhysicsSDK(std::uint32_t version, std::nullptr_t, std::nullptr_t) {
    if (creationFails) {
        std::fprintf(stderr, "NxCreatePhysicsSDK: the physics SDK is switched off for this test\n");
        return nullptr;
    }
    if (version != NX_PHYSICS_SDK_VERSION) {
        std::fprintf(stderr, "NxCreatePhysicsSDK: version 0x%08X is not supported; this SDK is 0x%08X\n",
                     version, NX_PHYSICS_SDK_VERSION);
        return nullptr;
    }
    gCalculateCombinedRestitutionCallback = &MeanRestitution;
    gCalculateCombinedFrictionCallback = &MeanFriction;
    // These are Bullet globals, so each successful creation sets them for every world in the
    // process.
    gDeactivationTime = kWakeUpCounter;
    return new NxPhysicsSDK;
}

void NxReleasePhysicsSDK(NxPhysicsSDK* sdk) {
    delete sdk;
}

void NxFailPhysicsSDKCreation(bool fail) {
    creationFails = fail;
}
