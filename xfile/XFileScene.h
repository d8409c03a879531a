#pragma once
// A whole X file as a frame hierarchy: the root node, whose children are the file's top-level
// frames (later frames first). Meshes outside any frame belong to the root. Rendering draws
// the opaque subsets of every mesh, then the translucent ones with alpha blending.
#include "xfile/XFrameNode.h"

#include <string>

class XFileData;
class XFileDocument;

class XFileScene : public XFrameNode {
public:
    /// name: the root node's name.
    explicit XFileScene(const char* name = "");

    /// Loads the file found by the media search. Stops at the first object that fails (what was
    /// built until then stays in the tree). The reader's failure code when the file cannot be
    /// read; E_FAIL when an object fails.
    HRESULT LoadFromFile(Direct3DDevice* device, const char* fileName);
    /// As LoadFromFile, from data built into the program (see ModuleResource.h).
    HRESULT LoadFromResource(Direct3DDevice* device, const char* resourceName, const char* resourceType);
    /// Draws the hierarchy under matrix (or the device's current world) times the root's local
    /// matrix: opaque subsets, then translucent ones with SRCALPHA/INVSRCALPHA blending. The
    /// world transform and blending are restored afterwards.
    HRESULT Render(Direct3DDevice* device, const D3DXMATRIX* matrix);
    using XFrameNode::Render;

    /// Why the last load failed ("<file>: <problem>"); empty after a success.
    const std::string& GetLoadError() const { return loadError; }

private:
    HRESULT LoadDocument(Direct3DDevice* device, const XFileDocument& document);
    HRESULT LoadDataObject(Direct3DDevice* device, const XFileData* data, XFrameNode* parent);
    HRESULT LoadMeshObject(Direct3DDevice* device, const XFileData* data, XFrameNode* parent);

    std::string loadError;
};
