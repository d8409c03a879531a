/*
 * Turns one XMeshData into the text of a DirectX X file. Format first runs Validate, so every
 * count and index it writes is known to be in range, then appends the header, the fixed template
 * block and one Frame holding the Mesh. AppendVectors and AppendFaces write the counted arrays
 * shared by Mesh and MeshNormals, and Separator supplies the X array punctuation for every list.
 * Output is built in one string through AppendFormat, in the order the templates declare their
 * members.
 */
#include "tools/mediagen/XTextWriter.h"

#include "tools/mediagen/TextFormat.h"

#include <algorithm>

namespace {

// Written verbatim after the header so a reader knows each data object's layout; Material, Mesh
// and Frame end in "[...]", which lets TextureFilename, the Mesh children and the Mesh sit inside
// them.
const char* const kTemplates = R"(template Vector {
 <3d82ab5e-62da-11cf-ab39-0020af71e433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}

template Coords2d {
 <f6f23f44-7686-11cf-8f52-0040333594a3>
 FLOAT u;
 FLOAT v;
}

template Matrix4x4 {
 <f6f23f45-7686-11cf-8f52-0040333594a3>
 array FLOAT matrix[16];
}

template ColorRGBA {
 <35ff44e0-6c7c-11cf-8f52-0040333594a3>
 FLOAT red;
 FLOAT green;
 FLOAT blue;
 FLOAT alpha;
}

template ColorRGB {
 <d3e16e81-7835-11cf-8f52-0040333594a3>
 FLOAT red;
 FLOAT green;
 FLOAT blue;
}

template TextureFilename {
 <a42790e1-7810-11cf-8f52-0040333594a3>
 STRING filename;
}

template Material {
 <3d82ab4d-62da-11cf-ab39-0020af71e433>
 ColorRGBA faceColor;
 FLOAT power;
 ColorRGB specularColor;
 ColorRGB emissiveColor;
 [...]
}

template MeshFace {
 <3d82ab5f-62da-11cf-ab39-0020af71e433>
 DWORD nFaceVertexIndices;
 array DWORD faceVertexIndices[nFaceVertexIndices];
}

template MeshTextureCoords {
 <f6f23f40-7686-11cf-8f52-0040333594a3>
 DWORD nTextureCoords;
 array Coords2d textureCoords[nTextureCoords];
}

template MeshMaterialList {
 <f6f23f42-7686-11cf-8f52-0040333594a3>
 DWORD nMaterials;
 DWORD nFaceIndexes;
 array DWORD faceIndexes[nFaceIndexes];
 [Material <3d82ab4d-62da-11cf-ab39-0020af71e433>]
}

template MeshNormals {
 <f6f23f43-7686-11cf-8f52-0040333594a3>
 DWORD nNormals;
 array Vector normals[nNormals];
 DWORD nFaceNormals;
 array MeshFace faceNormals[nFaceNormals];
}

template Mesh {
 <3d82ab44-62da-11cf-ab39-0020af71e433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 DWORD nFaces;
 array MeshFace faces[nFaces];
 [...]
}

template FrameTransformMatrix {
 <f6f23f41-7686-11cf-8f52-0040333594a3>
 Matrix4x4 frameMatrix;
}

template Frame {
 <3d82ab46-62da-11cf-ab39-0020af71e433>
 [...]
}

)";

/// Element separator of an X array: "," between elements, ";" after the last.
const char* Separator(size_t i, size_t count) {
    // For a count of 3, elements 0 and 1 get "," and element 2 gets ";"; callers only ask for i
    // below count.
    return i + 1 < count ? "," : ";";
}

void AppendVectors(std::string& out, const std::vector<D3DXVECTOR3>& list, const char* indent) {
    // The count comes first, then one "x;y;z;" per vector with its separator; an empty list writes
    // just "0;".
    AppendFormat(out, "%s%zu;\n", indent, list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        AppendFormat(out, "%s%.6f;%.6f;%.6f;%s\n", indent, list[i].x, list[i].y, list[i].z,
                     Separator(i, list.size()));
    }
}

// Used for both the Mesh faces and the MeshNormals faces, because normals are stored one per
// vertex, so each normal face uses the same indices as its vertex face.
void AppendFaces(std::string& out, const XMeshData& mesh, const char* indent) {
    AppendFormat(out, "%s%zu;\n", indent, mesh.faces.size());
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        const auto& f = mesh.faces[i];
        // Every face is a triangle, so the per-face index count is always written as 3, e.g.
        // "3;0,1,2;,".
        AppendFormat(out, "%s3;%u,%u,%u;%s\n", indent, f[0], f[1], f[2], Separator(i, mesh.faces.size()));
    }
}

// Checks run in this order and the first failure sets `error` and stops, so only one reason is
// ever reported.
bool Validate(const XMeshData& mesh, std::string& error) {
    const size_t n = mesh.positions.size();
    if (mesh.normals.size() != n || mesh.texCoords.size() != n) {
        error = "mesh " + mesh.meshName + ": positions, normals and texture coordinates differ in count";
        return false;
    }
    if (mesh.faceMaterials.size() != mesh.faces.size() || mesh.materials.empty()) {
        error = "mesh " + mesh.meshName + ": needs one material index per face and at least one material";
        return false;
    }
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        for (uint32_t index : mesh.faces[i]) {
            // Each of the three corners must name an existing vertex; normals and texture
            // coordinates share the index because their counts were checked equal to the vertex
            // count.
            if (index >= n) {
                error = "mesh " + mesh.meshName + ": face " + std::to_string(i) + " names vertex " +
                        std::to_string(index) + " of " + std::to_string(n);
                return false;
            }
        }
        // Material indices are checked in the same loop, which is safe because faceMaterials was
        // already checked to have one entry per face.
        if (mesh.faceMaterials[i] >= mesh.materials.size()) {
            error = "mesh " + mesh.meshName + ": face " + std::to_string(i) + " names a missing material";
            return false;
        }
    }
    return true;
}

} // namespace

// On failure the result is empty; a valid mesh always yields at least the header, so an empty
// string means failure.
std::string XTextWriter::Format(const XMeshData& mesh, std::string& error) {
    if (!Validate(mesh, error)) {
        return {};
    }
    // The header declares text format with 32-bit floats; the blank line separates it from the
    // templates.
    std::string out = "xof 0303txt 0032\n\n";
    out += kTemplates;
    AppendFormat(out, "Frame %s {\n", mesh.frameName.c_str());
    // Identity matrix as 16 values; ";;" ends the float array and then the Matrix4x4 member.
    out += " FrameTransformMatrix {\n"
           "  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
           "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n"
           " }\n\n";
    AppendFormat(out, " Mesh %s {\n", mesh.meshName.c_str());
    AppendVectors(out, mesh.positions, "  ");
    AppendFaces(out, mesh, "  ");
    // MeshNormals is nested inside the Mesh, so it follows the Mesh faces before the Mesh closes.
    out += "\n  MeshNormals {\n";
    AppendVectors(out, mesh.normals, "   ");
    AppendFaces(out, mesh, "   ");
    out += "  }\n\n  MeshTextureCoords {\n";
    AppendFormat(out, "   %zu;\n", mesh.texCoords.size());
    for (size_t i = 0; i < mesh.texCoords.size(); ++i) {
        AppendFormat(out, "   %.6f;%.6f;%s\n", mesh.texCoords[i].x, mesh.texCoords[i].y,
                     Separator(i, mesh.texCoords.size()));
    }
    out += "  }\n\n  MeshMaterialList {\n";
    // nMaterials comes before nFaceIndexes, matching the MeshMaterialList template.
    AppendFormat(out, "   %zu;\n   %zu;\n", mesh.materials.size(), mesh.faceMaterials.size());
    for (size_t i = 0; i < mesh.faceMaterials.size(); ++i) {
        AppendFormat(out, "   %u%s\n", mesh.faceMaterials[i], Separator(i, mesh.faceMaterials.size()));
    }
    // Materials are nested in index order, so face material index k names the k-th Material
    // written here.
    for (const XMaterial& m : mesh.materials) {
        out += "\n   Material {\n";
        // The doubled ";" closes the ColorRGBA member as well as its last float; the ColorRGB
        // lines below do the same.
        AppendFormat(out, "    %.6f;%.6f;%.6f;%.6f;;\n", m.faceColor[0], m.faceColor[1], m.faceColor[2],
                     m.faceColor[3]);
        AppendFormat(out, "    %.6f;\n", m.power);
        AppendFormat(out, "    %.6f;%.6f;%.6f;;\n", m.specular[0], m.specular[1], m.specular[2]);
        AppendFormat(out, "    %.6f;%.6f;%.6f;;\n", m.emissive[0], m.emissive[1], m.emissive[2]);
        // An empty file name leaves out TextureFilename, so the material has no texture.
        if (!m.textureFile.empty()) {
            AppendFormat(out, "\n    TextureFilename {\n     \"%s\";\n    }\n", m.textureFile.c_str());
        }
        out += "   }\n";
    }
    // Closes MeshMaterialList, then the Mesh, then the Frame.
    out += "  }\n }\n}\n";
    return out;
}
