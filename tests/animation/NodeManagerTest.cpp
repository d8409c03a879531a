/*
 * Builds NodeManager instances from fixture models on a recording device and checks the nodes,
 * poses, palette, materials and device calls they produce. Each test fills a ModelFixture, calls
 * Create through Build, then usually calls Update for a frame before Render or RenderBounds. Draw
 * brackets each render in a scene and returns only the calls that render made. The device lives
 * for the whole test, so resource counts show what Create and the manager's destruction allocate
 * and release.
 */
#include "animation/NodeManager.h"

#include "animation/BoneNode.h"
#include "animation/MeshNode.h"
#include "animation/SoftSkinnedMeshNode.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/animation/ModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

namespace {

class NodeManagerTest : public ::testing::Test {
protected:
    // The manager is local to each test and is gone by now, so only the bindings the device itself
    // holds are left to clear.
    ~NodeManagerTest() override {
        // A device released with objects still bound touches its resource table after destroying it.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        device->Release();
    }

    std::unique_ptr<NodeManager> Build(int skinningMode = 0) {
        std::string error;
        // On failure Create returns null and fills error, which the expectation prints.
        auto manager = NodeManager::Create(device, model.data, skinningMode, &error);
        EXPECT_NE(manager, nullptr) << error;
        return manager;
    }

    /// The calls of one Render or RenderBounds, inside a scene.
    std::vector<std::string> Draw(NodeManager& manager, RenderSet set, bool bounds = false) {
        device->BeginScene();
        // Clearing after BeginScene keeps the scene call out of the returned list.
        device->ClearCalls();
        bounds ? manager.RenderBounds(set) : manager.Render(set);
        std::vector<std::string> calls = device->Calls();
        device->EndScene();
        return calls;
    }

    // Counts calls whose text starts with prefix, so a prefix of the arguments can pick out one
    // kind of draw.
    static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
        return static_cast<int>(std::count_if(
            calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    // Allocated per test with new and released through Release in the destructor.
    RecordingDevice* device = new RecordingDevice();
    ModelFixture model;
};

// A user-pointer indexed draw of 8 vertices and 12 triangles, the box drawn for bones, plain nodes
// and bounds.
const std::string CubeDraw = "DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 8, 12";

} // namespace

TEST_F(NodeManagerTest, ClassTextsChooseTheNodeClassAndObjectZeroIsABone) {
    // Object 0 is built as a bone whatever its class text says.
    model.Add("Editable_mesh");        // 0: a bone whatever its class
    model.Add("Dummy");                // 1: plain
    model.AddBone({0, 0, 0});          // 2
    model.AddSquare(0, 0, 1);          // 3: rigid
    model.AddSquare(0, 0, 1, 2, true); // 4: skinned
    model.Add("Biped_Object");         // 5
    model.Add("editable_mesh");        // 6: class texts are case-sensitive
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    const auto& nodes = manager->Nodes();
    ASSERT_EQ(nodes.size(), 7u);
    // Biped_Object is also a bone kind, while lower-case editable_mesh falls back to plain.
    const NodeKind expected[] = {NodeKind::Bone, NodeKind::Plain, NodeKind::Bone, NodeKind::Mesh,
                                 NodeKind::Mesh, NodeKind::Bone,  NodeKind::Plain};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(nodes[i]->Kind(), expected[i]) << "node " << i;
    }
    // A skinned mesh in skinning mode 0 becomes a SoftSkinnedMeshNode.
    EXPECT_NE(dynamic_cast<SoftSkinnedMeshNode*>(nodes[4].get()), nullptr);
    // The bone list holds only the ids listed in m_boneid, so object 0 and Biped_Object fall in
    // the other list.
    EXPECT_EQ(manager->BoneList(), std::vector<std::int32_t>{2});
    EXPECT_EQ(manager->OtherList(), (std::vector<std::int32_t>{0, 1, 3, 4, 5, 6}));
}

TEST_F(NodeManagerTest, AParentlessObjectHangsUnderObjectZero) {
    ModelObject& root = model.Add("Dummy");
    D3DXMatrixTranslation(&root.m_localtm, 5, 0, 0);
    ModelObject& child = model.Add("Dummy");
    D3DXMatrixTranslation(&child.m_localtm, 0, 2, 0);
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    // Create rewrites the model data itself: parent -1 becomes 0.
    EXPECT_EQ(model.Object(1).m_parent, 0);
    EXPECT_EQ(manager->Nodes()[1]->ParentId(), 0);

    manager->Update(0);
    // Updating twice shows that object 0's pose does not build up over calls.
    manager->Update(0);
    // Object 0 is its own parent: it composes with the identity, so its pose does not compound.
    EXPECT_EQ(manager->Nodes()[0]->World()._41, 5.0f);
    // The child's world is its local (0, 2, 0) composed with object 0's (5, 0, 0), giving (5, 2,
    // 0).
    EXPECT_EQ(manager->Nodes()[1]->World()._41, 5.0f);
    EXPECT_EQ(manager->Nodes()[1]->World()._42, 2.0f);
}

TEST_F(NodeManagerTest, FramesClampToTheAnimationRange) {
    model.Add("Dummy");
    ModelObject& mover = model.Add("Dummy");
    mover.m_track.pos = {{0, {0, 0, 0}}, {100, {100, 0, 0}}};
    model.data.m_animstart = 10;
    model.data.m_animend = 20;
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    const auto x = [&](float frame) {
        manager->Update(frame);
        return manager->Nodes()[1]->World()._41;
    };
    // Keys run linearly from x 0 at frame 0 to x 100 at frame 100, so frame 15 gives x 15. Frame
    // 50 clamps to end 20, frame -3 to start 10, and NaN also lands on start 10.
    EXPECT_FLOAT_EQ(x(15), 15.0f);
    EXPECT_FLOAT_EQ(x(50), 20.0f);
    EXPECT_FLOAT_EQ(x(-3), 10.0f);
    EXPECT_FLOAT_EQ(x(std::numeric_limits<float>::quiet_NaN()), 10.0f);
}

TEST_F(NodeManagerTest, WhenTheRangeIsCrossedEveryFrameIsTheStart) {
    model.Add("Dummy");
    model.Add("Dummy").m_track.pos = {{0, {0, 0, 0}}, {100, {100, 0, 0}}};
    model.data.m_animstart = 30;
    model.data.m_animend = 20;
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    // With start 30 past end 20, any frame, below, inside or above, is evaluated at 30.
    for (const float frame : {0.0f, 25.0f, 99.0f}) {
        manager->Update(frame);
        EXPECT_FLOAT_EQ(manager->Nodes()[1]->World()._41, 30.0f) << frame;
    }
}

TEST_F(NodeManagerTest, AZeroSampledTranslationKeepsTheLocalTranslation) {
    model.Add("Dummy");
    ModelObject& node = model.Add("Dummy");
    D3DXMatrixTranslation(&node.m_localtm, 3, 4, 5);
    node.m_track.pos = {{0, {0, 0, 0}}, {10, {8, 0, 0}}};
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    manager->Update(0);
    // At frame 0 the sampled translation is the zero vector, and the local translation (3, 4, 5)
    // stays.
    EXPECT_EQ(manager->Nodes()[1]->World()._41, 3.0f);
    EXPECT_EQ(manager->Nodes()[1]->World()._42, 4.0f);
    manager->Update(5);
    EXPECT_EQ(manager->Nodes()[1]->World()._41, 4.0f); // the key's translation replaces local's
    EXPECT_EQ(manager->Nodes()[1]->World()._42, 0.0f);
}

// The bone is bound at (1, 2, 3). At frame 0 the sampled world equals the bind pose, so the
// palette entry is the identity. At frame 5 the key gives (6, 2, 3), and inverse bind times world
// is a translation by (5, 0, 0).
TEST_F(NodeManagerTest, BonesFillThePaletteWithInverseBindTimesWorld) {
    model.Add("Dummy");
    ModelObject& bone = model.AddBone({1, 2, 3});
    bone.m_track.pos = {{0, {1, 2, 3}}, {10, {11, 2, 3}}};
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    manager->Update(0);
    EXPECT_EQ(manager->Palette()[0], D3DXMATRIX());
    manager->Update(5);
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 5, 0, 0);
    EXPECT_EQ(manager->Palette()[0], moved);
    // The palette entry at index 0 is for the first listed bone, even though that bone is node 1.
    EXPECT_EQ(static_cast<const BoneNode&>(*manager->Nodes()[1]).SkinMatrix(), moved);
}

TEST_F(NodeManagerTest, RenderSetOneDrawsOnlyBoneCubesAndTwoTheRest) {
    model.AddBone({0, 0, 0});
    model.Add("Dummy");
    model.AddSquare(0, 0, 1);
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    manager->Update(0);

    const auto bones = Draw(*manager, RenderSet::Bones);
    // The bone set draws only the bone's box and sets one material.
    EXPECT_EQ(Count(bones, CubeDraw), 1);
    EXPECT_EQ(Count(bones, "DrawIndexedPrimitive("), 0);
    EXPECT_EQ(Count(bones, "SetMaterial"), 1);

    const auto others = Draw(*manager, RenderSet::Others);
    EXPECT_EQ(Count(others, CubeDraw), 0);
    // The mesh draws from its buffers, while the plain node sets a material but draws no box.
    EXPECT_EQ(Count(others, "DrawIndexedPrimitive("), 1);
    EXPECT_EQ(Count(others, "SetMaterial"), 2); // the plain node and the mesh

    // An unknown set value such as 4 renders the same as All.
    for (const auto set : {RenderSet::All, RenderSet(4)}) {
        const auto all = Draw(*manager, set);
        EXPECT_EQ(Count(all, CubeDraw), 1);
        EXPECT_EQ(Count(all, "DrawIndexedPrimitive("), 1);
        EXPECT_EQ(Count(all, "SetMaterial"), 3);
    }
}

TEST_F(NodeManagerTest, ObjectZeroOutsideTheBoneListIsDrawnAsACubeWithTheOthers) {
    model.Add("Dummy");
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    manager->Update(0);
    // The Dummy at object 0 is a bone kind but not in the bone list, so it draws its box with the
    // others and not with the bones.
    EXPECT_EQ(Count(Draw(*manager, RenderSet::Others), CubeDraw), 1);
    EXPECT_EQ(Count(Draw(*manager, RenderSet::Bones), CubeDraw), 0);
}

TEST_F(NodeManagerTest, EachNodeGetsItsMaterialTextureAndTheModelWorld) {
    model.AddBone({0, 0, 0});
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    manager->Update(0);
    const auto calls = Draw(*manager, RenderSet::Bones);
    std::vector<std::string> names;
    for (const std::string& call : calls) {
        names.push_back(call.substr(0, call.find('(')));
    }
    // Per node, this order sets the material, the texture, and the transform, multiplies in the
    // model world, then sets the vertex format and draws.
    const std::vector<std::string> expected = {"SetMaterial",       "SetTexture", "SetTransform",
                                               "MultiplyTransform", "SetFVF",     "DrawIndexedPrimitiveUP"};
    EXPECT_EQ(names, expected);
    // The material has no texture, so stage 0 is unbound.
    EXPECT_EQ(calls[1], "SetTexture(0, null)");
    EXPECT_EQ(calls[4], "SetFVF(0x42)");
}

TEST_F(NodeManagerTest, BoundsForSetTwoCoverMeshNodesOnlyInWireframe) {
    model.Add("Dummy");
    model.AddBone({0, 0, 0});
    model.AddSquare(0, 0, 1);
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    const auto calls = Draw(*manager, RenderSet::Others, true);
    // The bounds pass sets fill mode 2 before its boxes and restores 3 after them.
    EXPECT_EQ(calls.front(), "SetRenderState(D3DRS_FILLMODE, 2)");
    EXPECT_EQ(calls.back(), "SetRenderState(D3DRS_FILLMODE, 3)");
    EXPECT_EQ(Count(calls, CubeDraw), 1);
    // Bounds for All cover all three objects, and Bones covers the two bone kinds, object 0 and
    // the bone. RenderSet(7) draws no bounds, unlike Render, where an unknown set draws
    // everything.
    EXPECT_EQ(Count(Draw(*manager, RenderSet::All, true), CubeDraw), 3);
    EXPECT_EQ(Count(Draw(*manager, RenderSet::Bones, true), CubeDraw), 2);
    EXPECT_EQ(Count(Draw(*manager, RenderSet(7), true), CubeDraw), 0);
}

TEST_F(NodeManagerTest, AModelWithoutObjectsHasRadiusZero) {
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Radius(), 0.0f);
    // With no boxes, both far corners stay at the origin.
    EXPECT_EQ(manager->FarMax(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(manager->FarMin(), D3DXVECTOR3(0, 0, 0));
    manager->Update(3);
    // With no nodes, a render makes no device calls at all.
    EXPECT_TRUE(Draw(*manager, RenderSet::All).empty());
}

TEST_F(NodeManagerTest, RadiusIsTheLongerFarCornerInTheLocalPose) {
    model.Add("Dummy");
    ModelObject& far = model.Add("Dummy");
    D3DXMatrixTranslation(&far.m_localtm, 0, 0, 10); // box corners at z 9 and 11
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->FarMax(), D3DXVECTOR3(1, 1, 11));
    EXPECT_EQ(manager->FarMin(), D3DXVECTOR3(-1, -1, 9));
    // The far corners have lengths sqrt(1 + 1 + 121) = sqrt(123) and sqrt(1 + 1 + 81) = sqrt(83),
    // and the longer one is the radius.
    EXPECT_FLOAT_EQ(manager->Radius(), std::sqrt(123.0f));
}

TEST_F(NodeManagerTest, MaterialsTakeTheOpacityAsAlphaOfEveryColour) {
    MaterialSlot& slot = model.data.m_material[0];
    slot.diffuse = {1, 0.5f, 0.25f};
    slot.ambient = {0.1f, 0.2f, 0.3f};
    slot.power = 12;
    slot.opacity = 0.75f;
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    const D3DMATERIAL9& m = manager->Materials()[0].material;
    EXPECT_EQ(m.Diffuse.r, 1.0f);
    EXPECT_EQ(m.Diffuse.g, 0.5f);
    EXPECT_EQ(m.Ambient.b, 0.3f);
    // The opacity 0.75 is the alpha of all four colours, whatever their RGB.
    EXPECT_EQ(m.Diffuse.a, 0.75f);
    EXPECT_EQ(m.Ambient.a, 0.75f);
    EXPECT_EQ(m.Specular.a, 0.75f);
    EXPECT_EQ(m.Emissive.a, 0.75f);
    EXPECT_EQ(m.Power, 12.0f);
}

TEST_F(NodeManagerTest, TexturesAreLoadedByBaseNameFromTheWorkingDirectory) {
    // A 1 by 1 24-bit BMP in the working directory.
    const unsigned char bmp[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,  0, 0, 0, 1, 0,
                                   0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,   0, 0, 0, 0, 0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 255, 0, 0, 0};
    std::ofstream("node_manager_test.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), 58);
    // Only the base name after the last slash or backslash is looked up, in the working directory.
    model.data.m_material[0].diffuseMap = R"(C:\maps\models\node_manager_test.bmp)";
    model.data.m_material[0].bumpMap = "/elsewhere/node_manager_test.bmp";
    model.data.m_material[0].specularMap = "missing_node_manager_texture.bmp";
    auto manager = Build();
    // The file is removed right after Create, so textures must be loaded during Create.
    std::remove("node_manager_test.bmp");
    ASSERT_NE(manager, nullptr);
    const NodeMaterial& material = manager->Materials()[0];
    // The two maps whose base name exists give textures, while the missing file and the unset map
    // stay null.
    EXPECT_NE(material.textures[0], nullptr);
    EXPECT_NE(material.textures[1], nullptr);
    EXPECT_EQ(material.textures[2], nullptr);
    EXPECT_EQ(material.textures[3], nullptr);
}

TEST_F(NodeManagerTest, ReleasesEverythingItCreated) {
    model.Add("Dummy");
    model.AddBone({0, 0, 0});
    model.AddSquare(0, 0, 1);
    model.AddSquare(0, 0, 1, 0, true);
    // Skinning mode 1 gives the skinned square its own vertex and index buffers.
    auto manager = Build(1);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(device->LiveResources(), 4); // vertex and index buffers of the rigid and the blended mesh
    // Destroying the manager releases every buffer it created.
    manager.reset();
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(NodeManagerTest, MeshBuffersAreRebuiltAfterADeviceReset) {
    model.Add("Dummy");
    model.AddSquare(0, 0, 1);
    auto manager = Build();
    ASSERT_NE(manager, nullptr);
    D3DPRESENT_PARAMETERS params;
    // The recording device refuses Reset while default-pool resources are alive.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL); // default-pool buffers are alive

    // The buffers are released before Reset and recreated by RestoreDeviceObjects after it.
    manager->InvalidateDeviceObjects();
    EXPECT_EQ(device->Reset(&params), S_OK);
    EXPECT_EQ(manager->RestoreDeviceObjects(), S_OK);
    manager->Update(0);
    const auto calls = Draw(*manager, RenderSet::Others);
    // After restoring, the square draws from the new buffers: 4 vertices and 2 triangles.
    EXPECT_EQ(Count(calls, "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2)"), 1);
}

TEST_F(NodeManagerTest, ModelsThatBreakTheInvariantsAreRefusedWithAReason) {
    const struct {
        const char* name;
        void (*spoil)(ModelFixture&);
        int mode;
        const char* reason;
    } cases[] = {
        {"id not its position", [](ModelFixture& m) { m.Object(1).m_id = 5; }, 0, "position 1 has ID 5"},
        {"parent no object", [](ModelFixture& m) { m.Object(1).m_parent = 9; }, 0, "object 1 has parent 9"},
        {"material out of range", [](ModelFixture& m) { m.Object(2).m_matid = 1; }, 0, "uses material 1"},
        {"bone entry no bone", [](ModelFixture& m) { m.data.m_boneid.push_back(2); }, 0, "not a bone"},
        {"bone entry no object", [](ModelFixture& m) { m.data.m_boneid.push_back(40); }, 0, "does not exist"},
        {"bone number past the bones", [](ModelFixture& m) { m.Object(3).m_mergedvertex[2].indices = 1; }, 0,
         "weighted to bone 1"},
        {"triangle index past the vertices", [](ModelFixture& m) { m.Object(2).m_mergedindex[1][2] = 4; }, 0,
         "uses vertex 4 of 4"},
        {"singular bind pose", [](ModelFixture& m) { m.Object(1).m_worldtm._22 = 0; }, 0,
         "without an inverse"},
        {"unknown skinning mode", [](ModelFixture&) {}, 3, "skinning mode 3"},
    };
    // The base model is a Dummy at 0, a bone at 1, a rigid square at 2, and a square at 3 skinned
    // to bone 0. Each spoil breaks one rule: a material past the single slot, a bone entry on a
    // mesh or on an absent object, bone 1 with only one bone, vertex 4 of 4, a zero in the bind
    // pose's diagonal, or mode 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture m;
        m.Add("Dummy");
        m.AddBone({0, 0, 0});
        m.AddSquare(0, 0, 1);
        m.AddSquare(0, 0, 1, 0, true);
        c.spoil(m);
        std::string error;
        EXPECT_EQ(NodeManager::Create(device, m.data, c.mode, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused model leaves no device resources behind.
        EXPECT_EQ(device->LiveResources(), 0);
    }
}
