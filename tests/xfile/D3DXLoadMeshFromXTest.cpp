/*
 * Loads X files, written to scratch files from inline text or fixtures, through D3DXLoadMeshFromXA
 * and checks the mesh. The checks cover vertex layout and counts, 16-bit index lists, per-face
 * attributes, materials and adjacency. Loaded holds every output of one load and releases them on
 * destruction; its helpers lock the buffers to read them, and Load fills it. Further tests cover
 * splitting vertices by normal, merging meshes placed by their frames, the 32-bit index option,
 * error messages for malformed files, loading one mesh object from an XFileDocument, and counts
 * for files from other programs.
 */
#include "xfile/D3DXLoadMeshFromX.h"

#include "XFileFixtures.h"
#include "xfile/XFileDocument.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Outputs of one load. They start null with hr E_FAIL, so a load that never ran reads as failed,
// and the destructor releases only what was set.
struct Loaded {
    D3DXMesh* mesh = nullptr;
    D3DXBuffer* adjacency = nullptr;
    D3DXBuffer* materials = nullptr;
    DWORD materialCount = 0;
    HRESULT hr = E_FAIL;

    ~Loaded() {
        if (mesh != nullptr)
            mesh->Release();
        if (adjacency != nullptr)
            adjacency->Release();
        if (materials != nullptr)
            materials->Release();
    }
    // Requires materials to be set and i below materialCount.
    const D3DXMATERIAL& Material(DWORD i) const {
        return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer())[i];
    }
    // Returns the floats of vertex v, reached by byte stride since the layout depends on the FVF.
    const float* Vertex(DWORD v) const {
        void* data = nullptr;
        mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
        mesh->UnlockVertexBuffer();
        return reinterpret_cast<const float*>(static_cast<const char*>(data) +
                                              v * mesh->GetNumBytesPerVertex());
    }
    // Reads three 16-bit indices per face; it applies only to meshes loaded without the 32-bit
    // option.
    std::vector<std::uint16_t> Indices() const {
        void* data = nullptr;
        mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
        const auto* p = static_cast<const std::uint16_t*>(data);
        std::vector<std::uint16_t> out(p, p + mesh->GetNumFaces() * 3);
        mesh->UnlockIndexBuffer();
        return out;
    }
    // One attribute per face, the index of its material.
    std::vector<DWORD> Attributes() const {
        DWORD* data = nullptr;
        mesh->LockAttributeBuffer(D3DLOCK_READONLY, &data);
        std::vector<DWORD> out(data, data + mesh->GetNumFaces());
        mesh->UnlockAttributeBuffer();
        return out;
    }
};

// Writes the file under the given name, replacing an earlier one, and asks for adjacency,
// materials and their count along with the mesh.
void Load(const std::string& name, const std::string& file, Loaded* out, DWORD options = D3DXMESH_MANAGED) {
    const std::string path = scratch::Write(name, file);
    out->hr = D3DXLoadMeshFromXA(path.c_str(), options, nullptr, &out->adjacency, &out->materials, nullptr,
                                 &out->materialCount, &out->mesh);
}

// A text mesh of the given body (everything inside "Mesh name { ... }").
std::string MeshFile(const std::string& inside) {
    // MeshFile("3; ...") gives a text-format file with a single mesh named m.
    return "xof 0303txt 0032\nMesh m {\n" + inside + "\n}\n";
}

} // namespace

TEST(D3DXLoadMeshFromXTest, PolygonsBecomeFansWithNormalsTexCoordsAndMaterial) {
    Loaded q;
    Load("quad.x", xfixtures::kQuadText, &q);
    ASSERT_EQ(q.hr, S_OK) << D3DXGetLastLoadError();
    EXPECT_EQ(q.mesh->GetNumVertices(), 4u);
    EXPECT_EQ(q.mesh->GetNumFaces(), 2u);
    EXPECT_EQ(q.mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    EXPECT_EQ(q.mesh->GetOptions(), D3DXMESH_MANAGED);
    // The quad's one four-corner face becomes the fan (0,1,2), (0,2,3).
    EXPECT_EQ(q.Indices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    const float* v2 = q.Vertex(2);
    // Vertex 2 is position (1,1,0), normal (0,0,−1) and texture (1,0), in FVF order.
    const float expected[8] = {1, 1, 0, 0, 0, -1, 1, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v2[i], expected[i]) << i;

    ASSERT_EQ(q.materialCount, 1u);
    const D3DMATERIAL9& m = q.Material(0).MatD3D;
    EXPECT_EQ(m.Diffuse.r, 1.0f);
    EXPECT_EQ(m.Diffuse.a, 1.0f);
    EXPECT_EQ(m.Power, 20.0f);
    EXPECT_EQ(m.Specular.g, 0.5f);
    EXPECT_EQ(m.Specular.a, 1.0f);
    EXPECT_EQ(m.Emissive.b, 0.3f);
    EXPECT_EQ(m.Ambient.r, 0.0f);
    EXPECT_STREQ(q.Material(0).pTextureFilename, "red.png");
    // The two triangles share the diagonal.
    const auto* adjacency = static_cast<const DWORD*>(q.adjacency->GetBufferPointer());
    // Adjacency holds three entries per face, one per edge. Face 0's third edge (2→0) borders face
    // 1, and face 1's first edge (0→2) borders face 0.
    EXPECT_EQ(adjacency[2], 1u);
    EXPECT_EQ(adjacency[3], 0u);
}

TEST(D3DXLoadMeshFromXTest, PositionsSplitOncePerDifferentNormalInCornerOrder) {
    Loaded cube;
    Load("cube.x", xfixtures::CubeText(), &cube);
    ASSERT_EQ(cube.hr, S_OK) << D3DXGetLastLoadError();
    // Six four-corner faces give 12 triangles. Each face has its own normal, so the 8 positions
    // become 24 vertices, four per face.
    EXPECT_EQ(cube.mesh->GetNumVertices(), 24u);
    EXPECT_EQ(cube.mesh->GetNumFaces(), 12u);
    EXPECT_EQ(cube.materialCount, 0u);
    // A mesh without a material list reports zero materials and leaves the buffer null.
    EXPECT_EQ(cube.materials, nullptr);
    // The file's eight positions keep their indices; face 1 (3,2,6,7, normal +x) reuses none of
    // 3 and 2 (already -z), so it appends copies 8 and 9 and takes 6 and 7 themselves.
    for (DWORD v = 0; v < 8; ++v)
        EXPECT_EQ(cube.Vertex(v)[0], (v == 2 || v == 3 || v == 6 || v == 7) ? 1.0f : -1.0f) << v;
    const std::vector<std::uint16_t> indices = cube.Indices();
    // Face 0 uses 0,1,2,3 unchanged; face 1 is fanned as (8,9,6), (8,6,7).
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 12),
              (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 8, 9, 6, 8, 6, 7}));
    EXPECT_EQ(cube.Vertex(8)[3], 1.0f);  // normal x of the copy of position 3
    EXPECT_EQ(cube.Vertex(3)[5], -1.0f); // position 3 keeps its first normal (0,0,-1)
}

TEST(D3DXLoadMeshFromXTest, MaterialsByReferenceAndShortFaceListsAndVertexColours) {
    const std::string file = R"(xof 0303txt 0032
Material Blue { 0;0;1;0.5;; 8; 0;0;0;; 0;0;0;; }
Mesh m {
 5; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 2;0;0;;
 3; 3;0,1,2;, 3;0,2,3;, 3;3,2,4;;
 MeshVertexColors { 1; 4; 1.0;0.0;0.0;1.0;; }
 MeshMaterialList { 2; 2; 1, 0;; Material Red { 1;0;0;1;; 1; 0;0;0;; 0;0;0;; } { Blue } }
}
)";
    Loaded l;
    Load("refs.x", file, &l);
    ASSERT_EQ(l.hr, S_OK) << D3DXGetLastLoadError();
    ASSERT_EQ(l.materialCount, 2u);
    // Materials keep list order: Red, defined inline, then Blue, given by reference to the
    // top-level Material.
    EXPECT_EQ(l.Material(0).MatD3D.Diffuse.r, 1.0f);
    EXPECT_EQ(l.Material(1).MatD3D.Diffuse.b, 1.0f);
    EXPECT_EQ(l.Material(1).MatD3D.Diffuse.a, 0.5f);
    // Blue names no texture, so its filename is null.
    EXPECT_EQ(l.Material(1).pTextureFilename, nullptr);
    // The third face has no entry and takes the last one given.
    EXPECT_EQ(l.Attributes(), (std::vector<DWORD>{1, 0, 0}));
    // Vertex colours add D3DFVF_DIFFUSE, a DWORD right after the position, hence Vertex(v) + 3.
    EXPECT_EQ(l.mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_DIFFUSE);
    DWORD colour;
    std::memcpy(&colour, l.Vertex(4) + 3, 4);
    // Vertex 4 takes the file's colour (1,0,0,1) as ARGB 0xFFFF0000; vertex 0 has no entry and is
    // opaque white.
    EXPECT_EQ(colour, 0xFFFF0000u);
    std::memcpy(&colour, l.Vertex(0) + 3, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
}

TEST(D3DXLoadMeshFromXTest, MeshesOfAFileBecomeOnePlacedByTheirFrames) {
    const std::string file = R"(xof 0303txt 0032
Frame outer {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
 Frame inner {
  Mesh a { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
   MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,5,0,1;; }
 }
}
Mesh b { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,2,1;; }
)";
    Loaded l;
    Load("frames.x", file, &l);
    ASSERT_EQ(l.hr, S_OK) << D3DXGetLastLoadError();
    // Each mesh keeps its three vertices, appended in file order: a first, then b.
    EXPECT_EQ(l.mesh->GetNumVertices(), 6u);
    EXPECT_EQ(l.mesh->GetNumFaces(), 2u);
    // inner × outer: scale 2, then up 5, then right 10; the matrix written after the mesh counts.
    EXPECT_EQ(l.Vertex(1)[0], 10.0f);
    // Vertex (0,1,0) of a is scaled to (0,2,0), raised to (0,7,0) and moved to (10,7,0).
    EXPECT_EQ(l.Vertex(1)[1], 7.0f);
    // Vertex (1,0,0) becomes (2,0,0), then (2,5,0), then (12,5,0).
    EXPECT_EQ(l.Vertex(2)[0], 12.0f);
    EXPECT_EQ(l.Vertex(4)[1], 1.0f); // top-level mesh: untransformed
    // b's indices are offset by a's three vertices: 0,2,1 becomes 3,5,4.
    EXPECT_EQ(l.Indices(), (std::vector<std::uint16_t>{0, 1, 2, 3, 5, 4}));
    // The mesh without materials gets a plain one after the others'.
    ASSERT_EQ(l.materialCount, 2u);
    EXPECT_EQ(l.Attributes(), (std::vector<DWORD>{0, 1}));
}

TEST(D3DXLoadMeshFromXTest, MoreVerticesThan16BitIndicesHoldNeedThe32BitOption) {
    xfixtures::BinaryWriter w;
    const std::uint32_t count = 70000;
    std::vector<double> positions(count * 3);
    for (std::uint32_t i = 0; i < count; ++i)
        positions[i * 3] = i;
    // A binary Mesh with 70000 positions, x running from 0 to 69999, and one triangle of indices
    // 0, 1 and 69999.
    w.Name("Mesh").Open().Ints({count}).Floats(positions).Ints({1, 3, 0, 1, count - 1}).Close();
    Loaded narrow;
    Load("big.x", w.File(), &narrow);
    // 70000 vertices exceed what 16-bit indices can address, so the default options fail and
    // produce no mesh.
    EXPECT_EQ(narrow.hr, E_FAIL);
    EXPECT_EQ(narrow.mesh, nullptr);
    EXPECT_NE(D3DXGetLastLoadError().find("70000 vertices do not fit 16-bit indices"), std::string::npos)
        << D3DXGetLastLoadError();
    Loaded wide;
    Load("big.x", w.File(), &wide, D3DXMESH_MANAGED | D3DXMESH_32BIT);
    ASSERT_EQ(wide.hr, S_OK) << D3DXGetLastLoadError();
    void* ix = nullptr;
    wide.mesh->LockIndexBuffer(D3DLOCK_READONLY, &ix);
    // With D3DXMESH_32BIT the third index keeps its full value, 69999.
    EXPECT_EQ(static_cast<const DWORD*>(ix)[2], count - 1);
    wide.mesh->UnlockIndexBuffer();
}

TEST(D3DXLoadMeshFromXTest, BadMeshesFailWithTheFileAndTheProblem) {
    const std::string quadFaces = "4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;\n 1; 4;0,1,2,3;;\n";
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    // Each malformed file is paired with text its error must contain. Problems range from counts
    // larger than the data, indices past the end and faces under three corners, to MeshNormals
    // listing two faces for one, too few texture coordinates, and a missing or unknown material.
    const Case cases[] = {
        {"index out of range", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,3;;"), "uses index 3 of only 3"},
        {"absurd vertex count", MeshFile("4000000000; 0;0;0;;"),
         "declares 4000000000 vertex count but holds fewer"},
        {"absurd face count", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;; 99999999; 3;0,1,2;;"),
         "face count but holds fewer"},
        {"negative count", MeshFile("-3; 0;0;0;;"), "invalid vertex count"},
        {"two-corner face", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 2;0,1;;"), "has 2 corners"},
        {"no faces", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;; 0;;"), "has no faces"},
        {"normals of other faces", MeshFile(quadFaces + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; }"),
         "MeshNormals does not match"},
        {"normal index out of range", MeshFile(quadFaces + "MeshNormals { 1; 0;0;1;; 1; 4;0,0,1,0;; }"),
         "uses index 1 of only 1"},
        {"too few texture coordinates", MeshFile(quadFaces + "MeshTextureCoords { 2; 0;0;, 1;1;; }"),
         "has 2 texture coordinates for 4 vertices"},
        {"material index out of range",
         MeshFile(quadFaces + "MeshMaterialList { 1; 1; 3;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"),
         "material 3 of only 1"},
        {"missing material",
         MeshFile(quadFaces + "MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"),
         "declares 2 materials but holds 1"},
        {"unknown material reference", MeshFile(quadFaces + "MeshMaterialList { 1; 1; 0;; { Gold } }"),
         "refers to material \"Gold\""},
        {"short material", MeshFile(quadFaces + "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; } }"),
         "Material ends early"},
        {"no mesh", "xof 0303txt 0032\nFrame f { }\n", "holds no Mesh"},
        {"cut short", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;").substr(0, 40), "is not closed"},
    };
    for (const Case& c : cases) {
        Loaded l;
        Load("bad.x", c.file, &l);
        // Every failure leaves the mesh and materials null and the count zero, and names the file
        // before the problem.
        EXPECT_TRUE(FAILED(l.hr)) << c.what;
        EXPECT_EQ(l.mesh, nullptr) << c.what;
        EXPECT_EQ(l.materials, nullptr) << c.what;
        EXPECT_EQ(l.materialCount, 0u) << c.what;
        const std::string& error = D3DXGetLastLoadError();
        EXPECT_NE(error.find("bad.x: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    Loaded missing;
    // A missing file returns E_FILE_NOT_FOUND, and the message carries the path as given plus the
    // system's reason.
    EXPECT_EQ(D3DXLoadMeshFromXA("./mesh/none.X", D3DXMESH_MANAGED, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &missing.mesh),
              E_FILE_NOT_FOUND);
    EXPECT_EQ(D3DXGetLastLoadError(), "cannot open ./mesh/none.X: No such file or directory");
}

TEST(D3DXLoadMeshFromXTest, LoadsOneMeshDataObjectUntransformed) {
    XFileDocument document;
    const std::string file = R"(xof 0303txt 0032
Frame f { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 9,9,9,1;; }
  Mesh inner { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; } }
)";
    ASSERT_EQ(document.LoadFromMemory(file.data(), file.size(), "f.x"), S_OK);
    // The mesh is the frame's second child, after FrameTransformMatrix.
    const XFileData* mesh = document.GetTopLevel()[0]->GetChildren()[1].object;
    Loaded l;
    ASSERT_EQ(D3DXLoadMeshFromXof(mesh, D3DXMESH_SYSTEMMEM, nullptr, &l.adjacency, &l.materials, nullptr,
                                  &l.materialCount, &l.mesh),
              S_OK);
    // Loading the data object directly ignores the frame's translation (9,9,9), so vertex 1 stays
    // at y=1.
    EXPECT_EQ(l.Vertex(1)[1], 1.0f);
    EXPECT_EQ(l.mesh->GetOptions(), D3DXMESH_SYSTEMMEM);
    D3DXMesh* frameMesh = nullptr;
    // A Frame object is not a mesh, so the call returns D3DERR_INVALIDCALL and leaves the output
    // null.
    EXPECT_EQ(D3DXLoadMeshFromXof(document.GetTopLevel()[0], 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &frameMesh),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(frameMesh, nullptr);
}

TEST(D3DXLoadMeshFromXTest, FilesFromOtherProgramsLoadWithSaneCounts) {
    struct Case {
        const char* file;
        DWORD faces;
        DWORD materials;
    };
    // Expected face and material counts for each file.
    const Case cases[] = {{"fromtruespace_bin32.x", 6656, 1},
                          {"kwxport_test_cubewithvcolors.x", 12, 3},
                          {"test_cube_compressed.x", 12, 1}};
    for (const Case& c : cases) {
        const std::string path = std::string(OLMADRA_TESTDATA_DIR) + "/x/" + c.file;
        // These files are optional; the test skips at the first one missing.
        if (FILE* f = std::fopen(path.c_str(), "rb"))
            std::fclose(f);
        else
            GTEST_SKIP() << "no test data at " << path;
        Loaded l;
        l.hr = D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, &l.adjacency, &l.materials,
                                  nullptr, &l.materialCount, &l.mesh);
        ASSERT_EQ(l.hr, S_OK) << D3DXGetLastLoadError();
        EXPECT_EQ(l.mesh->GetNumFaces(), c.faces) << c.file;
        EXPECT_EQ(l.materialCount, c.materials) << c.file;
        // Without exact geometry, sanity comes from two checks: no more vertices than face
        // corners, and every index below the vertex count.
        EXPECT_LE(l.mesh->GetNumVertices(), 3 * l.mesh->GetNumFaces()) << c.file;
        for (std::uint16_t index : l.Indices())
            ASSERT_LT(index, l.mesh->GetNumVertices()) << c.file;
    }
}
