/*
 * Tests XFrameNode trees: name lookups, mesh enumeration, Destroy, long sibling chains, and the
 * world transforms that Render sets. Tree builds the same small hierarchy for each test. The
 * render test compares the SetTransform calls logged by a RecordingDevice against strings from
 * WorldCall. That way the expected matrices go through the same text formatting as the real ones.
 */
#include "xfile/XFrameNode.h"

#include "platform/gfx/RecordingDevice.h"
#include "xfile/XMeshObject.h"

#include <gtest/gtest.h>

namespace {

// root { a { a1 (mesh "M1") }, b (mesh "M2") } built as a loader does: later children first.
struct Tree {
    XFrameNode root{"root"};
    XFrameNode* a = new XFrameNode("a");
    XFrameNode* a1 = new XFrameNode("a1");
    XFrameNode* b = new XFrameNode("b");

    // b is inserted before a because InsertFirstChild puts the new child at the front, so the
    // root's children read a, b.
    Tree() {
        root.InsertFirstChild(b);
        root.InsertFirstChild(a);
        a->InsertFirstChild(a1);
        a1->SetMesh(new XMeshObject("M1"));
        b->SetMesh(new XMeshObject("M2"));
    }
};

// Enumeration callback. It appends each mesh name to the vector passed as context and returns true
// for every mesh.
bool Collect(XMeshObject* mesh, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(mesh->GetName());
    return true;
}

// The text a recording device writes for SetTransform(D3DTS_WORLD, m).
std::string WorldCall(const D3DXMATRIX& m) {
    // Uses a separate device so the formatting is taken without touching the log of the device
    // under test.
    RecordingDevice* scratch = new RecordingDevice();
    scratch->ClearCalls();
    scratch->SetTransform(D3DTS_WORLD, &m);
    const std::string call = scratch->Calls().back();
    scratch->Release();
    return call;
}

} // namespace

TEST(XFrameNodeTest, FindsFramesAndMeshesIgnoringCase) {
    Tree tree;
    EXPECT_EQ(tree.root.FindFrame("ROOT"), &tree.root);
    EXPECT_EQ(tree.root.FindFrame("A1"), tree.a1);
    EXPECT_EQ(tree.root.FindFrame("B"), tree.b);
    EXPECT_EQ(tree.root.FindFrame("c"), nullptr);
    EXPECT_EQ(tree.root.FindMesh("m2"), tree.b->GetMesh());
    EXPECT_EQ(tree.root.FindMesh("none"), nullptr);
    std::vector<std::string> names;
    // Meshes come out depth first: M1 in a's child a1 before M2 on b.
    EXPECT_TRUE(tree.root.EnumerateMeshes(Collect, &names));
    EXPECT_EQ(names, (std::vector<std::string>{"M1", "M2"}));
}

TEST(XFrameNodeTest, DestroyRemovesEverythingButTheNode) {
    Tree tree;
    // Destroy clears the children and the mesh but leaves the node itself usable, so FindFrame on
    // the root still runs and finds nothing below it.
    tree.root.Destroy();
    EXPECT_EQ(tree.root.GetFirstChild(), nullptr);
    EXPECT_EQ(tree.root.GetMesh(), nullptr);
    EXPECT_EQ(tree.root.FindFrame("a"), nullptr);
}

TEST(XFrameNodeTest, VeryLongSiblingChainsAreWalkedWithoutDeepRecursion) {
    XFrameNode root("root");
    // 100000 siblings. The test expects FindFrame and Invalidate to get through this chain without
    // recursing once per sibling.
    for (int i = 0; i < 100000; ++i)
        root.InsertFirstChild(new XFrameNode("n"));
    EXPECT_EQ(root.FindFrame("missing"), nullptr);
    root.Invalidate();
}

TEST(XFrameNodeTest, RenderComposesLocalMatricesAndRestoresTheWorld) {
    Tree tree;
    D3DXMATRIX rootLocal, aLocal, bLocal, start;
    D3DXMatrixTranslation(&rootLocal, 1, 0, 0);
    D3DXMatrixScaling(&aLocal, 2, 2, 2);
    D3DXMatrixTranslation(&bLocal, 0, 3, 0);
    D3DXMatrixTranslation(&start, 0, 0, 7);
    // SetLocalMatrix takes a pointer to the first of 16 floats.
    tree.root.SetLocalMatrix(&rootLocal._11);
    tree.a->SetLocalMatrix(&aLocal._11);
    tree.b->SetLocalMatrix(&bLocal._11);

    RecordingDevice* device = new RecordingDevice();
    device->SetTransform(D3DTS_WORLD, &start);
    device->ClearCalls();
    tree.root.Render(device, true, true, nullptr);
    // A child's world matrix is its local matrix times its parent's world matrix. For example,
    // root is translate(1,0,0) times translate(0,0,7).
    const D3DXMATRIX r = rootLocal * start;
    // Each frame sets its own world matrix when entered and sets its parent's back when left, so
    // the last call restores start.
    const std::vector<std::string> expected = {
        WorldCall(r),
        WorldCall(aLocal * r), // a
        WorldCall(aLocal * r), // a1 (identity local)
        WorldCall(aLocal * r), // back to a
        WorldCall(r),          // back to root, then b
        WorldCall(bLocal * r), WorldCall(r), WorldCall(start),
    };
    std::vector<std::string> transforms;
    for (const std::string& call : device->Calls())
        if (call.rfind("SetTransform(", 0) == 0)
            transforms.push_back(call);
    EXPECT_EQ(transforms, expected);
    D3DXMATRIX after;
    device->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(after, start);
    device->Release();
}
