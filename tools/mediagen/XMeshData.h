#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/D3DXMath.h"

/// One material of an X mesh: the fields of the X "Material" template.
struct XMaterial {
    std::array<float, 4> faceColor = {1, 1, 1, 1}; ///< diffuse r, g, b, a in [0, 1]
    float power = 0;                               ///< specular exponent
    std::array<float, 3> specular = {0, 0, 0};     ///< r, g, b in [0, 1]
    std::array<float, 3> emissive = {0, 0, 0};     ///< r, g, b in [0, 1]
    std::string textureFile;                       ///< file name relative to the texture folder; empty: none
};

/// A triangle mesh as the X writer stores it: one normal and one texture coordinate per vertex,
/// so a reader keeps exactly `positions.size()` vertices and `faces.size()` faces.
struct XMeshData {
    std::string frameName;                      ///< name of the enclosing frame
    std::string meshName;                       ///< name of the mesh
    std::vector<D3DXVECTOR3> positions;         ///< vertex positions, in the game's left-handed units
    std::vector<D3DXVECTOR3> normals;           ///< unit normal of each vertex
    std::vector<D3DXVECTOR2> texCoords;         ///< u, v of each vertex (v = 0 at the image's top row)
    std::vector<std::array<uint32_t, 3>> faces; ///< clockwise seen from outside (Direct3D front faces)
    std::vector<uint32_t> faceMaterials;        ///< material index of each face
    std::vector<XMaterial> materials;           ///< at least one
};
