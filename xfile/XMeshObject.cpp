/*
 * Loads one mesh, from a file or from an open X file's data object, into a system-memory mesh;
 * TakeLoadedMesh optimises that mesh and copies its materials and textures into arrays of
 * materialCount entries. Restore clones the mesh into the device copy that Render draws, so Render
 * fails until Restore has run after a load. Invalidate drops only the device copy, while Destroy
 * drops everything. Each load begins with Destroy, so loading again replaces the previous mesh.
 */
#include "xfile/XMeshObject.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/TextureLoader.h"
#include "shell/CopyBounded.h"
#include "shell/MediaSearch.h"
#include "xfile/CopyName.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <new>
#include <string>

namespace {

constexpr int kPathLength = 260;

void ReleaseBuffers(D3DXBuffer* adjacency, D3DXBuffer* materials) {
    if (adjacency != nullptr)
        adjacency->Release();
    if (materials != nullptr)
        materials->Release();
}

} // namespace

XMeshObject::XMeshObject(const char* name_) {
    CopyName(name, sizeof name, name_);
}

XMeshObject::~XMeshObject() {
    Destroy();
}

HRESULT XMeshObject::LoadFromFile(Direct3DDevice* device, const char* fileName) {
    // Drops any earlier mesh and its textures before the loader writes over sysMemMesh and
    // materialCount.
    Destroy();
    char path[kPathLength];
    // A file the search does not find is loaded by its own name, so the loader's message names it.
    if (FAILED(LocateMediaFile(path, kPathLength, fileName)))
        CopyBounded(path, fileName, kPathLength);
    D3DXBuffer* adjacency = nullptr;
    D3DXBuffer* materialBuffer = nullptr;
    const HRESULT hr = D3DXLoadMeshFromXA(path, D3DXMESH_SYSTEMMEM, device, &adjacency, &materialBuffer,
                                          nullptr, &materialCount, &sysMemMesh);
    if (FAILED(hr))
        return hr;
    return TakeLoadedMesh(device, adjacency, materialBuffer);
}

HRESULT XMeshObject::LoadFromData(Direct3DDevice* device, const XFileData* data) {
    Destroy();
    D3DXBuffer* adjacency = nullptr;
    D3DXBuffer* materialBuffer = nullptr;
    const HRESULT hr = D3DXLoadMeshFromXof(data, D3DXMESH_SYSTEMMEM, device, &adjacency, &materialBuffer,
                                           nullptr, &materialCount, &sysMemMesh);
    if (FAILED(hr))
        return hr;
    return TakeLoadedMesh(device, adjacency, materialBuffer);
}

// Optimises the freshly loaded mesh and copies its materials and textures. On failure the
// object is left empty, so Render never walks materials that were not copied.
HRESULT XMeshObject::TakeLoadedMesh(Direct3DDevice* device, D3DXBuffer* adjacency,
                                    D3DXBuffer* materialBuffer) {
    // Compacts the mesh and sorts its faces by attribute, so that each material's faces form the
    // subset DrawSubset draws. It also reorders them for the vertex cache, using the loader's
    // adjacency when there is one.
    HRESULT hr = sysMemMesh->OptimizeInplace(
        D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
        adjacency != nullptr ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr, nullptr,
        nullptr, nullptr);
    // Destroy releases the mesh and resets materialCount, but it does not know the loader's
    // buffers, so those are released first.
    if (FAILED(hr)) {
        ReleaseBuffers(adjacency, materialBuffer);
        Destroy();
        return hr;
    }
    // Without a material buffer the count is set to zero, so Render draws no subset.
    if (materialBuffer != nullptr && materialCount > 0) {
        materials = new (std::nothrow) D3DMATERIAL9[materialCount];
        textures = new (std::nothrow) Direct3DTexture*[materialCount];
        if (materials == nullptr || textures == nullptr) {
            ReleaseBuffers(adjacency, materialBuffer);
            Destroy();
            return E_OUTOFMEMORY;
        }
        const auto* loaded = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
        for (DWORD i = 0; i < materialCount; ++i) {
            materials[i] = loaded[i].MatD3D;
            // The entry stays null until a texture loads, so Destroy skips it and Render binds no
            // texture for that subset.
            textures[i] = nullptr;
            if (loaded[i].pTextureFilename == nullptr)
                continue;
            char textureName[kPathLength];
            char texturePath[kPathLength];
            CopyBounded(textureName, loaded[i].pTextureFilename, kPathLength);
            if (FAILED(LocateMediaFile(texturePath, kPathLength, textureName)))
                CopyBounded(texturePath, textureName, kPathLength);
            // A texture that cannot be loaded leaves its subset untextured, without a message.
            std::string ignored;
            CreateTextureFromFile(device, texturePath, &textures[i], &ignored);
        }
    } else {
        materialCount = 0;
    }
    ReleaseBuffers(adjacency, materialBuffer);
    return S_OK;
}

HRESULT XMeshObject::SetVertexFormat(Direct3DDevice* device, DWORD fvf) {
    D3DXMesh* newSysMem = nullptr;
    D3DXMesh* newLocal = nullptr;
    // Both clones are made before either old mesh is released; if the second clone fails, the
    // first is released and both meshes are left as they were.
    if (sysMemMesh != nullptr &&
        FAILED(sysMemMesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, fvf, device, &newSysMem)))
        return E_FAIL;
    if (localMesh != nullptr && FAILED(localMesh->CloneMeshFVF(0, fvf, device, &newLocal))) {
        if (newSysMem != nullptr)
            newSysMem->Release();
        return E_FAIL;
    }
    if (sysMemMesh != nullptr)
        sysMemMesh->Release();
    if (localMesh != nullptr)
        localMesh->Release();
    sysMemMesh = newSysMem;
    localMesh = newLocal;
    // Normals are computed again for the new vertex layout.
    if (sysMemMesh != nullptr)
        D3DXComputeNormals(sysMemMesh, nullptr);
    if (localMesh != nullptr)
        D3DXComputeNormals(localMesh, nullptr);
    return S_OK;
}

HRESULT XMeshObject::Restore(Direct3DDevice* device) {
    if (sysMemMesh == nullptr)
        return E_FAIL;
    // Releases the device copy left by an earlier Restore before the clone below overwrites
    // localMesh.
    Invalidate();
    if (FAILED(sysMemMesh->CloneMeshFVF(0, sysMemMesh->GetFVF(), device, &localMesh)))
        return E_FAIL;
    return S_OK;
}

HRESULT XMeshObject::Invalidate() {
    if (localMesh != nullptr)
        localMesh->Release();
    localMesh = nullptr;
    return S_OK;
}

HRESULT XMeshObject::Destroy() {
    Invalidate();
    if (textures != nullptr) {
        // Textures are released while materialCount still holds the array length, and the count is
        // reset only at the end.
        for (DWORD i = 0; i < materialCount; ++i)
            if (textures[i] != nullptr)
                textures[i]->Release();
    }
    delete[] textures;
    delete[] materials;
    textures = nullptr;
    materials = nullptr;
    if (sysMemMesh != nullptr)
        sysMemMesh->Release();
    sysMemMesh = nullptr;
    materialCount = 0;
    return S_OK;
}

HRESULT XMeshObject::Render(Direct3DDevice* device, bool drawOpaque, bool drawTranslucent) {
    if (localMesh == nullptr)
        return E_FAIL;
    // With useMaterials false, every subset is drawn in this pass using whatever material and
    // texture the device holds, and the translucent pass draws nothing.
    if (drawOpaque) {
        for (DWORD i = 0; i < materialCount; ++i) {
            if (useMaterials) {
                // A diffuse alpha of 0.5 skips the subset here and draws it in the translucent
                // pass. An alpha of 1.0 is drawn only here, and an alpha of 1.2 passes both tests,
                // so it is drawn in both passes.
                if (materials[i].Diffuse.a < 1.0f)
                    continue;
                device->SetMaterial(&materials[i]);
                device->SetTexture(0, textures[i]);
            }
            localMesh->DrawSubset(i);
        }
    }
    if (drawTranslucent && useMaterials) {
        for (DWORD i = 0; i < materialCount; ++i) {
            if (materials[i].Diffuse.a == 1.0f)
                continue;
            device->SetMaterial(&materials[i]);
            device->SetTexture(0, textures[i]);
            localMesh->DrawSubset(i);
        }
    }
    return S_OK;
}
