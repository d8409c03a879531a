/*
 * Assembles the game's physics pieces on the SDK layer: an SDK with fixed parameters and material
 * 0, scenes with gravity and a ground plane, triangle meshes copied out of Direct3D mesh buffers,
 * and dynamic actors on them. CreateMeshShape's result feeds CreateShapeActor, StepScene runs
 * simulate, flushStream and fetchResults in that order, and PoseToMatrix turns an actor's first
 * shape's pose into a row-vector world matrix.
 */
#include "physics/WorldParts.h"

#include "platform/gfx/D3DTypes.h"
#include "xfile/D3DXMesh.h"

#include <cstring>
#include <vector>

namespace {

/// Material index of every mesh shape; never set, so it takes material 0's values.
constexpr std::uint16_t kMeshMaterial = 1;
/// Triangle-mesh flags the game passes; kept with the mesh.
constexpr std::uint32_t kMeshFlags = 12;

} // namespace

std::unique_ptr<NxPhysicsSDK> CreateWorldSDK() {
    std::unique_ptr<NxPhysicsSDK> sdk(NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr));
    if (sdk == nullptr) {
        return nullptr;
    }
    sdk->setParameter(1, -0.01f);
    sdk->setParameter(12, 0.1f);
    sdk->setParameter(42, 1.0f);
    sdk->setParameter(40, 1.0f);

    NxMaterial material;
    material.restitution = 0.5f;
    material.staticFriction = 0.5f;
    material.dynamicFriction = 0.5f;
    sdk->setMaterialAtIndex(0, material);
    return sdk;
}

std::unique_ptr<NxScene> CreateWorldScene(const NxPhysicsSDK& sdk) {
    NxSceneDesc sceneDesc;
    sceneDesc.gravity = kGravity;
    std::unique_ptr<NxScene> scene = NxScene::Create(sceneDesc, sdk);
    if (scene != nullptr) {
        AddGroundPlane(*scene);
    }
    return scene;
}

NxTriangleMesh* CreateMeshShape(NxPhysicsSDK& sdk, D3DXMesh* mesh, std::string* lockFailure) {
    if (mesh == nullptr) {
        return nullptr;
    }
    const DWORD faceCount = mesh->GetNumFaces();
    const DWORD vertexCount = mesh->GetNumVertices();
    const DWORD vertexSize = mesh->GetNumBytesPerVertex();
    // This option decides whether the index buffer is read below as 32-bit or 16-bit entries.
    const bool wideIndices = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    std::vector<NxVec3> points(vertexCount);
    std::vector<std::uint32_t> triangles(3 * std::size_t{faceCount});

    void* indexData = nullptr;
    // A failed lock returns before any data is read, and a failed vertex lock first unlocks the
    // index buffer so no lock stays held.
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData))) {
        if (lockFailure)
            *lockFailure = "Fail LockIndexBuffer()";
        return nullptr;
    }
    void* vertexData = nullptr;
    if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData))) {
        mesh->UnlockIndexBuffer();
        if (lockFailure)
            *lockFailure = "Fail LockVertexBuffer()";
        return nullptr;
    }
    // The position is the first element of every vertex layout.
    const auto* vertexBytes = static_cast<const unsigned char*>(vertexData);
    for (DWORD i = 0; i < vertexCount; ++i) {
        // Only the first 12 bytes of each vertex are copied, stepping by the full vertex size;
        // with a 32-byte vertex, vertex 3 is read at byte 96.
        std::memcpy(&points[i], vertexBytes + std::size_t{i} * vertexSize, sizeof(NxVec3));
    }
    for (std::size_t j = 0; j < triangles.size(); ++j) {
        // Either way, 3 * faceCount entries are read, and 16-bit indices are widened so the SDK
        // sees one index format.
        triangles[j] = wideIndices ? static_cast<const std::uint32_t*>(indexData)[j]
                                   : static_cast<const std::uint16_t*>(indexData)[j];
    }
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();

    NxTriangleMeshDesc meshDesc;
    meshDesc.numVertices = vertexCount;
    meshDesc.numTriangles = faceCount;
    meshDesc.pointStrideBytes = sizeof(NxVec3);
    meshDesc.triangleStrideBytes = 3 * sizeof(std::uint32_t);
    meshDesc.points = points.data();
    meshDesc.triangles = triangles.data();
    meshDesc.flags = kMeshFlags;
    // The local points and triangles only need to live through this call, since
    // NxTriangleMesh::Create copies them.
    return sdk.createTriangleMesh(meshDesc);
}

NxActor* CreateShapeActor(NxScene& scene, const NxTriangleMesh* shape, const NxVec3& position,
                          float density) {
    if (shape == nullptr) {
        return nullptr;
    }
    NxTriangleMeshShapeDesc shapeDesc;
    shapeDesc.materialIndex = kMeshMaterial;
    shapeDesc.meshData = shape;
    NxBodyDesc bodyDesc;
    NxActorDesc actorDesc;
    actorDesc.shapes.push_back(&shapeDesc);
    actorDesc.body = &bodyDesc;
    actorDesc.density = density;
    actorDesc.globalPose.t = position;
    return scene.createActor(actorDesc);
}

void StepScene(NxScene& scene) {
    // Each call adds exactly 0.02 s; with the default 1/60 s internal step, the remainder carries
    // over, so in every five calls four run one internal step and one runs two.
    scene.simulate(kPhysicsStep);
    scene.flushStream();
    scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
}

NxActor* AddGroundPlane(NxScene& scene) {
    NxPlaneShapeDesc planeDesc;
    NxActorDesc actorDesc;
    actorDesc.shapes.push_back(&planeDesc);
    return scene.createActor(actorDesc);
}

D3DXMATRIX PoseToMatrix(const NxActor* actor) {
    D3DXMATRIX matrix;
    if (actor == nullptr) {
        return matrix;
    }
    // The matrix follows shape 0, not the actor frame, so a local pose on that shape shows in the
    // result.
    const NxMat34 pose = actor->getShapes()[0]->getGlobalPose();
    for (int i = 0; i < 3; ++i) {
        const NxVec3 axis = pose.M.getColumn(i);
        // Column i of the rotation becomes row i, as row vectors need: a 90-degree turn about z
        // maps x to (0, 1, 0), which lands in row 0.
        matrix.m[i][0] = axis.x;
        matrix.m[i][1] = axis.y;
        matrix.m[i][2] = axis.z;
        matrix.m[i][3] = 0;
    }
    matrix.m[3][0] = pose.t.x;
    matrix.m[3][1] = pose.t.y;
    matrix.m[3][2] = pose.t.z;
    matrix.m[3][3] = 1;
    return matrix;
}
