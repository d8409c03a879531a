#pragma once
#include <string>

#include "tools/mediagen/XMeshData.h"

/// Writes meshes as DirectX text files ("xof 0303txt 0032"): the templates used, then one Frame
/// with an identity FrameTransformMatrix holding the Mesh with MeshNormals (same face indices as
/// the Mesh), MeshTextureCoords and MeshMaterialList with Material and TextureFilename.
class XTextWriter {
public:
    /// The file text of `mesh`; empty with `error` set when the mesh is inconsistent (per-vertex
    /// arrays of different lengths, a face index or material index out of range, no material).
    static std::string Format(const XMeshData& mesh, std::string& error);
};
