#include "physics/PhysicsWorld.h"

#include "platform/gfx/D3DTypes.h"
#include "platform/window/MessageBox.h"
#include "xfile/D3DXMesh.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

/// The current world; the SDK owns the scene and every actor, and is freed at exit.
struct World {
    std::unique_ptr<NxPhysicsSDK> sdk;
    NxScene* scene = nullptr;
    NxActor* ground = nullptr;
};

World world;

} // namespace

void CreatePhysicsWorld() {
    world.scene = nullptr;
    world.ground = nullptr;
    world.sdk = CreateWorldSDK();
    if (world.sdk == nullptr) {
        return;
    }
    NxSceneDesc sceneDesc;
    sceneDesc.gravity = kGravity;
    world.scene = world.sdk->createScene(sceneDesc);
    world.ground = CreateGroundPlane();
}

NxActor* CreateGroundPlane() {
    if (world.scene == nullptr) {
        return nullptr;
    }
    return AddGroundPlane(*world.scene);
}

NxActor* CreateMeshActor(D3DXMesh* mesh, const NxVec3& position, float density) {
    if (world.sdk == nullptr || world.scene == nullptr || mesh == nullptr) {
        return nullptr;
    }
    std::string lockFailure;
    NxTriangleMesh* shape = CreateMeshShape(*world.sdk, mesh, &lockFailure);
    if (!lockFailure.empty())
        MessageBoxA(nullptr, lockFailure.c_str(), "Denvolt", MB_OK);
    if (shape == nullptr) {
        // The SDK refused the mesh (it said why); the game's original went on to an actor that
        // could not be made either.
        return nullptr;
    }
    return CreateShapeActor(*world.scene, shape, position, density);
}

void StepPhysics() {
    if (world.scene == nullptr) {
        return;
    }
    StepScene(*world.scene);
}

NxPhysicsSDK* GetPhysicsSDK() {
    return world.sdk.get();
}

NxScene* GetPhysicsScene() {
    return world.scene;
}

NxActor* GetGroundPlane() {
    return world.ground;
}
