/*
 * Tests XMeshObject: loading a mesh with its materials and textures, keeping a system-memory copy
 * and a device copy, and the calls Render makes. LoadFromFile builds the system-memory copy,
 * Restore makes the device copy that Render needs, and Invalidate drops it again. Most tests
 * compare the call log of a RecordingDevice. The last test draws on a headless GL device and reads
 * the pixels back. Each block that creates resources closes before the stream and index bindings
 * are cleared and the live resources are counted.
 */
#include "xfile/XMeshObject.h"

#include "XFileFixtures.h"
#include "platform/gfx/HeadlessGlDevice.h"
#include "platform/gfx/RecordingDevice.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A 1 by 1 uncompressed 32-bit TGA image.
std::string TinyTga() {
    // All header bytes not set below stay zero, and the four bytes appended are the single pixel.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 32;
    tga[17] = 8;
    return tga + std::string("\x10\x20\x30\xff", 4);
}

// Three triangles, one per material: opaque and textured, translucent (alpha 0.5), and alpha 2.
std::string ThreeMaterialFile(const std::string& texturePath) {
    // Faces 0, 1 and 2 use materials 0, 1 and 2. The second material names a texture file that
    // does not exist, and the third has no texture.
    return R"(xof 0303txt 0032
Mesh tri3 {
 4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;
 3; 3;0,1,2;, 3;0,2,3;, 3;1,2,3;;
 MeshMaterialList { 3; 3; 0, 1, 2;;
  Material { 1;0;0;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { ")" +
           texturePath + R"("; } }
  Material { 0;1;0;0.5;; 5; 0;0;0;; 0;0;0;; TextureFilename { "no_such_texture.tga"; } }
  Material { 0;0;1;2;; 5; 0;0;0;; 0;0;0;; }
 }
}
)";
}

// The calls that show what Render draws: materials (up to the diffuse red), textures, draws.
std::vector<std::string> DrawCalls(const RecordingDevice& device) {
    // SetMaterial is cut after its first comma, which keeps only the diffuse red value, so
    // materials can be told apart only where their red differs.
    std::vector<std::string> out;
    for (const std::string& call : device.Calls()) {
        if (call.rfind("SetMaterial(", 0) == 0)
            out.push_back(call.substr(0, call.find(',') + 1));
        else if (call.rfind("SetTexture(", 0) == 0)
            out.push_back(call);
        else if (call.rfind("DrawIndexedPrimitive(", 0) == 0)
            out.push_back("DrawIndexedPrimitive");
    }
    return out;
}

} // namespace

TEST(XMeshObjectTest, AnUnloadedMeshAcceptsTheDeviceStepsWithoutEffect) {
    RecordingDevice* device = new RecordingDevice();
    device->ClearCalls();
    // A mesh that was never loaded: Restore and Render fail, Invalidate and Destroy succeed, and
    // none of them touches the device.
    XMeshObject mesh("CD3DFile_Mesh");
    EXPECT_STREQ(mesh.GetName(), "CD3DFile_Mesh");
    EXPECT_EQ(mesh.Restore(device), E_FAIL);
    EXPECT_EQ(mesh.Invalidate(), S_OK);
    EXPECT_EQ(mesh.Render(device, true, true), E_FAIL);
    EXPECT_EQ(mesh.Destroy(), S_OK);
    EXPECT_EQ(mesh.GetSysMemMesh(), nullptr);
    EXPECT_EQ(mesh.GetLocalMesh(), nullptr);
    EXPECT_TRUE(device->Calls().empty());
    device->Release();
}

// Names keep at most 511 bytes, and a multi-byte character that would cross that limit is dropped
// whole.
TEST(XMeshObjectTest, NamesAreCutAt511BytesWithoutSplittingACharacter) {
    const std::string ascii(600, 'a');
    EXPECT_EQ(std::string(XMeshObject(ascii.c_str()).GetName()), std::string(511, 'a'));
    // 510 ASCII bytes, then a two-byte character that would end at byte 512.
    const std::string split = std::string(510, 'b') + "\xc3\xa9" + "tail";
    // 510 'b' bytes plus the two-byte character would end at byte 512, past 511, so only the 510
    // 'b' bytes remain.
    EXPECT_EQ(std::string(XMeshObject(split.c_str()).GetName()), std::string(510, 'b'));
}

TEST(XMeshObjectTest, LoadsMaterialsAndTexturesAndDrawsOpaqueThenTranslucentSubsets) {
    const std::string texture = scratch::Write("red.tga", TinyTga());
    const std::string path = scratch::Write("tri3.x", ThreeMaterialFile(texture));
    RecordingDevice* device = new RecordingDevice();
    {
        XMeshObject mesh("tri3");
        ASSERT_EQ(mesh.LoadFromFile(device, path.c_str()), S_OK);
        ASSERT_EQ(mesh.GetMaterialCount(), 3u);
        EXPECT_EQ(mesh.GetMaterials()[1].Diffuse.a, 0.5f);
        EXPECT_NE(mesh.GetTextures()[0], nullptr);
        EXPECT_EQ(mesh.GetTextures()[1], nullptr); // not found: untextured, no message
        EXPECT_EQ(mesh.GetTextures()[2], nullptr);
        // The loaded copy carries the system-memory option.
        EXPECT_EQ(mesh.GetSysMemMesh()->GetOptions(), D3DXMESH_SYSTEMMEM);
        DWORD tableSize = 0;
        mesh.GetSysMemMesh()->GetAttributeTable(nullptr, &tableSize);
        EXPECT_EQ(tableSize, 3u); // optimised: sorted by attribute

        // Render needs the device copy, which only Restore creates.
        EXPECT_EQ(mesh.Render(device, true, true), E_FAIL); // no device copy yet
        ASSERT_EQ(mesh.Restore(device), S_OK);
        ASSERT_NE(mesh.GetLocalMesh(), nullptr);
        // The device copy has options 0, unlike the system-memory copy.
        EXPECT_EQ(mesh.GetLocalMesh()->GetOptions(), 0u);
        device->BeginScene();
        device->ClearCalls();
        ASSERT_EQ(mesh.Render(device, true, true), S_OK);
        // The alpha-2 material falls into both passes, so three subsets give four draws, and only
        // the first carries a texture.
        const std::vector<std::string> expected = {
            // Opaque pass: alpha 1 and alpha 2.
            "SetMaterial(diffuse (1,", "SetTexture(0, texture#1)", "DrawIndexedPrimitive",
            "SetMaterial(diffuse (0,", "SetTexture(0, null)", "DrawIndexedPrimitive",
            // Translucent pass: alpha 0.5 and alpha 2.
            "SetMaterial(diffuse (0,", "SetTexture(0, null)", "DrawIndexedPrimitive",
            "SetMaterial(diffuse (0,", "SetTexture(0, null)", "DrawIndexedPrimitive"};
        EXPECT_EQ(DrawCalls(*device), expected);

        // Without materials only the opaque pass draws, every subset, with no state changes.
        mesh.SetUseMaterials(false);
        device->ClearCalls();
        mesh.Render(device, true, true);
        // One draw per subset, and none of them is preceded by a material or texture change.
        const std::vector<std::string> plain(3, "DrawIndexedPrimitive");
        EXPECT_EQ(DrawCalls(*device), plain);

        EXPECT_EQ(mesh.Invalidate(), S_OK);
        EXPECT_EQ(mesh.GetLocalMesh(), nullptr);
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    EXPECT_EQ(device->LiveResources(), 0);
    device->Release();
}

// Converting to position plus normal changes both copies. Float 5 is the first vertex's normal z,
// which the test expects to be -1 for this winding.
TEST(XMeshObjectTest, SetVertexFormatConvertsBothCopiesAndRecomputesNormals) {
    const std::string path = scratch::Write("plain.x", R"(xof 0303txt 0032
Mesh plain { 3; 0;0;0;, 0;1;0;, 1;1;0;; 1; 3;0,1,2;; }
)");
    RecordingDevice* device = new RecordingDevice();
    {
        XMeshObject mesh("plain");
        ASSERT_EQ(mesh.LoadFromFile(device, path.c_str()), S_OK);
        EXPECT_EQ(mesh.GetMaterialCount(), 0u);
        ASSERT_EQ(mesh.Restore(device), S_OK);
        ASSERT_EQ(mesh.SetVertexFormat(device, D3DFVF_XYZ | D3DFVF_NORMAL), S_OK);
        for (D3DXMesh* copy : {mesh.GetSysMemMesh(), mesh.GetLocalMesh()}) {
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
            void* v = nullptr;
            copy->LockVertexBuffer(D3DLOCK_READONLY, &v);
            EXPECT_FLOAT_EQ(static_cast<const float*>(v)[5], -1.0f);
            copy->UnlockVertexBuffer();
        }
        // Conversion keeps each copy's memory option.
        EXPECT_EQ(mesh.GetSysMemMesh()->GetOptions(), D3DXMESH_SYSTEMMEM);
        EXPECT_EQ(mesh.GetLocalMesh()->GetOptions(), 0u);
    }
    device->Release();
}

// A truncated file gives E_FAIL. A missing file gives E_FILE_NOT_FOUND, with the path in
// D3DXGetLastLoadError. Both leave no mesh and no materials, and Restore still fails.
TEST(XMeshObjectTest, AFailedLoadLeavesTheObjectEmpty) {
    XMeshObject mesh("broken");
    const std::string path = scratch::Write("broken.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;");
    EXPECT_EQ(mesh.LoadFromFile(nullptr, path.c_str()), E_FAIL);
    EXPECT_EQ(mesh.LoadFromFile(nullptr, "no_such_mesh.x"), E_FILE_NOT_FOUND);
    EXPECT_NE(D3DXGetLastLoadError().find("no_such_mesh.x"), std::string::npos) << D3DXGetLastLoadError();
    EXPECT_EQ(mesh.GetSysMemMesh(), nullptr);
    EXPECT_EQ(mesh.GetMaterialCount(), 0u);
    EXPECT_EQ(mesh.Restore(nullptr), E_FAIL);
}

TEST(XMeshObjectTest, DrawsEachSubsetOnARealDevice) {
    // Two quads in clip space: the left one emissive red, the right one emissive green.
    const std::string path = scratch::Write("halves.x", R"(xof 0303txt 0032
Mesh halves {
 8; -1;-1;0.5;, -1;1;0.5;, 0;1;0.5;, 0;-1;0.5;, 0;-1;0.5;, 0;1;0.5;, 1;1;0.5;, 1;-1;0.5;;
 2; 4;0,1,2,3;, 4;4,5,6,7;;
 MeshMaterialList { 2; 2; 0, 1;;
  Material { 0;0;0;1;; 0; 0;0;0;; 1;0;0;; }
  Material { 0;0;0;1;; 0; 0;0;0;; 0;1;0;; }
 }
}
)");
    // The quads split clip space at x = 0, so the quarter and three-quarter columns of the 64 by
    // 32 target fall inside the left and right quad.
    HeadlessGlDevice headless;
    std::string message;
    ASSERT_EQ(headless.Open(64, 32, HeadlessGlDevice::Parameters(64, 32), &message), S_OK) << message;
    Direct3DDevice* device = headless.Device();
    std::vector<std::uint8_t> rgba;
    UINT width = 0, height = 0;
    {
        XMeshObject mesh("halves");
        ASSERT_EQ(mesh.LoadFromFile(device, path.c_str()), S_OK);
        ASSERT_EQ(mesh.Restore(device), S_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        // With lighting on and ambient at 0, each quad's colour comes only from its emissive term,
        // red or green.
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0);
        ASSERT_EQ(device->BeginScene(), S_OK);
        EXPECT_EQ(mesh.Render(device, true, true), S_OK);
        device->EndScene();
        ASSERT_EQ(device->ReadBackBuffer(&rgba, &width, &height), S_OK);
        mesh.Invalidate();
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    // 0 means no references remain once the mesh block has closed and the bindings are cleared.
    EXPECT_EQ(headless.ReleaseDevice(), 0u);
    ASSERT_EQ(rgba.size(), std::size_t(width) * height * 4);
    auto pixel = [&](UINT x, UINT y) {
        // Takes the first three of the pixel's four bytes, from row y.
        return std::vector<int>(&rgba[(y * width + x) * 4], &rgba[(y * width + x) * 4 + 3]);
    };
    EXPECT_EQ(pixel(width / 4, height / 2), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(width * 3 / 4, height / 2), (std::vector<int>{0, 255, 0}));
}
