#pragma once
#include <cstdint>

#include "tools/mediagen/XMeshData.h"

/// Collects vertices and triangles into an `XMeshData`, turning every triangle so that it faces
/// the way its vertex normals point (clockwise seen from outside, the Direct3D front face).
class MeshBuilder {
public:
    /// Adds a vertex; returns its index.
    uint32_t AddVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, const D3DXVECTOR2& uv);
    /// Adds the triangle (a, b, c) with `material`, swapping b and c when needed to face outward.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t material = 0);
    /// Adds the quad a, b, c, d (in order around its rim) as two triangles.
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t material = 0);

    XMeshData& Mesh() { return mesh; }

private:
    XMeshData mesh;
};
