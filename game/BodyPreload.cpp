/*
 * Loads the board's meshes without a device on a worker thread that the constructor starts, then
 * builds collision shapes when every mesh loaded. Every accessor goes through Wait, which takes
 * the future's results once and keeps them in the object. Because of that, Find and TakeShapes may
 * be called in any order, and the destructor releases whichever meshes and material buffers are
 * still held.
 */
#include "game/BodyPreload.h"

#include "log/StartupTimeline.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <array>

#include <pthread.h>

BodyPreload::BodyPreload() : worker(std::async(std::launch::async, &BodyPreload::Load)) {}

BodyPreload::~BodyPreload() {
    for (auto& [path, file] : Wait().files) {
        if (file.mesh != nullptr)
            file.mesh->Release();
        if (file.materials != nullptr)
            file.materials->Release();
    }
}

BodyPreload::Results BodyPreload::Load() {
    pthread_setname_np(pthread_self(), "body preload");
    StartupMark("body preload started");
    Results results;
    std::array<D3DXMesh*, kBodyCount> meshes{};
    bool all = true;
    for (int i = 0; i < kBodyCount; ++i) {
        const char* path = BoardBodies()[static_cast<std::size_t>(i)].meshFile;
        // A path that several bodies share is loaded only where it first appears. Later bodies
        // reuse that entry's mesh, so a failed file counts against every body that names it.
        const auto [entry, added] = results.files.try_emplace(path);
        MeshFile& file = entry->second;
        if (added && FAILED(D3DXLoadMeshFromXA(path, D3DXMESH_MANAGED, nullptr, nullptr, &file.materials,
                                               nullptr, &file.materialCount, &file.mesh)))
            file.error = D3DXGetLastLoadError();
        meshes[static_cast<std::size_t>(i)] = file.mesh;
        all = all && file.mesh != nullptr;
    }
    StartupMark("body meshes parsed");
    if (all) {
        std::string unused;
        results.shapes = BodyShapes::FromMeshes(meshes, &unused);
        StartupMark("collision shapes made");
    }
    return results;
}

// std::future::get may be called only once, so its results are moved into the member and served
// from there afterwards.
BodyPreload::Results& BodyPreload::Wait() {
    if (!waited) {
        results = worker.get();
        waited = true;
    }
    return results;
}

const BodyPreload::MeshFile* BodyPreload::Find(const std::string& path) {
    const auto found = Wait().files.find(path);
    return found == results.files.end() ? nullptr : &found->second;
}

std::shared_ptr<const BodyShapes> BodyPreload::TakeShapes() {
    // Moving out leaves the member null, so a second call returns null.
    return std::move(Wait().shapes);
}
