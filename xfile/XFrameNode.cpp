/*
 * Implements a frame tree in which each node links to a first child and a next sibling. Search,
 * mesh enumeration, device restore and invalidate, and drawing walk a node's sibling chain in a
 * loop. Each of them recurses only into first children. Ownership runs down and along: deleting a
 * node frees its mesh, its subtree and the siblings after it. Destroy frees the same things but
 * keeps the node itself.
 */
#include "xfile/XFrameNode.h"

#include "platform/gfx/Direct3DDevice.h"
#include "xfile/CopyName.h"
#include "xfile/XMeshObject.h"

#include <cstring>
#include <strings.h>

XFrameNode::XFrameNode(const char* name_) {
    // CopyName bounds the copy by the 512-byte name array.
    CopyName(name, sizeof name, name_);
    D3DXMatrixIdentity(&localMatrix);
}

XFrameNode::~XFrameNode() {
    delete firstChild;
    delete mesh;
    // Unlink the sibling chain first so each sibling's destructor sees no siblings of its own.
    XFrameNode* sibling = nextSibling;
    while (sibling != nullptr) {
        XFrameNode* following = sibling->nextSibling;
        sibling->nextSibling = nullptr;
        delete sibling;
        sibling = following;
    }
}

// The callback's return value is not used, and every mesh is visited.
bool XFrameNode::EnumerateMeshes(bool (*callback)(XMeshObject*, void*), void* context) {
    for (XFrameNode* node = this; node != nullptr; node = node->nextSibling) {
        if (node->mesh != nullptr)
            callback(node->mesh, context);
        if (node->firstChild != nullptr)
            node->firstChild->EnumerateMeshes(callback, context);
    }
    return true;
}

XMeshObject* XFrameNode::FindMesh(const char* meshName) {
    for (XFrameNode* node = this; node != nullptr; node = node->nextSibling) {
        if (node->mesh != nullptr && strcasecmp(node->mesh->GetName(), meshName) == 0)
            return node->mesh;
        if (node->firstChild != nullptr)
            if (XMeshObject* found = node->firstChild->FindMesh(meshName))
                return found;
    }
    return nullptr;
}

XFrameNode* XFrameNode::FindFrame(const char* frameName) {
    for (XFrameNode* node = this; node != nullptr; node = node->nextSibling) {
        // The comparison ignores case, so "Root" and "root" match.
        if (strcasecmp(node->name, frameName) == 0)
            return node;
        if (node->firstChild != nullptr)
            if (XFrameNode* found = node->firstChild->FindFrame(frameName))
                return found;
    }
    return nullptr;
}

void XFrameNode::SetLocalMatrix(const float* matrix) {
    std::memcpy(localMatrix.m, matrix, sizeof localMatrix.m);
}

void XFrameNode::InsertFirstChild(XFrameNode* child) {
    // The new child goes before the old first child, so children end up in the reverse order of
    // insertion.
    child->nextSibling = firstChild;
    firstChild = child;
}

void XFrameNode::Destroy() {
    if (mesh != nullptr)
        mesh->Destroy();
    if (firstChild != nullptr)
        firstChild->Destroy();
    // The siblings' Destroy clears their own children; deleting the chain is the destructor's.
    for (XFrameNode* node = nextSibling; node != nullptr; node = node->nextSibling) {
        if (node->mesh != nullptr)
            node->mesh->Destroy();
        if (node->firstChild != nullptr)
            node->firstChild->Destroy();
    }
    delete mesh;
    mesh = nullptr;
    delete firstChild;
    firstChild = nullptr;
    XFrameNode* sibling = nextSibling;
    // nextSibling is cleared before the chain is deleted, so this node no longer points at freed
    // siblings.
    nextSibling = nullptr;
    while (sibling != nullptr) {
        XFrameNode* following = sibling->nextSibling;
        sibling->nextSibling = nullptr;
        delete sibling;
        sibling = following;
    }
}

void XFrameNode::Restore(Direct3DDevice* device) {
    for (XFrameNode* node = this; node != nullptr; node = node->nextSibling) {
        if (node->mesh != nullptr)
            node->mesh->Restore(device);
        if (node->firstChild != nullptr)
            node->firstChild->Restore(device);
    }
}

void XFrameNode::Invalidate() {
    for (XFrameNode* node = this; node != nullptr; node = node->nextSibling) {
        if (node->mesh != nullptr)
            node->mesh->Invalidate();
        if (node->firstChild != nullptr)
            node->firstChild->Invalidate();
    }
}

void XFrameNode::Render(Direct3DDevice* device, bool drawOpaque, bool drawTranslucent,
                        const D3DXMATRIX* parent) {
    D3DXMATRIX saved;
    if (parent != nullptr)
        saved = *parent;
    else
        device->GetTransform(D3DTS_WORLD, &saved);
    for (XFrameNode* node = this; node != nullptr; node = node->nextSibling) {
        D3DXMATRIX combined;
        // Every sibling starts from the same saved matrix, because the world is reset to it after
        // each node.
        D3DXMatrixMultiply(&combined, &node->localMatrix, &saved);
        device->SetTransform(D3DTS_WORLD, &combined);
        // A mesh without a device copy draws nothing; the frame goes on.
        if (node->mesh != nullptr)
            node->mesh->Render(device, drawOpaque, drawTranslucent);
        if (node->firstChild != nullptr)
            node->firstChild->Render(device, drawOpaque, drawTranslucent, &combined);
        device->SetTransform(D3DTS_WORLD, &saved);
    }
}
