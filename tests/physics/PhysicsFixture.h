#pragma once
// Test fixture: a fresh game world (SDK, scene, ground plane y = 0) per test, bodies made from
// meshes built in code, and simulation by whole steps.
#include "BoardScene.h"
#include "physics/PhysicsWorld.h"
#include "xfile/D3DXMesh.h"

#include <gtest/gtest.h>

#include <cmath>

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CreatePhysicsWorld();
        ASSERT_NE(GetPhysicsScene(), nullptr);
    }

    /// A dynamic box actor of size made through CreateMeshActor, its frame at position.
    static NxActor* CreateBox(const NxVec3& size, const NxVec3& position, float density,
                              bool originAtBase = false) {
        D3DXMesh* mesh = MakeMesh(BoxGeometry(size, originAtBase));
        NxActor* actor = CreateMeshActor(mesh, position, density);
        mesh->Release();
        return actor;
    }

    /// Runs StepPhysics for seconds of simulated time (rounded to whole steps).
    static void Simulate(float seconds) {
        const int steps = int(std::lround(seconds / kPhysicsStep));
        for (int i = 0; i < steps; ++i) {
            StepPhysics();
        }
    }
};

inline float Distance(const NxVec3& a, const NxVec3& b) {
    const NxVec3 d = a - b;
    return std::sqrt(d.dot(d));
}
