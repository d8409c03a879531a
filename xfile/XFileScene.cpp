/*
 * Builds a frame tree from a parsed X file and draws it. LoadFromFile and LoadFromResource each
 * get the bytes, let an XFileDocument parse them and hand the document to LoadDocument.
 * LoadDocument walks the top-level objects, and LoadDataObject recurses through frames, attaching
 * meshes through LoadMeshObject. Each load clears loadError first, and every failure path leaves a
 * message there. Render draws the tree in two passes, opaque then translucent, covering the root's
 * own mesh and every frame under it.
 */
#include "xfile/XFileScene.h"

#include "platform/gfx/Direct3DDevice.h"
#include "shell/CopyBounded.h"
#include "shell/MediaSearch.h"
#include "xfile/D3DXLoadMeshFromX.h"
#include "xfile/ModuleResource.h"
#include "xfile/XFileData.h"
#include "xfile/XFileDocument.h"
#include "xfile/XMeshObject.h"

#include <new>

namespace {

constexpr int kPathLength = 260;
// Matches the 512-byte name buffer of XFrameNode, so names copied here fit there.
constexpr int kNameLength = 512;

} // namespace

XFileScene::XFileScene(const char* frameName) : XFrameNode(frameName) {}

HRESULT XFileScene::LoadFromFile(Direct3DDevice* device, const char* fileName) {
    loadError.clear();
    char found[kPathLength];
    char path[kPathLength];
    // A file the search does not find is opened by its own name, so the message names it.
    if (FAILED(LocateMediaFile(found, kPathLength, fileName)))
        CopyBounded(found, fileName, kPathLength);
    CopyBounded(path, found, kPathLength);
    XFileDocument document;
    const HRESULT hr = document.LoadFromFile(path);
    if (FAILED(hr)) {
        loadError = document.Error();
        return hr;
    }
    return LoadDocument(device, document);
}

HRESULT XFileScene::LoadFromResource(Direct3DDevice* device, const char* resourceName,
                                     const char* resourceType) {
    loadError.clear();
    char type[kPathLength];
    // The type is copied into a bounded local buffer; a failed copy is reported the same way as a
    // missing name.
    if (resourceName == nullptr || FAILED(CopyBounded(type, resourceType, kPathLength))) {
        loadError = "no resource name or type given";
        return E_INVALIDARG;
    }
    const void* data = nullptr;
    std::size_t size = 0;
    if (!FindModuleResource(resourceName, type, &data, &size)) {
        loadError = std::string("no resource ") + resourceName + " of type " + type + " in the program";
        return E_FILE_NOT_FOUND;
    }
    XFileDocument document;
    const HRESULT hr = document.LoadFromMemory(data, size, std::string("resource ") + resourceName);
    if (FAILED(hr)) {
        loadError = document.Error();
        return hr;
    }
    return LoadDocument(device, document);
}

HRESULT XFileScene::LoadDocument(Direct3DDevice* device, const XFileDocument& document) {
    // Objects load in file order with the scene itself as parent, so top-level matrices and meshes
    // apply to the root. The first failure ends the walk with E_FAIL, whatever code the object
    // returned.
    for (const XFileData* object : document.GetTopLevel()) {
        if (FAILED(LoadDataObject(device, object, this)))
            return E_FAIL;
    }
    return S_OK;
}

HRESULT XFileScene::LoadDataObject(Direct3DDevice* device, const XFileData* data, XFrameNode* parent) {
    const XGuid& type = data->GetType();
    // Objects of any other type, and everything nested in them, are passed over with S_OK.
    if (type == TID_D3DRMMesh) {
        const HRESULT hr = LoadMeshObject(device, data, parent);
        if (FAILED(hr))
            return hr;
    }
    if (type == TID_D3DRMFrameTransformMatrix) {
        const std::vector<double>& numbers = data->GetNumbers();
        // Only the first 16 numbers are used; a longer list is accepted and the rest ignored. The
        // matrix goes to parent, which is the frame holding it, or the root at top level.
        if (numbers.size() < 16) {
            loadError = "FrameTransformMatrix in frame \"" + std::string(parent->GetName()) + "\" holds " +
                        std::to_string(numbers.size()) + " numbers, 16 needed";
            return E_FAIL;
        }
        float matrix[16];
        for (int i = 0; i < 16; ++i)
            matrix[i] = static_cast<float>(numbers[i]);
        parent->SetLocalMatrix(matrix);
    }
    if (type == TID_D3DRMFrame) {
        char frameName[kNameLength];
        CopyBounded(frameName, data->GetName().c_str(), kNameLength);
        XFrameNode* frame = new (std::nothrow) XFrameNode(frameName);
        if (frame == nullptr)
            return E_OUTOFMEMORY;
        // The frame joins the tree before its children load, so a child that fails leaves this
        // frame, partly filled, in place. Inserting at the front puts later frames ahead of
        // earlier ones.
        parent->InsertFirstChild(frame);
        // References to other objects are not data objects of this frame and are passed over.
        for (const XFileData::Child& child : data->GetChildren()) {
            if (child.isReference || child.object == nullptr)
                continue;
            const HRESULT hr = LoadDataObject(device, child.object, frame);
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

HRESULT XFileScene::LoadMeshObject(Direct3DDevice* device, const XFileData* data, XFrameNode* parent) {
    // A node holds at most one mesh, so a frame with two mesh objects fails the load.
    if (parent->GetMesh() != nullptr) {
        loadError = "frame \"" + std::string(parent->GetName()) + "\" holds a second mesh \"" +
                    data->GetName() + "\"";
        return E_FAIL;
    }
    char meshName[kNameLength];
    CopyBounded(meshName, data->GetName().c_str(), kNameLength);
    XMeshObject* meshObject = new (std::nothrow) XMeshObject(meshName);
    if (meshObject == nullptr)
        return E_OUTOFMEMORY;
    // The node owns the mesh from here on, so the mesh is freed with the tree even when loading
    // its data fails.
    parent->SetMesh(meshObject);
    // A mesh that fails to load stays empty and draws nothing; the file goes on loading.
    meshObject->LoadFromData(device, data);
    return S_OK;
}

HRESULT XFileScene::Render(Direct3DDevice* device, const D3DXMATRIX* matrix) {
    D3DXMATRIX saved;
    if (matrix != nullptr)
        saved = *matrix;
    else
        device->GetTransform(D3DTS_WORLD, &saved);
    // The root's local matrix is multiplied onto saved, which is the caller's matrix or the
    // device's current world.
    D3DXMATRIX combined;
    D3DXMatrixMultiply(&combined, &saved, &GetLocalMatrix());
    device->SetTransform(D3DTS_WORLD, &combined);
    // A mesh outside every frame belongs to the root and is drawn with the root's matrix.
    if (GetMesh() != nullptr)
        GetMesh()->Render(device, true, false);
    if (GetFirstChild() != nullptr)
        GetFirstChild()->Render(device, true, false, &combined);
    // Blending is turned on only for the second pass, which draws the translucent subsets of the
    // root's mesh and of every frame under it.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (GetMesh() != nullptr) {
        // The world is set back to the root's combined matrix before the root's translucent
        // subsets are drawn.
        device->SetTransform(D3DTS_WORLD, &combined);
        GetMesh()->Render(device, false, true);
    }
    if (GetFirstChild() != nullptr)
        GetFirstChild()->Render(device, false, true, &combined);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The world is left at saved, which is the passed matrix when one is given.
    device->SetTransform(D3DTS_WORLD, &saved);
    return S_OK;
}
