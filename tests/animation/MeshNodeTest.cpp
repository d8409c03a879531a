/*
 * Checks the three scene nodes that upload a ModelObject's merged vertices to a RecordingDevice
 * and draw them. RigidMeshNode draws from its own vertex and index buffers. SoftSkinnedMeshNode
 * blends positions on the CPU from a palette given through SetPalette and draws from user memory.
 * BlendedMeshNode hands the device one world matrix per used bone and lets it blend. The fixture
 * sends g_pLog lines into a list so that skipped meshes can be checked, and tests read back the
 * recorded calls, buffer contents and descriptions. A node that cannot be drawn must leave no live
 * resources and make no calls.
 */
#include "animation/BlendedMeshNode.h"
#include "animation/LitVertex.h"
#include "animation/RigidMeshNode.h"
#include "animation/SoftSkinnedMeshNode.h"
#include "log/Logger.h"
#include "platform/gfx/MemoryIndexBuffer.h"
#include "platform/gfx/MemoryVertexBuffer.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/animation/ModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class MeshNodeTest : public ::testing::Test {
protected:
    MeshNodeTest() {
        // The logger is set globally so that log lines written while a node is built land in
        // lines.
        g_pLog = &logger;
        logger.SetListener([this](const char* line) { lines.emplace_back(line); });
    }
    ~MeshNodeTest() override {
        // The global is cleared here because the logger member is destroyed after this body runs.
        g_pLog = nullptr;
        // A device released with objects still bound touches its resource table after destroying it.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        // The device is reference-counted, so it is released here rather than deleted.
        device->Release();
    }

    // Tests set this before building a node, since IndexFormat is already fixed once construction
    // ends.
    void SetMaxVertexIndex(DWORD value) {
        D3DCAPS9 caps;
        device->GetDeviceCaps(&caps);
        caps.MaxVertexIndex = value;
        device->SetCaps(caps);
    }

    /// The calls of one Render inside a scene.
    std::vector<std::string> Draw(SceneNode& node) {
        device->BeginScene();
        // Calls are cleared after BeginScene, so the returned list holds only what Render issued.
        device->ClearCalls();
        node.Render(D3DXMATRIX());
        std::vector<std::string> calls = device->Calls();
        device->EndScene();
        return calls;
    }

    /// Two bones: 0 at the origin and 1 at (10, 0, 0), both in the bind pose.
    std::vector<D3DXMATRIX> palette = std::vector<D3DXMATRIX>(2);
    RecordingDevice* device = new RecordingDevice();
    Logger logger{0, ""};
    std::vector<std::string> lines;
    ModelFixture model;
};

} // namespace

TEST_F(MeshNodeTest, RigidMeshUploadsPositionNormalAndTextureCoordinates) {
    ModelObject& square = model.AddSquare(2, 3, 4);
    // A blend weight is set only to show that the rigid upload ignores it.
    square.m_mergedvertex[1].blend[0] = 0.5f; // blend data is dropped
    RigidMeshNode node(device, square);
    // 274 is 0x112, the same value the soft-skinned node passes to SetFVF.
    EXPECT_EQ(node.Fvf(), 274u);
    EXPECT_EQ(node.VertexCount(), 4u);
    EXPECT_EQ(node.FaceCount(), 2u);

    const auto calls = Draw(node);
    const std::vector<std::string> names = {"MultiplyTransform", "SetStreamSource", "SetFVF", "SetIndices",
                                            "DrawIndexedPrimitive"};
    ASSERT_EQ(calls.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(calls[i].substr(0, calls[i].find('(')), names[i]);
    }
    // A triangle list with 4 vertices and 2 triangles, starting at 0.
    EXPECT_EQ(calls[4], "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2)");

    Direct3DVertexBuffer* buffer = nullptr;
    UINT offset = 0, stride = 0;
    device->GetStreamSource(0, &buffer, &offset, &stride);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(stride, 32u);
    const auto& memory = dynamic_cast<MemoryVertexBuffer&>(*buffer);
    ASSERT_EQ(memory.Size(), 4u * 32u);
    LitVertex v;
    // Each vertex takes 32 bytes, so the second one is read at offset 32. From AddSquare(2, 3, 4)
    // it sits at (2, 3 + 4).
    std::memcpy(&v, memory.Data() + 32, sizeof v);
    EXPECT_EQ(v.position, D3DXVECTOR3(2, 7, 0));
    EXPECT_EQ(v.normal, D3DXVECTOR3(0, 0, -1));
    EXPECT_EQ(v.tu, 0.0f);
    EXPECT_EQ(v.tv, 0.0f);
    EXPECT_EQ(memory.Desc().Pool, D3DPOOL_DEFAULT);
    buffer->Release();
}

TEST_F(MeshNodeTest, IndexWidthFollowsTheDevicesMaximumVertexIndex) {
    const struct {
        DWORD maxVertexIndex;
        D3DFORMAT format;
        UINT bytes;
    } cases[] = {{0xFFFF, D3DFMT_INDEX16, 12}, {0x10000, D3DFMT_INDEX32, 24}, {0xFFFFFF, D3DFMT_INDEX32, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxVertexIndex);
        SetMaxVertexIndex(c.maxVertexIndex);
        RigidMeshNode node(device, model.AddSquare(0, 0, 1));
        EXPECT_EQ(node.IndexFormat(), c.format);
        Draw(node);
        Direct3DIndexBuffer* indices = nullptr;
        device->GetIndices(&indices);
        ASSERT_NE(indices, nullptr);
        D3DINDEXBUFFER_DESC desc;
        indices->GetDesc(&desc);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Size, c.bytes);
        // Releases the reference that GetIndices handed out.
        indices->Release();
    }
}

TEST_F(MeshNodeTest, MeshesWithoutVerticesOrTrianglesAreSkippedWithALogLine) {
    ModelObject& noTriangles = model.AddSquare(0, 0, 1);
    noTriangles.m_mergedindex.clear();
    // A named object added without a square, so it has no vertices.
    ModelObject& noVertices = model.Add("Editable_mesh");
    RigidMeshNode rigid(device, noTriangles);
    SoftSkinnedMeshNode soft(device, noVertices);
    soft.SetPalette(&palette);
    EXPECT_FALSE(rigid.Drawable());
    EXPECT_FALSE(soft.Drawable());
    // Neither skipped mesh created a buffer.
    EXPECT_EQ(device->LiveResources(), 0);
    EXPECT_TRUE(Draw(rigid).empty());
    EXPECT_TRUE(Draw(soft).empty());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "mesh 0 has 4 vertices and 0 triangles: it is not drawn");
    EXPECT_EQ(lines[1], "mesh 1 has 0 vertices and 0 triangles: it is not drawn");
}

TEST_F(MeshNodeTest, SixteenBitIndicesRefuseMeshesTheyCannotReach) {
    SetMaxVertexIndex(0xFFFF);
    ModelObject& big = model.AddSquare(0, 0, 1);
    big.m_mergedvertex.resize(0x10001);
    // Index 0x10000 is one past what 16-bit indices can reach under a maximum of 0xFFFF.
    big.m_mergedindex.push_back({0, 1, 0x10000});
    RigidMeshNode node(device, big);
    EXPECT_FALSE(node.Drawable());
    EXPECT_TRUE(Draw(node).empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("more than 16-bit indices reach"), std::string::npos);
}

TEST_F(MeshNodeTest, ABufferThatCannotBeCreatedLeavesTheMeshUndrawn) {
    // Index buffer creation fails with out of memory. Whatever was made before it must be freed
    // again, which is why no resources stay live and one line is logged.
    device->FailCall("CreateIndexBuffer", E_OUTOFMEMORY);
    RigidMeshNode node(device, model.AddSquare(0, 0, 1));
    EXPECT_EQ(device->LiveResources(), 0);
    EXPECT_TRUE(Draw(node).empty());
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(MeshNodeTest, SoftSkinningDerivesTheFourthWeightAndUnpacksBones) {
    ModelObject& square = model.AddSquare(0, 0, 1, -1, true, 1);
    SkinVertex& v = square.m_mergedvertex[0];
    v.blend[0] = 0.5f;
    v.blend[1] = 0.25f;
    v.blend[2] = 0;
    v.indices = 0x00000100u; // bone 1 in slot 0, bone 0 in the others
    SoftSkinnedMeshNode node(device, square);
    node.SetPalette(&palette);
    D3DXMatrixTranslation(&palette[1], 8, 0, 0);
    // The fourth weight is what the first three leave: 1 - 0.5 - 0.25 - 0 = 0.25. Vertex 0 sits at
    // the origin, and only bone 1 moves, by 8 in x, with weight 0.25.
    Draw(node);
    // 0.5 of bone 0, 0.25 of bone 1, 0 of bone 0 and 0.25 (the derived fourth weight) of bone 0.
    EXPECT_EQ(node.Output()[0].position, D3DXVECTOR3(2, 0, 0));
    // Each bone is listed once, however many slots use it.
    EXPECT_EQ(node.UsedBones(), (std::vector<std::int32_t>{0, 1}));
}

TEST_F(MeshNodeTest, MovingABoneMovesOnlyTheVerticesWeightedToIt) {
    ModelObject& square = model.AddSquare(0, 0, 1, -1, true, 0);
    square.m_mergedvertex[2].indices = 1; // only the corner (1, 1) follows bone 1
    SoftSkinnedMeshNode node(device, square);
    node.SetPalette(&palette);
    // Bone 1 moves 3 along z, and only the corner that follows it must pick that up.
    D3DXMatrixTranslation(&palette[1], 0, 0, 3);

    const auto calls = Draw(node);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetFVF(0x112)");
    // The soft node sets its format and draws from user memory with 32-bit indices and a stride of
    // 32, without a stream source or index buffer.
    EXPECT_EQ(calls[1], "DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, D3DFMT_INDEX32, 32)");
    const auto& out = node.Output();
    EXPECT_EQ(out[0].position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(out[1].position, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(out[2].position, D3DXVECTOR3(1, 1, 3));
    EXPECT_EQ(out[3].position, D3DXVECTOR3(1, 0, 0));
    for (const LitVertex& vertex : out) {
        EXPECT_EQ(vertex.normal, D3DXVECTOR3(0, 0, -1)); // normals keep their bind-pose directions
    }
}

TEST_F(MeshNodeTest, SoftSkinningCarriesVerticesThroughTheMeshWorldFirst) {
    ModelObject& square = model.AddSquare(0, 0, 1, -1, true, 1);
    // The mesh's local matrix moves it 5 up in y before the bone acts.
    D3DXMatrixTranslation(&square.m_localtm, 0, 5, 0);
    SoftSkinnedMeshNode node(device, square);
    node.SetPalette(&palette);
    D3DXMatrixRotationZ(&palette[1], std::acos(-1.0f));
    Draw(node);
    const D3DXVECTOR3 p = node.Output()[3].position; // (1, 0, 0) -> (1, 5, 0) -> turned half way
    // A half turn about z sends (1, 5, 0) to (-1, -5, 0).
    EXPECT_NEAR(p.x, -1, 1e-5);
    EXPECT_NEAR(p.y, -5, 1e-5);
}

TEST_F(MeshNodeTest, BlendedMeshSetsOneWorldMatrixPerUsedBoneAndBlendsThreeWeights) {
    ModelObject& square = model.AddSquare(0, 0, 1, -1, true, 1);
    // Bone 2 sits in byte 0 and bone 3 in byte 1 of the packed indices.
    square.m_mergedvertex[0].indices = 0x00000302u; // bones 2 and 3, then 0 in the empty slots
    std::vector<D3DXMATRIX> four(4);
    D3DXMatrixTranslation(&four[2], 0, 7, 0);
    BlendedMeshNode node(device, square);
    node.SetPalette(&four);
    EXPECT_EQ(node.Fvf(), 0x111Cu);
    EXPECT_EQ(node.UsedBones(), (std::vector<std::int32_t>{0, 1, 2, 3}));

    D3DXMATRIX modelWorld;
    D3DXMatrixTranslation(&modelWorld, 1, 0, 0);
    device->BeginScene();
    device->ClearCalls();
    node.Render(modelWorld);
    const auto calls = device->Calls();
    device->EndScene();
    ASSERT_EQ(calls.size(), 12u);
    // Bone 0 goes through D3DTS_WORLD and bones 1 to 3 through D3DTS_WORLDMATRIX(b), in bone
    // order.
    EXPECT_EQ(calls[0].rfind("SetTransform(D3DTS_WORLD, ", 0), 0u) << calls[0];
    for (int b = 1; b < 4; ++b) {
        EXPECT_EQ(calls[b].rfind("SetTransform(D3DTS_WORLDMATRIX(" + std::to_string(b) + ")", 0), 0u)
            << calls[b];
    }
    EXPECT_EQ(calls[4], "SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1)");
    EXPECT_EQ(calls[5], "SetRenderState(D3DRS_VERTEXBLEND, 3)");
    EXPECT_EQ(calls[9], "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2)");
    // The blend states are reset afterwards in the reverse order of setting them.
    EXPECT_EQ(calls[10], "SetRenderState(D3DRS_VERTEXBLEND, 0)");
    EXPECT_EQ(calls[11], "SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0)");

    D3DXMATRIX bone2;
    device->GetTransform(D3DTS_WORLDMATRIX(2), &bone2);
    // Bone 2's matrix joins the palette's (0, 7, 0) with the model world's (1, 0, 0), giving (1,
    // 7, 0).
    EXPECT_EQ(bone2._41, 1.0f);
    EXPECT_EQ(bone2._42, 7.0f);
}
