#pragma once
// The base of the nodes that own geometry (kind Mesh): vertex and index counts, the vertex format,
// and the default-pool vertex and index buffers of the classes that draw from buffers. The bytes
// uploaded into the buffers are kept, so the buffers can be released before a device reset and
// rebuilt after it.
#include "animation/SceneNode.h"
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <vector>

class Direct3DIndexBuffer;
class Direct3DVertexBuffer;

class MeshNode : public SceneNode {
public:
    /// A node of kind Mesh with the object's merged vertex and triangle counts. A mesh without
    /// vertices or without triangles is not drawn (a log line says so).
    MeshNode(Direct3DDevice* device, const ModelObject& object);
    /// Releases the buffers.
    ~MeshNode() override;

    /// Releases the default-pool buffers; call before the device is reset.
    void InvalidateDeviceObjects();
    /// Re-creates the buffers from the kept bytes after a reset (nothing for a node that draws
    /// without buffers). S_OK, or the device's failure (the node then draws nothing).
    HRESULT RestoreDeviceObjects();

    /// Whether the node has geometry it can draw.
    bool Drawable() const { return drawable; }
    UINT VertexCount() const { return vertexCount; }
    UINT FaceCount() const { return faceCount; }
    DWORD Fvf() const { return fvf; }
    /// D3DFMT_INDEX16 or D3DFMT_INDEX32, chosen by the device's maximum vertex index.
    D3DFORMAT IndexFormat() const { return indexFormat; }

protected:
    /// Keeps `bytes` as the vertex buffer's content and creates both buffers.
    void CreateBuffers(std::vector<std::uint8_t> bytes);
    /// Whether both buffers exist (they are created together and released together).
    bool HasBuffers() const { return vertexBuffer != nullptr; }
    /// Binds the buffers and draws every triangle; stride is the vertex size in bytes.
    void DrawBuffers(UINT stride);

    UINT vertexCount; ///< number of merged vertices
    UINT faceCount;   ///< number of triangles
    DWORD fvf = 0;
    Direct3DVertexBuffer* vertexBuffer = nullptr; ///< owned; null when the node draws from memory
    Direct3DIndexBuffer* indexBuffer = nullptr;   ///< owned; null when the node draws from memory
    /// The triangles' indices, 16- or 32-bit by indexFormat (what an index buffer receives, or
    /// what a draw from memory reads).
    std::vector<std::uint8_t> indexData;
    D3DFORMAT indexFormat = D3DFMT_INDEX16;
    bool drawable = false;

private:
    std::vector<std::uint8_t> vertexData; ///< content of vertexBuffer
};
