#pragma once
// A node of a frame hierarchy: a name, a local matrix, an optional mesh, a first child and a next
// sibling. A node owns its mesh, its whole subtree and the siblings that follow it. Sibling
// chains are walked in loops, so a file with very many frames side by side cannot exhaust the
// stack; depth is bounded by the reader.
#include "platform/gfx/D3DTypes.h"
#include "platform/math/D3DXMath.h"

class Direct3DDevice;
class XMeshObject;

class XFrameNode {
public:
    /// name: copied, at most 511 bytes. The local matrix starts as identity.
    explicit XFrameNode(const char* name);
    /// Deletes the first child, the next siblings and the mesh.
    virtual ~XFrameNode();
    XFrameNode(const XFrameNode&) = delete;
    XFrameNode& operator=(const XFrameNode&) = delete;

    /// Calls callback(mesh, context) for every mesh: this node's, its subtree's, then its next
    /// siblings' (depth first, children before siblings). Always true.
    bool EnumerateMeshes(bool (*callback)(XMeshObject* mesh, void* context), void* context);
    /// The first mesh named name (case-insensitive) in the same order, or null.
    XMeshObject* FindMesh(const char* name);
    /// The first node named name (case-insensitive), this node first, or null.
    XFrameNode* FindFrame(const char* name);
    /// Copies 16 floats (row-major) into the local matrix.
    void SetLocalMatrix(const float* matrix);
    /// Destroys and deletes every mesh, child and next sibling; the node itself stays.
    void Destroy();
    /// Restore on every mesh: this node's, the children's, the next siblings'.
    void Restore(Direct3DDevice* device);
    /// Invalidate on every mesh in the same order.
    void Invalidate();
    /// Draws this node and its next siblings: each node's world is its local matrix times parent
    /// (or the device's current world when parent is null); the device's world transform is left
    /// as it was found.
    void Render(Direct3DDevice* device, bool drawOpaque, bool drawTranslucent, const D3DXMATRIX* parent);

    const char* GetName() const { return name; }
    const D3DXMATRIX& GetLocalMatrix() const { return localMatrix; }
    XMeshObject* GetMesh() const { return mesh; }
    XFrameNode* GetFirstChild() const { return firstChild; }
    XFrameNode* GetNextSibling() const { return nextSibling; }
    /// Gives the node its mesh (owned from now on); the node must have none.
    void SetMesh(XMeshObject* newMesh) { mesh = newMesh; }
    /// Inserts child (owned from now on) as the first child; the old first child becomes its
    /// next sibling.
    void InsertFirstChild(XFrameNode* child);

private:
    char name[512];
    D3DXMATRIX localMatrix;
    XMeshObject* mesh = nullptr;
    XFrameNode* nextSibling = nullptr;
    XFrameNode* firstChild = nullptr;
};
