/*
 * Checks XTextWriter::Format on a unit quad. The formatted text is written to a scratch file and
 * loaded with the mesh loader to confirm its counts, material and vertex positions. The quad's
 * triangles are checked for clockwise winding. Deliberately broken copies must be refused with a
 * reason.
 */
#include "tools/mediagen/XTextWriter.h"

#include "tests/ScratchFiles.h"
#include "tools/mediagen/MeshBuilder.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace {

/// A unit quad made of two triangles (4 vertices) with one textured material.
XMeshData Quad() {
    MeshBuilder b;
    // AddVertex returns the new vertex's index. AddQuad turns the four indices into two triangles,
    // which the loader check expects.
    const uint32_t v0 = b.AddVertex({0, 0, 0}, {0, 1, 0}, {0, 0});
    const uint32_t v1 = b.AddVertex({1, 0, 0}, {0, 1, 0}, {1, 0});
    const uint32_t v2 = b.AddVertex({1, 0, 1}, {0, 1, 0}, {1, 1});
    const uint32_t v3 = b.AddVertex({0, 0, 1}, {0, 1, 0}, {0, 1});
    b.AddQuad(v0, v1, v2, v3);
    XMeshData mesh = b.Mesh();
    mesh.frameName = "quad";
    mesh.meshName = "quad_mesh";
    XMaterial material;
    // The distinct green value 0.25 is what the material check reads back.
    material.faceColor = {0.5f, 0.25f, 1.0f, 1.0f};
    material.textureFile = "quad.tga";
    mesh.materials.push_back(material);
    return mesh;
}

// Owns the loader's outputs and releases them in its destructor, so an ASSERT that returns early
// does not leak them.
struct LoadedMesh {
    D3DXMesh* mesh = nullptr;
    D3DXBuffer* materials = nullptr;
    DWORD materialCount = 0;
    // Starts as E_FAIL so a mesh that was never loaded reads as a failure.
    HRESULT hr = E_FAIL;
    ~LoadedMesh() {
        if (mesh != nullptr) {
            mesh->Release();
        }
        if (materials != nullptr) {
            materials->Release();
        }
    }
};

void Load(const std::string& text, LoadedMesh& out) {
    // The same scratch name is reused, so each call overwrites the previous text.
    const std::string path = scratch::Write("mesh.x", text);
    out.hr = D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, nullptr, &out.materials, nullptr,
                                &out.materialCount, &out.mesh);
}

TEST(XTextWriterTest, WrittenMeshLoadsWithItsVerticesFacesAndMaterial) {
    std::string error;
    const std::string text = XTextWriter::Format(Quad(), error);
    ASSERT_FALSE(text.empty()) << error;
    // rfind with position 0 only matches at the start, so this is a prefix test for the
    // text-format header.
    EXPECT_EQ(text.rfind("xof 0303txt 0032\n", 0), 0u);

    LoadedMesh loaded;
    Load(text, loaded);
    ASSERT_EQ(loaded.hr, S_OK) << D3DXGetLastLoadError();
    EXPECT_EQ(loaded.mesh->GetNumVertices(), 4u);
    EXPECT_EQ(loaded.mesh->GetNumFaces(), 2u);
    ASSERT_EQ(loaded.materialCount, 1u);
    const auto* material = static_cast<const D3DXMATERIAL*>(loaded.materials->GetBufferPointer());
    EXPECT_STREQ(material->pTextureFilename, "quad.tga");
    EXPECT_FLOAT_EQ(material->MatD3D.Diffuse.g, 0.25f);

    void* data = nullptr;
    ASSERT_EQ(loaded.mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), S_OK);
    // Vertex 2 was added at (1, 0, 1). Its x and z are the first and third floats, which assumes
    // the position comes first in each vertex.
    const auto* v2 = reinterpret_cast<const float*>(static_cast<const char*>(data) +
                                                    2 * loaded.mesh->GetNumBytesPerVertex());
    EXPECT_FLOAT_EQ(v2[0], 1.0f);
    EXPECT_FLOAT_EQ(v2[2], 1.0f);
    loaded.mesh->UnlockVertexBuffer();
}

TEST(XTextWriterTest, TrianglesFaceTheirNormalsClockwise) {
    // Seen from above (+y) the quad's faces must turn clockwise: (b - a) x (c - a) points up.
    const XMeshData mesh = Quad();
    for (const auto& f : mesh.faces) {
        const D3DXVECTOR3 ab = mesh.positions[f[1]] - mesh.positions[f[0]];
        const D3DXVECTOR3 ac = mesh.positions[f[2]] - mesh.positions[f[0]];
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &ab, &ac);
        EXPECT_GT(n.y, 0.0f);
    }
}

TEST(XTextWriterTest, InconsistentMeshesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        void (*spoil)(XMeshData&);
        const char* message;
    };
    // Each case breaks one rule of a valid quad. Format must then return empty text and an error
    // containing the phrase. A face index of 4 is out of range because only indices 0 to 3 exist.
    const Case cases[] = {
        {"missing normal", [](XMeshData& m) { m.normals.pop_back(); }, "differ in count"},
        {"face beyond the vertices", [](XMeshData& m) { m.faces[1][2] = 4; }, "names vertex 4 of 4"},
        {"no material", [](XMeshData& m) { m.materials.clear(); }, "at least one material"},
        {"material index too big", [](XMeshData& m) { m.faceMaterials[0] = 1; }, "missing material"},
    };
    for (const Case& c : cases) {
        XMeshData mesh = Quad();
        c.spoil(mesh);
        std::string error;
        EXPECT_TRUE(XTextWriter::Format(mesh, error).empty()) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
