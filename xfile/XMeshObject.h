#pragma once
// One mesh of an X file with its materials and textures: a system-memory copy as loaded and a
// device copy made by Restore, drawn subset by subset in an opaque and a translucent pass.
#include "platform/gfx/D3DTypes.h"

class Direct3DDevice;
class Direct3DTexture;
class D3DXBuffer;
class D3DXMesh;
class XFileData;

class XMeshObject {
public:
    /// name: copied, at most 511 bytes.
    explicit XMeshObject(const char* name);
    /// Runs Destroy.
    virtual ~XMeshObject();
    XMeshObject(const XMeshObject&) = delete;
    XMeshObject& operator=(const XMeshObject&) = delete;

    /// Loads the file (found by the media search) into the system-memory mesh, optimises it and
    /// loads the textures its materials name. Returns the loader's failure code.
    HRESULT LoadFromFile(Direct3DDevice* device, const char* fileName);
    /// As LoadFromFile, from one Mesh data object of an open X file.
    HRESULT LoadFromData(Direct3DDevice* device, const XFileData* data);
    /// Converts both meshes to the vertex format fvf and recomputes their normals.
    HRESULT SetVertexFormat(Direct3DDevice* device, DWORD fvf);
    /// Makes the device copy; E_FAIL when nothing is loaded.
    HRESULT Restore(Direct3DDevice* device);
    /// Releases the device copy.
    HRESULT Invalidate();
    /// Releases both meshes, the textures and the materials.
    HRESULT Destroy();
    /// Draws the device copy: opaque subsets (diffuse alpha >= 1) and/or translucent ones (alpha
    /// != 1). E_FAIL when there is no device copy.
    HRESULT Render(Direct3DDevice* device, bool drawOpaque, bool drawTranslucent);

    const char* GetName() const { return name; }
    D3DXMesh* GetSysMemMesh() const { return sysMemMesh; }
    D3DXMesh* GetLocalMesh() const { return localMesh; }
    /// Number of subsets (materials).
    DWORD GetMaterialCount() const { return materialCount; }
    /// Material of each subset; null when there are none.
    const D3DMATERIAL9* GetMaterials() const { return materials; }
    /// Texture of each subset (entries null when none); null when there are no subsets.
    Direct3DTexture* const* GetTextures() const { return textures; }
    /// Whether Render sets each subset's material and texture (true at construction).
    void SetUseMaterials(bool use) { useMaterials = use; }

private:
    HRESULT TakeLoadedMesh(Direct3DDevice* device, D3DXBuffer* adjacency, D3DXBuffer* materialBuffer);

    char name[512];
    D3DXMesh* sysMemMesh = nullptr;
    D3DXMesh* localMesh = nullptr;
    DWORD materialCount = 0;
    D3DMATERIAL9* materials = nullptr;
    Direct3DTexture** textures = nullptr;
    bool useMaterials = true;
};
