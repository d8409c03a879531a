/*
 * Loads the board's meshes, texture images and collision shapes on a worker thread started by the
 * constructor. The worker fulfils a promise of Files first and then builds a match on the shapes,
 * so callers of Find, FindImage and TakeShapes wait only for the files. WaitForFiles takes the
 * future once and caches the result in the object. The destructor waits for the worker and
 * releases every mesh and material buffer held.
 */
#include "game/app/BodyPreload.h"

#include "log/StartupTimeline.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <array>
#include <cstdio>

#include <pthread.h>

BodyPreload::BodyPreload(std::vector<std::string> moreImages)
    : matchReady(std::async(std::launch::async, &BodyPreload::Load, std::move(filesPromise),
                            std::move(moreImages))) {}

BodyPreload::~BodyPreload() {
    // A match that was never taken is waited for here, so the worker cannot outlive the object.
    if (matchReady.valid())
        matchReady.wait();
    for (auto& [path, file] : WaitForFiles().meshes) {
        if (file.mesh != nullptr)
            file.mesh->Release();
        if (file.materials != nullptr)
            file.materials->Release();
    }
}

std::unique_ptr<Match> BodyPreload::Load(std::promise<Files> filesPromise,
                                         const std::vector<std::string>& moreImages) {
    pthread_setname_np(pthread_self(), "body preload");
    StartupMark("body preload started");
    Files files;
    std::array<D3DXMesh*, kBodyCount> meshes{};
    bool all = true;
    for (int i = 0; i < kBodyCount; ++i) {
        const char* path = BoardBodies()[static_cast<std::size_t>(i)].meshFile;
        // try_emplace loads each distinct path once; bodies sharing a file get the same mesh
        // pointer.
        const auto [entry, added] = files.meshes.try_emplace(path);
        MeshFile& file = entry->second;
        if (added && FAILED(D3DXLoadMeshFromXA(path, D3DXMESH_MANAGED, nullptr, nullptr, &file.materials,
                                               nullptr, &file.materialCount, &file.mesh)))
            file.error = D3DXGetLastLoadError();
        meshes[static_cast<std::size_t>(i)] = file.mesh;
        // A single failed mesh means no shapes are made, so no match is built.
        all = all && file.mesh != nullptr;
    }
    StartupMark("body meshes parsed");
    for (int i = 0; i < kBodyCount; ++i) {
        const BodySpec& body = BoardBodies()[static_cast<std::size_t>(i)];
        const MeshFile& file = files.meshes.at(body.meshFile);
        // Meshes without materials have no textures to decode.
        if (file.materials == nullptr)
            continue;
        const auto* materials = static_cast<const D3DXMATERIAL*>(file.materials->GetBufferPointer());
        for (DWORD m = 0; m < file.materialCount; ++m)
            if (materials[m].pTextureFilename != nullptr)
                DecodeImage(std::string(body.textureDirectory) + "/" + materials[m].pTextureFilename, &files);
    }
    for (const std::string& path : moreImages)
        DecodeImage(path, &files);
    StartupMark("body images decoded");
    if (all) {
        std::string unused;
        files.shapes = BodyShapes::FromMeshes(meshes, &unused);
        StartupMark("collision shapes made");
    }
    // The shapes are kept aside because files is moved into the promise on the next line.
    std::shared_ptr<const BodyShapes> shapes = files.shapes;
    // Waiters on the files are released here, before the match is built.
    filesPromise.set_value(std::move(files));
    if (!shapes)
        return nullptr;
    auto match = std::make_unique<Match>(std::move(shapes));
    StartupMark("match built");
    return match;
}

void BodyPreload::DecodeImage(const std::string& path, Files* files) {
    // A path decoded before is skipped.
    if (files->images.contains(path))
        return;
    DecodedImage image;
    std::string unused;
    // Lets the decoder find an earlier image with identical content, so the two can share texels.
    const auto sameBytes = [files](const TextureCache::Content& content) -> const DecodedImage* {
        for (const auto& [otherPath, other] : files->images)
            if (other.content == content)
                return &other;
        return nullptr;
    };
    if (FAILED(DecodeImageFile(path.c_str(), &image, &unused, sameBytes)))
        return;
    files->images.emplace(path, std::move(image));
}

BodyPreload::Files& BodyPreload::WaitForFiles() {
    if (!filesTaken) {
        files = filesReady.get();
        filesTaken = true;
    }
    return files;
}

const BodyPreload::MeshFile* BodyPreload::Find(const std::string& path) {
    const auto found = WaitForFiles().meshes.find(path);
    return found == files.meshes.end() ? nullptr : &found->second;
}

const DecodedImage* BodyPreload::FindImage(const std::string& path) {
    const auto found = WaitForFiles().images.find(path);
    return found == files.images.end() ? nullptr : &found->second;
}

std::unique_ptr<Match> BodyPreload::TakeMatch() {
    // get() leaves the future invalid, so the valid() check makes every later call give null.
    return matchReady.valid() ? matchReady.get() : nullptr;
}

std::shared_ptr<const BodyShapes> BodyPreload::TakeShapes() {
    // Moving the pointer out means later calls give null.
    return std::move(WaitForFiles().shapes);
}

HRESULT LoadPreloadedTexture(BodyPreload* preload, Direct3DDevice* device, const char* path,
                             Direct3DTexture** texture) {
    const DecodedImage* preloaded = preload ? preload->FindImage(path) : nullptr;
    if (preloaded == nullptr)
        return D3DXCreateTextureFromFileA(device, path, texture);
    std::string message;
    const HRESULT hr = CreateTextureFromDecoded(device, path, *preloaded, texture, &message);
    if (FAILED(hr))
        std::fprintf(stderr, "%s\n", message.c_str());
    return hr;
}
