/*
 * Tests loading X-format scene text into a tree of frames and meshes, then drawing it. Each test
 * writes its text with scratch::Write or registers it as a module resource, and loads it into an
 * XFileScene. It then checks the tree by walking children, by looking up frames and meshes by
 * name, or by reading the calls a RecordingDevice logged during Render. The render test calls
 * Restore before BeginScene and Render, and calls Invalidate and Destroy before the block closes.
 * Only after that does it read the device's live resource count.
 */
#include "xfile/XFileScene.h"

#include "XFileFixtures.h"
#include "platform/gfx/RecordingDevice.h"
#include "xfile/D3DXMesh.h"
#include "xfile/ModuleResource.h"
#include "xfile/XMeshObject.h"

#include <gtest/gtest.h>

namespace {

// Mesh body text: three vertices and one face made from indices 0, 1 and 2. It is spliced into
// several files so that each mesh has exactly one face.
const char* kTriangle = "3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;";

// Two top-level frames. The first has a matrix whose fourth row is 4,5,6 and holds two inner
// frames, and the second inner frame holds mesh body. The trailing Header object must not show up
// among the root's children.
std::string SceneFile() {
    return std::string(R"(xof 0303txt 0032
Frame first {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 4,5,6,1;; }
 Frame inner1 { }
 Frame inner2 { Mesh body { )") +
           kTriangle + R"( } }
}
Frame second { }
Header { 1; 0; 1; }
)";
}

// Follows the first-child and next-sibling links, so names come out in stored order rather than
// file order.
std::vector<std::string> ChildNames(const XFrameNode* node) {
    std::vector<std::string> names;
    for (const XFrameNode* child = node->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        names.push_back(child->GetName());
    return names;
}

} // namespace

TEST(XFileSceneTest, LaterFramesBecomeTheFirstChild) {
    XFileScene scene;
    ASSERT_EQ(scene.LoadFromFile(nullptr, scratch::Write("scene.x", SceneFile()).c_str()), S_OK)
        << scene.GetLoadError();
    // Frames are inserted as the first child, so the file order first, second reads back as
    // second, first.
    EXPECT_EQ(ChildNames(&scene), (std::vector<std::string>{"second", "first"}));
    // The lookup ignores case: FIRST finds the frame named first.
    XFrameNode* first = scene.FindFrame("FIRST");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"inner2", "inner1"}));
    // _42 is row 4, column 2. The fourth row 4,5,6,1 puts 5 there, so the numbers are read row by
    // row.
    EXPECT_EQ(first->GetLocalMatrix()._42, 5.0f);
    XMeshObject* body = scene.FindMesh("Body");
    ASSERT_NE(body, nullptr);
    // The frame holds the same object that FindMesh returns.
    EXPECT_EQ(scene.FindFrame("inner2")->GetMesh(), body);
    ASSERT_NE(body->GetSysMemMesh(), nullptr);
    EXPECT_EQ(body->GetSysMemMesh()->GetNumFaces(), 1u);
}

// A frame may hold only one mesh. The second mesh makes the load fail, the first mesh stays, and
// nothing after the error is loaded, such as frame later.
TEST(XFileSceneTest, TwoMeshesInOneFrameKeepTheFirstAndEndTheLoad) {
    const std::string file = std::string("xof 0303txt 0032\nFrame f { Mesh one { ") + kTriangle +
                             " } Mesh two { " + kTriangle + " } }\nFrame later { }\n";
    XFileScene scene;
    EXPECT_EQ(scene.LoadFromFile(nullptr, scratch::Write("twomeshes.x", file).c_str()), E_FAIL);
    EXPECT_NE(scene.GetLoadError().find("second mesh \"two\""), std::string::npos) << scene.GetLoadError();
    XFrameNode* f = scene.FindFrame("f");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GetMesh(), nullptr);
    EXPECT_STREQ(f->GetMesh()->GetName(), "one");
    EXPECT_EQ(scene.FindFrame("later"), nullptr);
}

TEST(XFileSceneTest, UnreadableFilesAndShortMatricesFailWithAMessage) {
    XFileScene scene;
    // A missing file gives E_FILE_NOT_FOUND, and the error text names the path.
    EXPECT_EQ(scene.LoadFromFile(nullptr, "no_such_scene.x"), E_FILE_NOT_FOUND);
    EXPECT_NE(scene.GetLoadError().find("no_such_scene.x"), std::string::npos);
    const std::string shortMatrix = "xof 0303txt 0032\nFrame f { FrameTransformMatrix { 1,0,0,0;; } }\n";
    // A FrameTransformMatrix with 4 numbers instead of 16 fails, and the message states both
    // counts.
    EXPECT_EQ(scene.LoadFromFile(nullptr, scratch::Write("short.x", shortMatrix).c_str()), E_FAIL);
    EXPECT_NE(scene.GetLoadError().find("holds 4 numbers, 16 needed"), std::string::npos)
        << scene.GetLoadError();
}

TEST(XFileSceneTest, LoadsFromDataBuiltIntoTheProgram) {
    static const std::string file = SceneFile();
    // The resource is registered as SCENE/XFILE but loaded below as scene/xfile, so the test
    // expects names to match without regard to case.
    AddModuleResource("SCENE", "XFILE", file.data(), file.size());
    XFileScene scene;
    EXPECT_EQ(scene.LoadFromResource(nullptr, "scene", "xfile"), S_OK) << scene.GetLoadError();
    EXPECT_NE(scene.FindMesh("body"), nullptr);
    RemoveModuleResource("SCENE", "XFILE");
    XFileScene other;
    // Once the resource is removed, the same lookup gives E_FILE_NOT_FOUND along with a non-empty
    // message.
    EXPECT_EQ(other.LoadFromResource(nullptr, "scene", "xfile"), E_FILE_NOT_FOUND);
    EXPECT_FALSE(other.GetLoadError().empty());
}

TEST(XFileSceneTest, RenderDrawsOpaqueThenBlendedAndRestoresTheWorld) {
    // One opaque mesh in a frame and one translucent mesh outside any frame (the root's own).
    const std::string file =
        std::string("xof 0303txt 0032\nFrame f { Mesh solid { ") + kTriangle +
        " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } } }\n" + "Mesh glass { " +
        kTriangle + " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;0.25;; 0; 0;0;0;; 0;0;0;; } } }\n";
    // The device is created outside the block, so it outlives the scene whose destructor runs at
    // the closing brace.
    RecordingDevice* device = new RecordingDevice();
    {
        XFileScene scene;
        ASSERT_EQ(scene.LoadFromFile(device, scratch::Write("render.x", file).c_str()), S_OK);
        scene.Restore(device);
        device->BeginScene();
        // The log is cleared after BeginScene, so only calls made by Render are compared.
        device->ClearCalls();
        ASSERT_EQ(scene.Render(device, nullptr), S_OK);
        std::vector<std::string> seen;
        for (const std::string& call : device->Calls()) {
            // Keeps each SetMaterial call up to its first closing parenthesis, which is the
            // diffuse colour. Render-state calls are kept whole, and each draw becomes the word
            // draw.
            if (call.rfind("SetMaterial(", 0) == 0)
                seen.push_back(call.substr(0, call.find(')') + 1));
            else if (call.rfind("SetRenderState(", 0) == 0 || call.rfind("DrawIndexedPrimitive", 0) == 0)
                seen.push_back(call.substr(0, call.find('(')) == "DrawIndexedPrimitive" ? "draw" : call);
        }
        // The opaque mesh solid is drawn first. Then blending is switched on with factors 5 and 6
        // as logged, glass is drawn with diffuse alpha 0.25, and blending is switched off again.
        const std::vector<std::string> expected = {
            "SetMaterial(diffuse (1, 1, 1, 1)",
            "draw",
            "SetRenderState(D3DRS_ALPHABLENDENABLE, 1)",
            "SetRenderState(D3DRS_SRCBLEND, 5)",
            "SetRenderState(D3DRS_DESTBLEND, 6)",
            "SetMaterial(diffuse (1, 1, 1, 0.25)",
            "draw",
            "SetRenderState(D3DRS_ALPHABLENDENABLE, 0)",
        };
        EXPECT_EQ(seen, expected);
        D3DXMATRIX world, identity;
        device->GetTransform(D3DTS_WORLD, &world);
        D3DXMatrixIdentity(&identity);
        // After Render, the world transform reads back as identity.
        EXPECT_EQ(world, identity);
        scene.Invalidate();
        scene.Destroy();
    }
    // The stream and index bindings are cleared first, so bindings left by the draws are not
    // counted among the live resources.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    EXPECT_EQ(device->LiveResources(), 0);
    device->Release();
}
