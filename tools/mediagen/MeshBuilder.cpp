/*
 * Accumulates parallel position, normal and texture arrays, plus triangles and their per-face
 * materials, into one XMeshData. The indices AddVertex returns are what AddTriangle and AddQuad
 * take.
 */
#include "tools/mediagen/MeshBuilder.h"

uint32_t MeshBuilder::AddVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal,
                                const D3DXVECTOR2& uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.texCoords.push_back(uv);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t material) {
    const D3DXVECTOR3& pa = mesh.positions[a];
    D3DXVECTOR3 face;
    const D3DXVECTOR3 ab = mesh.positions[b] - pa;
    const D3DXVECTOR3 ac = mesh.positions[c] - pa;
    D3DXVec3Cross(&face, &ab, &ac);
    const D3DXVECTOR3 outward = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
    // The face normal (b−a)×(c−a) is compared with the summed vertex normals; a negative dot means
    // the winding faces inward, so b and c are swapped.
    if (D3DXVec3Dot(&face, &outward) < 0.0f) {
        mesh.faces.push_back({a, c, b});
    } else {
        mesh.faces.push_back({a, b, c});
    }
    mesh.faceMaterials.push_back(material);
}

void MeshBuilder::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t material) {
    AddTriangle(a, b, c, material);
    AddTriangle(a, c, d, material);
}
