/*
 * Turns the board's meshes into physics collision shapes. Load reads each distinct mesh file once
 * from disk and hands the meshes to FromMeshes. FromMeshes creates the SDK and one triangle-mesh
 * shape per distinct file, reused by every body that names the same file. Both report failure as
 * null with a message in *error, so error must point somewhere whenever anything can fail.
 */
#include "match/BodyShapes.h"

#include "physics/NxPhysicsSDK.h"
#include "physics/WorldParts.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <cmath>
#include <filesystem>
#include <map>

BodyShapes::~BodyShapes() = default;

std::shared_ptr<const BodyShapes> BodyShapes::Load(const std::string& mediaDirectory, std::string* error) {
    std::array<D3DXMesh*, kBodyCount> meshes{};
    std::map<std::string, D3DXMesh*> loaded;
    std::shared_ptr<const BodyShapes> shapes;
    bool failed = false;
    for (int i = 0; i < kBodyCount && !failed; ++i) {
        const char* file = BoardBodies()[i].meshFile;
        // The map entry starts null on first use of a file; a file already loaded reuses its mesh,
        // so the eight tiles read one file.
        D3DXMesh*& mesh = loaded[file];
        if (mesh == nullptr) {
            const std::string path = (std::filesystem::path(mediaDirectory) / file).string();
            if (FAILED(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, &mesh))) {
                *error = D3DXGetLastLoadError();
                failed = true;
                break;
            }
        }
        meshes[static_cast<std::size_t>(i)] = mesh;
    }
    if (!failed)
        shapes = FromMeshes(meshes, error);
    // Released once per distinct file, on success and failure alike, after FromMeshes has built
    // the shapes from them.
    for (auto& [file, mesh] : loaded)
        if (mesh)
            mesh->Release();
    return shapes;
}

std::shared_ptr<const BodyShapes> BodyShapes::FromMeshes(const std::array<D3DXMesh*, kBodyCount>& meshes,
                                                         std::string* error) {
    std::shared_ptr<BodyShapes> shapes(new BodyShapes);
    shapes->sdk = CreateWorldSDK();
    if (shapes->sdk == nullptr) {
        *error = "the physics SDK cannot be created";
        return nullptr;
    }
    std::map<std::string, const NxTriangleMesh*> byFile;
    for (int i = 0; i < kBodyCount; ++i) {
        const BodySpec& body = BoardBodies()[i];
        // Keyed by file name, so bodies sharing a mesh share one shape, and only the first body of
        // each file is checked.
        const NxTriangleMesh*& shape = byFile[body.meshFile];
        if (shape == nullptr) {
            D3DXMesh* mesh = meshes[static_cast<std::size_t>(i)];
            if (mesh == nullptr) {
                *error = std::string(body.meshFile) + ": the mesh is not loaded";
                return nullptr;
            }
            std::string lockFailure;
            shape = CreateMeshShape(*shapes->sdk, mesh, &lockFailure);
            if (shape == nullptr) {
                *error = std::string(body.meshFile) +
                         (lockFailure.empty()
                              ? ": the physics layer refuses this mesh (its points or triangles are "
                                "out of range or not finite)"
                              : ": " + lockFailure);
                return nullptr;
            }
            const MassProperties& mass = shape->getMassProperties();
            // The negated test !(volume > 0) also rejects a NaN volume, which a plain volume <= 0
            // would let through.
            if (shape->getCollisionHull() == nullptr || !(mass.volume > 0) || !std::isfinite(mass.volume)) {
                *error = std::string(body.meshFile) + ": the mesh encloses no volume, so it cannot be a body";
                return nullptr;
            }
        }
        shapes->shapes[static_cast<std::size_t>(i)] = shape;
    }
    return shapes;
}
