// The board's meshes, images, shapes and first match made on a worker: the same meshes, materials
// and images as a load on the loop thread, each file once, and a missing file's message unchanged.
#include "game/app/BodyPreload.h"

#include "tests/ScratchFiles.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace {

// Each test works on a private copy of the media as the current directory, so it may delete files.
// TearDown returns to the old directory before deleting the copy.
class BodyPreloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        media = scratch::Path("media");
        std::filesystem::remove_all(media);
        std::filesystem::copy(OLMADRA_MEDIA_DIR, media, std::filesystem::copy_options::recursive);
        std::filesystem::current_path(media);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(media);
    }

    std::filesystem::path previous;
    std::filesystem::path media;
};

/// The bytes of a mesh's vertices, indices and attributes.
std::string MeshBytes(D3DXMesh* mesh) {
    // Joins the vertex, index and attribute bytes so two meshes compare with one string equality.
    // Indices are counted as three 16-bit values per face.
    std::string bytes;
    void* data = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
    bytes.append(static_cast<const char*>(data), mesh->GetNumVertices() * mesh->GetNumBytesPerVertex());
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
    bytes.append(static_cast<const char*>(data), mesh->GetNumFaces() * 3 * 2);
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
    bytes.append(reinterpret_cast<const char*>(attributes), mesh->GetNumFaces() * sizeof(DWORD));
    mesh->UnlockAttributeBuffer();
    return bytes;
}

TEST_F(BodyPreloadTest, HoldsEveryBoardFileOnceAsTheLoopThreadWouldLoadIt) {
    BodyPreload preload;
    std::set<std::string> files;
    // Bodies that share a mesh file collapse in the set, leaving twelve distinct files.
    for (const BodySpec& body : BoardBodies())
        files.insert(body.meshFile);
    EXPECT_EQ(files.size(), 12u) << "ten stones, the tile and the cube";
    for (const std::string& file : files) {
        // Every board file has an entry, even after a failed load, in which case mesh is null and
        // error says why.
        const BodyPreload::MeshFile* loaded = preload.Find(file);
        ASSERT_NE(loaded, nullptr) << file;
        ASSERT_NE(loaded->mesh, nullptr) << file << ": " << loaded->error;
        D3DXBuffer* materials = nullptr;
        DWORD materialCount = 0;
        D3DXMesh* direct = nullptr;
        // The same file is loaded directly on this thread as the reference for the preloaded copy.
        ASSERT_EQ(D3DXLoadMeshFromXA(file.c_str(), D3DXMESH_MANAGED, nullptr, nullptr, &materials, nullptr,
                                     &materialCount, &direct),
                  S_OK);
        EXPECT_EQ(loaded->mesh->GetFVF(), direct->GetFVF()) << file;
        EXPECT_EQ(loaded->mesh->GetOptions(), direct->GetOptions()) << file;
        EXPECT_EQ(MeshBytes(loaded->mesh), MeshBytes(direct)) << file;
        ASSERT_EQ(loaded->materialCount, materialCount) << file;
        // Materials are compared field by field: each colour block byte for byte, and each texture
        // name as a string.
        const auto* ours = static_cast<const D3DXMATERIAL*>(loaded->materials->GetBufferPointer());
        const auto* theirs = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
        for (DWORD i = 0; i < materialCount; ++i) {
            EXPECT_EQ(std::memcmp(&ours[i].MatD3D, &theirs[i].MatD3D, sizeof(D3DMATERIAL9)), 0) << file;
            EXPECT_STREQ(ours[i].pTextureFilename, theirs[i].pTextureFilename) << file;
        }
        // Only the direct copies are released; the preloaded mesh and materials stay owned by
        // preload.
        direct->Release();
        materials->Release();
    }
    EXPECT_EQ(preload.Find("./mesh/other.X"), nullptr) << "a file the board does not name";
    // TakeShapes and TakeMatch hand ownership out once. A second call returns null.
    EXPECT_NE(preload.TakeShapes(), nullptr);
    EXPECT_EQ(preload.TakeShapes(), nullptr) << "the shapes are handed out once";
    EXPECT_NE(preload.TakeMatch(), nullptr);
    EXPECT_EQ(preload.TakeMatch(), nullptr) << "the match is handed out once";
}

TEST_F(BodyPreloadTest, DecodesEachMaterialsImageAndLeavesAnUnreadableOneToTheGame) {
    const BodySpec& stone = BoardBodies()[0];
    // Index 0 is a stone and kFirstTile is the first tile, so both an image that can be removed
    // and one that stays are exercised.
    const BodySpec& tile = BoardBodies()[static_cast<std::size_t>(kFirstTile)];
    // Builds the path preload would decode: the body's texture directory joined with its first
    // material's texture file name.
    const auto textureOf = [](const BodySpec& body) {
        D3DXBuffer* materials = nullptr;
        DWORD count = 0;
        D3DXMesh* mesh = nullptr;
        EXPECT_EQ(D3DXLoadMeshFromXA(body.meshFile, D3DXMESH_MANAGED, nullptr, nullptr, &materials, nullptr,
                                     &count, &mesh),
                  S_OK);
        std::string path =
            std::string(body.textureDirectory) + "/" +
            static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer())[0].pTextureFilename;
        mesh->Release();
        materials->Release();
        return path;
    };
    const std::string stoneImage = textureOf(stone);
    const std::string tileImage = textureOf(tile);
    // The stone's image is removed before the preload is built, so the worker never sees it.
    ASSERT_TRUE(std::filesystem::remove(stoneImage));

    BodyPreload preload;
    EXPECT_EQ(preload.FindImage(stoneImage), nullptr) << "the game loads it and says why it cannot";
    const DecodedImage* decoded = preload.FindImage(tileImage);
    ASSERT_NE(decoded, nullptr) << tileImage;
    DecodedImage direct;
    std::string message;
    ASSERT_EQ(DecodeImageFile(tileImage.c_str(), &direct, &message), S_OK) << message;
    EXPECT_EQ(decoded->width, direct.width);
    EXPECT_EQ(decoded->height, direct.height);
    // Texels are compared as width * height * 4 bytes, four bytes per texel.
    EXPECT_EQ(std::memcmp(decoded->texels.get(), direct.texels.get(),
                          std::size_t(direct.width) * direct.height * 4),
              0);
    // A missing image does not stop the preload from loading the mesh that refers to it.
    EXPECT_NE(preload.Find(stone.meshFile)->mesh, nullptr) << "the mesh itself still loads";
}

TEST_F(BodyPreloadTest, AMissingFileKeepsTheLoadersMessageAndMakesNoShapes) {
    const char* missing = BoardBodies()[static_cast<std::size_t>(kFirstTile)].meshFile;
    ASSERT_TRUE(std::filesystem::remove(missing));
    D3DXMesh* direct = nullptr;
    ASSERT_TRUE(FAILED(
        D3DXLoadMeshFromXA(missing, D3DXMESH_MANAGED, nullptr, nullptr, nullptr, nullptr, nullptr, &direct)));
    // The loader's own last-error text for the missing file becomes the exact message preload must
    // keep.
    const std::string expected = D3DXGetLastLoadError();

    BodyPreload preload;
    const BodyPreload::MeshFile* loaded = preload.Find(missing);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mesh, nullptr);
    EXPECT_EQ(loaded->error, expected);
    EXPECT_NE(preload.Find(BoardBodies()[0].meshFile)->mesh, nullptr) << "the other files still load";
    // With one board file missing, neither shapes nor a match are built, so the game has no
    // half-made world to take.
    EXPECT_EQ(preload.TakeShapes(), nullptr);
    EXPECT_EQ(preload.TakeMatch(), nullptr);
}

} // namespace
