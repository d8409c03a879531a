/*
 * Exercises the mesh object end to end: creation with per-format vertex strides and index-width
 * limits, cloning to another format, in-place optimisation with its face and vertex remaps,
 * adjacency, normal generation and drawing subsets through a recording device. The helpers fill a
 * mesh's vertex, index and attribute buffers by locking, copying and unlocking each in turn.
 * Positions are read back from the first 12 bytes of each vertex. Triangles turns a mesh into a
 * multiset of corner positions, so two meshes compare equal when they hold the same triangles,
 * whatever the face order, vertex numbering or starting corner.
 */
#include "xfile/D3DXMesh.h"

#include "platform/gfx/RecordingDevice.h"
#include "platform/math/D3DXMath.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

namespace {

// Builds a mesh of positions and 16-bit triangles in the given format; positions come first.
D3DXMesh* MakeMesh(const std::vector<D3DXVECTOR3>& positions, const std::vector<std::uint16_t>& indices,
                   const std::vector<DWORD>& attributes, DWORD fvf = D3DFVF_XYZ,
                   Direct3DDevice* device = nullptr) {
    D3DXMesh* mesh = nullptr;
    // The face count is indices/3, so a trailing partial triangle is dropped. Options 0 keeps
    // 16-bit indices, which is why the index copy below uses 2 bytes per index.
    EXPECT_EQ(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(positions.size()),
                                0, fvf, device, &mesh),
              S_OK);
    void* v = nullptr;
    mesh->LockVertexBuffer(0, &v);
    for (std::size_t i = 0; i < positions.size(); ++i)
        std::memcpy(static_cast<char*>(v) + i * mesh->GetNumBytesPerVertex(), &positions[i], 12);
    mesh->UnlockVertexBuffer();
    void* ix = nullptr;
    mesh->LockIndexBuffer(0, &ix);
    // Two bytes per index, matching the 16-bit index buffer.
    std::memcpy(ix, indices.data(), indices.size() * 2);
    mesh->UnlockIndexBuffer();
    DWORD* a = nullptr;
    mesh->LockAttributeBuffer(0, &a);
    // Copies exactly attributes.size() entries, one per face in face order.
    std::copy(attributes.begin(), attributes.end(), a);
    mesh->UnlockAttributeBuffer();
    return mesh;
}

D3DXVECTOR3 PositionOf(D3DXMesh* mesh, DWORD vertex) {
    void* v = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &v);
    D3DXVECTOR3 p;
    // The position sits at vertex × stride; for example, vertex 3 of a 32-byte format starts at
    // byte 96.
    std::memcpy(&p, static_cast<char*>(v) + vertex * mesh->GetNumBytesPerVertex(), 12);
    mesh->UnlockVertexBuffer();
    return p;
}

// Every triangle as its three corner positions, rotated to start at its smallest corner.
std::multiset<std::array<float, 9>> Triangles(D3DXMesh* mesh) {
    std::multiset<std::array<float, 9>> result;
    void* ix = nullptr;
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &ix);
    const auto* indices = static_cast<const std::uint16_t*>(ix);
    for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
        std::array<std::array<float, 3>, 3> c;
        for (int k = 0; k < 3; ++k) {
            // Indices are read as 16-bit, so this helper only suits meshes without D3DXMESH_32BIT.
            const D3DXVECTOR3 p = PositionOf(mesh, indices[f * 3 + k]);
            c[k] = {p.x, p.y, p.z};
        }
        // Arrays compare lexicographically, so the smallest corner has the least x, then y, then
        // z. Rotating rather than sorting keeps the winding order, so a flipped triangle still
        // compares unequal.
        const int first = static_cast<int>(std::min_element(c.begin(), c.end()) - c.begin());
        std::array<float, 9> t;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                t[k * 3 + j] = c[(first + k) % 3][j];
        // A multiset keeps duplicates, so two identical triangles count twice.
        result.insert(t);
    }
    mesh->UnlockIndexBuffer();
    return result;
}

// A strip of quads along x: 2n triangles over 2(n+1) positions, alternating attributes 1, 0.
D3DXMesh* Strip(int quads) {
    std::vector<D3DXVECTOR3> p;
    // Vertex 2i is (i,0,0) and vertex 2i+1 is (i,1,0).
    for (int i = 0; i <= quads; ++i) {
        p.push_back(D3DXVECTOR3(float(i), 0, 0));
        p.push_back(D3DXVECTOR3(float(i), 1, 0));
    }
    std::vector<std::uint16_t> ix;
    std::vector<DWORD> attributes;
    for (int i = 0; i < quads; ++i) {
        // Quad i uses a=(i,0), b=(i,1), c=(i+1,1) and d=(i+1,0). For i = 1 these are vertices 2,
        // 3, 5 and 4, split along the a–c diagonal into a,b,c and a,c,d.
        const std::uint16_t a = std::uint16_t(2 * i), b = std::uint16_t(a + 1), c = std::uint16_t(a + 3),
                            d = std::uint16_t(a + 2);
        ix.insert(ix.end(), {a, b, c, a, c, d});
        // Even quads get attribute 1 and odd quads 0, with both triangles of a quad alike.
        // Strip(5) gives 1,0,1,0,1 per quad: six faces of attribute 1 and four of attribute 0.
        attributes.insert(attributes.end(), {DWORD(i % 2 == 0), DWORD(i % 2 == 0)});
    }
    return MakeMesh(p, ix, attributes);
}

} // namespace

TEST(D3DXMeshTest, CreateSizesVerticesByFormatAndChecksIndexRange) {
    struct Case {
        DWORD fvf;
        DWORD stride;
    };
    // Strides add up the elements: position 12, normal 12, one 2-float texture coordinate 8 and
    // diffuse colour 4. For example, 12+12+8 = 32.
    for (const Case& c : {Case{D3DFVF_XYZ, 12}, Case{D3DFVF_XYZ | D3DFVF_NORMAL, 24},
                          Case{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
                          Case{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36}}) {
        D3DXMesh* mesh = nullptr;
        ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, c.fvf, nullptr, &mesh), S_OK);
        EXPECT_EQ(mesh->GetNumBytesPerVertex(), c.stride);
        EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.stride);
        EXPECT_EQ(mesh->GetOptions(), D3DXMESH_MANAGED);
        EXPECT_EQ(mesh->GetFVF(), c.fvf);
        mesh->Release();
    }
    D3DXMesh* mesh = nullptr;
    // 65536 vertices are refused with 16-bit indices, and a failed create leaves the output null.
    EXPECT_EQ(D3DXCreateMeshFVF(1, 65536, 0, D3DFVF_XYZ, nullptr, &mesh), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh, nullptr);
    // Zero faces are refused, and so is a format without a position.
    EXPECT_EQ(D3DXCreateMeshFVF(0, 3, 0, D3DFVF_XYZ, nullptr, &mesh), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_NORMAL, nullptr, &mesh), D3DERR_INVALIDCALL);
    // The same vertex count is accepted once D3DXMESH_32BIT is set.
    ASSERT_EQ(D3DXCreateMeshFVF(1, 65536, D3DXMESH_32BIT, D3DFVF_XYZ, nullptr, &mesh), S_OK);
    mesh->Release();
}

TEST(D3DXMeshTest, CloneChangesFormatKeepingSharedElements) {
    // Two quads give 4 faces over 6 vertices, with 16-bit indices.
    D3DXMesh* mesh = Strip(2);
    D3DXMesh* clone = nullptr;
    ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_32BIT, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, nullptr, &clone),
              S_OK);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(clone->GetNumFaces(), mesh->GetNumFaces());
    for (DWORD v = 0; v < mesh->GetNumVertices(); ++v)
        EXPECT_EQ(PositionOf(clone, v), PositionOf(mesh, v));
    void* ix = nullptr;
    clone->LockIndexBuffer(D3DLOCK_READONLY, &ix);
    // Face 0 of the strip is 0,1,3, so the third index reads as 3 only if the clone's indices are
    // 4 bytes wide.
    EXPECT_EQ(static_cast<DWORD*>(ix)[2], 3u); // 32-bit now
    clone->UnlockIndexBuffer();
    void* v = nullptr;
    clone->LockVertexBuffer(D3DLOCK_READONLY, &v);
    const float* first = static_cast<const float*>(v);
    // Floats 3 to 7 of the first vertex are the new normal (3 floats) and texture coordinate (2
    // floats). Elements the source lacks come out zero.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(first[i], 0.0f);
    clone->UnlockVertexBuffer();

    // 32-bit indices that address more vertices than 16 bits can hold cannot be narrowed.
    D3DXMesh* big = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 70000, D3DXMESH_32BIT, D3DFVF_XYZ, nullptr, &big), S_OK);
    D3DXMesh* narrow = nullptr;
    // 70000 vertices do not fit 16-bit indices, so the narrowing clone fails and leaves its output
    // null.
    EXPECT_EQ(big->CloneMeshFVF(0, D3DFVF_XYZ, nullptr, &narrow), D3DERR_INVALIDCALL);
    EXPECT_EQ(narrow, nullptr);
    big->Release();
    clone->Release();
    mesh->Release();
}

TEST(D3DXMeshTest, OptimizeSortsByAttributeCompactsAndKeepsEveryTriangle) {
    // Five quads give 10 faces and 12 vertices, with attributes 1,0,1,0,1 per quad.
    D3DXMesh* mesh = Strip(5);
    // Add a vertex no face uses: compacting drops it.
    D3DXMesh* withSpare = nullptr;
    // This mesh has one vertex more than the strip. The copies below fill only the first 12
    // vertices, so vertex 12 is referenced by no face.
    ASSERT_EQ(D3DXCreateMeshFVF(mesh->GetNumFaces(), mesh->GetNumVertices() + 1, 0, D3DFVF_XYZ, nullptr,
                                &withSpare),
              S_OK);
    void *from = nullptr, *to = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &from);
    withSpare->LockVertexBuffer(0, &to);
    std::memcpy(to, from, mesh->GetNumVertices() * 12);
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &from);
    withSpare->LockIndexBuffer(0, &to);
    // Six bytes per face: three 16-bit indices.
    std::memcpy(to, from, mesh->GetNumFaces() * 6);
    DWORD *fromAttr = nullptr, *toAttr = nullptr;
    mesh->LockAttributeBuffer(D3DLOCK_READONLY, &fromAttr);
    withSpare->LockAttributeBuffer(0, &toAttr);
    std::copy(fromAttr, fromAttr + mesh->GetNumFaces(), toAttr);
    // Captured before optimising, so the reordered mesh can be compared by geometry alone.
    const auto before = Triangles(mesh);

    std::vector<DWORD> faceRemap(withSpare->GetNumFaces());
    std::vector<DWORD> adjacency(withSpare->GetNumFaces() * 3);
    D3DXBuffer* vertexRemap = nullptr;
    // Compacting removes the unused vertex and attribute sorting groups faces by attribute; the
    // remaps and adjacency come back in the new order. Of the 30 edge slots, 18 are shared (5
    // diagonals and 4 quad joins, each seen from both sides). The other 12 lie on the border (5
    // bottom, 5 top, 2 ends) and stay D3DX_UNUSED_FACE.
    ASSERT_EQ(withSpare->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                         nullptr, adjacency.data(), faceRemap.data(), &vertexRemap),
              S_OK);
    EXPECT_EQ(withSpare->GetNumVertices(), mesh->GetNumVertices());
    EXPECT_EQ(Triangles(withSpare), before);

    DWORD* attributes = nullptr;
    withSpare->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
    EXPECT_TRUE(std::is_sorted(attributes, attributes + withSpare->GetNumFaces()));
    for (DWORD f = 0; f < withSpare->GetNumFaces(); ++f)
        EXPECT_EQ(attributes[f], fromAttr[faceRemap[f]]);
    DWORD tableSize = 0;
    withSpare->GetAttributeTable(nullptr, &tableSize);
    // A first call with a null table only reports how many ranges there are: one per distinct
    // attribute, here 0 and 1.
    ASSERT_EQ(tableSize, 2u);
    D3DXATTRIBUTERANGE table[2];
    withSpare->GetAttributeTable(table, &tableSize);
    // Sorted ascending, the four faces of attribute 0 come first (faces 0–3), and the six faces of
    // attribute 1 follow from face 4.
    EXPECT_EQ(table[0].AttribId, 0u);
    EXPECT_EQ(table[0].FaceStart, 0u);
    EXPECT_EQ(table[0].FaceCount, 4u);
    EXPECT_EQ(table[1].AttribId, 1u);
    EXPECT_EQ(table[1].FaceStart, 4u);
    EXPECT_EQ(table[1].FaceCount, 6u);

    ASSERT_NE(vertexRemap, nullptr);
    // For each new vertex, the vertex remap gives the old vertex it came from.
    const auto* oldOf = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
    for (DWORD v = 0; v < withSpare->GetNumVertices(); ++v)
        EXPECT_EQ(PositionOf(withSpare, v), PositionOf(mesh, oldOf[v]));
    // Every inner quad diagonal and every shared edge has a neighbour.
    EXPECT_EQ(std::count(adjacency.begin(), adjacency.end(), D3DX_UNUSED_FACE), 12);
    vertexRemap->Release();
    withSpare->Release();
    mesh->Release();
}

TEST(D3DXMeshTest, AdjacencyJoinsFacesThroughVerticesAtTheSamePosition) {
    // Two triangles sharing the edge (0,0,0)-(1,1,0) through separate vertices.
    D3DXMesh* mesh = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}},
                              {0, 1, 2, 3, 4, 5}, {0, 0});
    // Three entries per face, one per edge; edge k runs from corner k to corner k+1, wrapping
    // around.
    DWORD adjacency[6];
    // Epsilon 0 joins only vertices at exactly equal positions: here 0 with 3, and 2 with 4.
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency), S_OK);
    EXPECT_EQ(adjacency[2], 1u); // edge (2,0) of face 0
    EXPECT_EQ(adjacency[3], 0u); // edge (3,4) of face 1
    // Edge (0,1) of face 0 has no match, so it keeps the unused marker.
    EXPECT_EQ(adjacency[0], D3DX_UNUSED_FACE);
    mesh->Release();
}

TEST(D3DXMeshTest, ComputeNormalsPointsOutOfClockwiseFaces) {
    D3DXMesh* mesh = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2}, {0}, D3DFVF_XYZ | D3DFVF_NORMAL);
    // (v1−v0)×(v2−v0) = (0,1,0)×(1,1,0) = (0,0,−1), already of unit length, so the normal is −z.
    ASSERT_EQ(D3DXComputeNormals(mesh, nullptr), S_OK);
    void* v = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &v);
    // The normal follows the 3-float position in each vertex.
    const float* normal = static_cast<const float*>(v) + 3;
    EXPECT_FLOAT_EQ(normal[0], 0.0f);
    EXPECT_FLOAT_EQ(normal[1], 0.0f);
    EXPECT_FLOAT_EQ(normal[2], -1.0f);
    mesh->UnlockVertexBuffer();
    D3DXMesh* plain = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2}, {0});
    // A format without a normal has nowhere to write one, so the call is refused.
    EXPECT_EQ(D3DXComputeNormals(plain, nullptr), D3DERR_INVALIDCALL);
    plain->Release();
    mesh->Release();
}

TEST(D3DXMeshTest, DrawSubsetDrawsTheSubsetsFacesThroughTheDevice) {
    RecordingDevice* device = new RecordingDevice();
    // Attributes 2,5,2 make subset 2 faces 0 and 2, which are not next to each other in face
    // order.
    D3DXMesh* mesh = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 1, 2, 0, 2, 3, 0, 1, 3},
                              {2, 5, 2}, D3DFVF_XYZ, device);
    device->BeginScene();
    // Clearing after BeginScene leaves only the calls that DrawSubset makes.
    device->ClearCalls();
    ASSERT_EQ(mesh->DrawSubset(2), S_OK);
    std::vector<std::string> draws;
    for (const std::string& call : device->Calls())
        if (call.rfind("DrawIndexedPrimitive", 0) == 0)
            draws.push_back(call);
    // Without an attribute table each run of faces is drawn on its own.
    ASSERT_EQ(draws.size(), 2u);
    // After the primitive type come base vertex 0, minimum index 0, 4 vertices, the start index
    // and one triangle. The second run starts at index 6, which is face 2 × 3.
    EXPECT_NE(draws[0].find("D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1"), std::string::npos) << draws[0];
    EXPECT_NE(draws[1].find("D3DPT_TRIANGLELIST, 0, 0, 4, 6, 1"), std::string::npos) << draws[1];
    const auto names = device->CallNames();
    // Before drawing, the mesh binds its format, vertex buffer and index buffer.
    EXPECT_NE(std::find(names.begin(), names.end(), "SetFVF"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "SetStreamSource"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "SetIndices"), names.end());

    device->ClearCalls();
    // A subset with no faces succeeds without drawing anything.
    EXPECT_EQ(mesh->DrawSubset(7), S_OK);
    for (const std::string& call : device->Calls())
        EXPECT_EQ(call.rfind("DrawIndexedPrimitive", 0), std::string::npos);
    mesh->Release();
    // The device keeps what is bound; once unbound, the mesh's buffers are gone.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    EXPECT_EQ(device->LiveResources(), 0);
    device->Release();

    // Created without a device, so the mesh has nothing to draw through and DrawSubset is refused.
    D3DXMesh* cpuOnly = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2}, {0});
    EXPECT_EQ(cpuOnly->DrawSubset(0), D3DERR_INVALIDCALL);
    cpuOnly->Release();
}
