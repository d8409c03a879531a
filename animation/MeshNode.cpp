/*
 * Holds a mesh's counts, its triangle indices packed at the device's index width, and the
 * default-pool buffers that derived nodes fill. The constructor checks the counts and index width
 * and marks the node drawable. A derived class then hands its vertex bytes to CreateBuffers, which
 * keeps them and uploads both buffers. RestoreDeviceObjects repeats that upload after a device
 * reset.
 */
#include "animation/MeshNode.h"

#include "log/Logger.h"
#include "platform/gfx/Direct3DDevice.h"

#include <cstring>

MeshNode::MeshNode(Direct3DDevice* owner, const ModelObject& object)
    : SceneNode(owner, object), vertexCount(static_cast<UINT>(object.m_mergedvertex.size())),
      faceCount(static_cast<UINT>(object.m_mergedindex.size())) {
    kind = NodeKind::Mesh;
    if (vertexCount == 0 || faceCount == 0) {
        if (g_pLog != nullptr) {
            g_pLog->Log("mesh %d has %u vertices and %u triangles: it is not drawn", id, vertexCount,
                        faceCount);
        }
        return;
    }
    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);
    indexFormat = caps.MaxVertexIndex <= 0xFFFF ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    // With 16-bit indices, 65536 vertices still fit because their highest index is 65535; 65537 do
    // not.
    if (indexFormat == D3DFMT_INDEX16 && vertexCount > 0x10000) {
        if (g_pLog != nullptr) {
            g_pLog->Log(
                "mesh %d has %u vertices, more than 16-bit indices reach on this device: it is not drawn", id,
                vertexCount);
        }
        return;
    }
    const std::size_t width = indexFormat == D3DFMT_INDEX16 ? 2 : 4;
    indexData.resize(std::size_t(faceCount) * 3 * width);
    std::uint8_t* out = indexData.data();
    for (const auto& triangle : object.m_mergedindex) {
        for (const std::int32_t index : triangle) {
            if (width == 2) {
                // Merged indices lie below vertexCount, so with at most 0x10000 vertices the cast
                // to 16 bits loses nothing.
                const std::uint16_t narrow = static_cast<std::uint16_t>(index);
                std::memcpy(out, &narrow, 2);
            } else {
                const std::uint32_t wide = static_cast<std::uint32_t>(index);
                std::memcpy(out, &wide, 4);
            }
            out += width;
        }
    }
    // Set only after every check passes; each early return leaves the node undrawable with no
    // index data.
    drawable = true;
}

MeshNode::~MeshNode() {
    InvalidateDeviceObjects();
}

void MeshNode::InvalidateDeviceObjects() {
    if (vertexBuffer != nullptr) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    if (indexBuffer != nullptr) {
        indexBuffer->Release();
        indexBuffer = nullptr;
    }
}

HRESULT MeshNode::RestoreDeviceObjects() {
    // Nothing is created until CreateBuffers has supplied vertex bytes, and nothing ever for an
    // undrawable node.
    if (!drawable || vertexData.empty()) {
        return S_OK;
    }
    // Releasing first keeps a repeated call from leaking the previous buffers.
    InvalidateDeviceObjects();
    const UINT vertexBytes = static_cast<UINT>(vertexData.size());
    const UINT indexBytes = static_cast<UINT>(indexData.size());
    void* p = nullptr;
    HRESULT hr = device->CreateVertexBuffer(vertexBytes, 0, fvf, D3DPOOL_DEFAULT, &vertexBuffer, nullptr);
    // Each step runs only while hr still reports success, so hr ends as the first failure.
    if (SUCCEEDED(hr) && SUCCEEDED(hr = vertexBuffer->Lock(0, vertexBytes, &p, 0))) {
        std::memcpy(p, vertexData.data(), vertexBytes);
        hr = vertexBuffer->Unlock();
    }
    if (SUCCEEDED(hr)) {
        hr = device->CreateIndexBuffer(indexBytes, 0, indexFormat, D3DPOOL_DEFAULT, &indexBuffer, nullptr);
    }
    if (SUCCEEDED(hr) && SUCCEEDED(hr = indexBuffer->Lock(0, indexBytes, &p, 0))) {
        std::memcpy(p, indexData.data(), indexBytes);
        hr = indexBuffer->Unlock();
    }
    // Both buffers are dropped on any failure, so HasBuffers is false and the pair exists only
    // when complete.
    if (FAILED(hr)) {
        InvalidateDeviceObjects();
        if (g_pLog != nullptr) {
            g_pLog->Log("mesh %d: cannot create its vertex and index buffers (0x%08X): it is not drawn", id,
                        static_cast<unsigned>(hr));
        }
    }
    return hr;
}

void MeshNode::CreateBuffers(std::vector<std::uint8_t> bytes) {
    vertexData = std::move(bytes);
    RestoreDeviceObjects();
}

void MeshNode::DrawBuffers(UINT stride) {
    device->SetStreamSource(0, vertexBuffer, 0, stride);
    device->SetFVF(fvf);
    device->SetIndices(indexBuffer);
    // Draws faceCount triangles whose indices reach vertices 0 to vertexCount − 1; fvf is whatever
    // the derived class set.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, faceCount);
}
