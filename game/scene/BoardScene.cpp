/*
 * Owns the meshes, materials and textures of every body on the board (red and blue stones, board
 * tiles, big cubes) and draws them at poses taken from a Match. LoadBodies loads every mesh,
 * holding the device and preload in loadingDevice and loadingPreload only while it runs.
 * MakeShapes then builds the collision shapes from those meshes, unless the preload supplies them.
 * Body indices run red stones, blue stones, tiles, then cubes, and MutableBody maps an index to
 * its array. KeepPoses stores the poses SyncBodyPoses blends from toward the match's current ones.
 */
#include "game/scene/BoardScene.h"

#include "game/app/BodyPreload.h"
#include "match/Match.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/window/MessageBox.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <cstdio>

namespace {

/// The pose part of the way from a to b: positions lerp, rotations slerp.
D3DXMATRIX Between(const D3DXMATRIX& a, const D3DXMATRIX& b, float alpha) {
    // Rotations are slerped as quaternions and the translation row (_41.._43) is lerped: at alpha
    // 0.5 an x of 2 moving to 6 gives 4, while alpha 0 gives a and 1 gives b.
    D3DXQUATERNION qa, qb, q;
    D3DXQuaternionRotationMatrix(&qa, &a);
    D3DXQuaternionRotationMatrix(&qb, &b);
    D3DXQuaternionSlerp(&q, &qa, &qb, alpha);
    D3DXMATRIX result;
    D3DXMatrixRotationQuaternion(&result, &q);
    result._41 = a._41 + (b._41 - a._41) * alpha;
    result._42 = a._42 + (b._42 - a._42) * alpha;
    result._43 = a._43 + (b._43 - a._43) * alpha;
    return result;
}

/// Releases a body's mesh and textures and frees its arrays.
void ReleaseBody(MeshBody& body) {
    if (body.mesh) {
        body.mesh->Release();
        // Clearing the pointer makes Draw skip a released stone.
        body.mesh = nullptr;
    }
    for (Direct3DTexture* texture : body.textures)
        if (texture)
            texture->Release();
    body.textures = {};
    body.materials = {};
    // With subsetCount at 0, the tile and cube loops draw nothing from a released body.
    body.subsetCount = 0;
    // The match's world that owns the actor is rebuilt before the body is loaded again.
    body.actor = nullptr;
}

} // namespace

bool BoardScene::LoadBodies(Direct3DDevice* device, BodyPreload* preload) {
    // Only the first failure of this load is kept in loadError.
    loadError.clear();
    loadingDevice = device;
    loadingPreload = preload;
    LoadStones();
    LoadBoard();
    LoadBigCubes();
    // The device and preload are cleared so that LoadMesh can only reach them during LoadBodies.
    loadingDevice = nullptr;
    loadingPreload = nullptr;
    // Only mesh failures count; a texture that fails shows a message box and the load goes on.
    return loadError.empty();
}

bool BoardScene::LoadMeshBody(MeshBody& body, const char* fileName, const char* textureDirectory) {
    D3DXBuffer* materialBuffer = nullptr;
    DWORD materialCount = 0;
    std::string error;
    if (FAILED(LoadMesh(fileName, &body.mesh, &materialBuffer, &materialCount, &error))) {
        if (loadError.empty())
            loadError = error;
        body.mesh = nullptr;
        return false;
    }
    // A mesh without materials leaves the arrays and subsetCount as they were.
    if (materialCount > 0 && materialBuffer) {
        body.textures.assign(materialCount, nullptr);
        body.materials.assign(materialCount, D3DMATERIAL9{});
        body.subsetCount = static_cast<std::int32_t>(materialCount);
        const auto* materials = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
        for (DWORD i = 0; i < materialCount; ++i) {
            if (materials[i].pTextureFilename) {
                char path[512];
                // The texture path is "directory/name", cut to 511 characters.
                std::snprintf(path, sizeof path, "%s/%s", textureDirectory, materials[i].pTextureFilename);
                // On failure the slot stays nullptr and that subset is drawn without a texture.
                if (FAILED(LoadPreloadedTexture(loadingPreload, loadingDevice, path, &body.textures[i])))
                    MessageBoxA(nullptr, path, "Fail load texture", MB_OK);
            }
            body.materials[i] = materials[i].MatD3D;
            // Ambient is copied from diffuse, so ambient light tints each subset in its own
            // colour.
            body.materials[i].Ambient = body.materials[i].Diffuse;
        }
    }
    if (materialBuffer)
        materialBuffer->Release();
    return true;
}

HRESULT BoardScene::LoadMesh(const char* fileName, D3DXMesh** mesh, D3DXBuffer** materials,
                             DWORD* materialCount, std::string* error) {
    // A file the preload does not hold, or any file when there is no preload, is read from disk
    // instead.
    const BodyPreload::MeshFile* preloaded = loadingPreload ? loadingPreload->Find(fileName) : nullptr;
    if (preloaded == nullptr) {
        // The adjacency is not asked for: nothing of the game uses it.
        const HRESULT hr = D3DXLoadMeshFromXA(fileName, D3DXMESH_MANAGED, loadingDevice, nullptr, materials,
                                              nullptr, materialCount, mesh);
        if (FAILED(hr))
            *error = D3DXGetLastLoadError();
        return hr;
    }
    if (preloaded->mesh == nullptr) {
        *error = preloaded->error;
        return E_FAIL;
    }
    // The preloaded mesh is cloned onto this device with its options and vertex format, and the
    // preload keeps its own copy.
    const HRESULT hr = preloaded->mesh->CloneMeshFVF(preloaded->mesh->GetOptions(), preloaded->mesh->GetFVF(),
                                                     loadingDevice, mesh);
    if (FAILED(hr)) {
        *error = std::string(fileName) + ": cannot copy the mesh onto the device";
        return hr;
    }
    *materials = preloaded->materials;
    // The buffer is shared with the preload, so it gets a reference of its own; LoadMeshBody
    // releases that one when done.
    if (*materials)
        (*materials)->AddRef();
    *materialCount = preloaded->materialCount;
    return S_OK;
}

void BoardScene::LoadStones() {
    // StoneBody(side, 0) is the body index of that side's first stone; each side loads
    // kStonesPerSide bodies from there.
    LoadBodies(redStones, StoneBody(Side::Red, 0), kStonesPerSide);
    LoadBodies(blueStones, StoneBody(Side::Blue, 0), kStonesPerSide);
}

void BoardScene::LoadBoard() {
    LoadBodies(boardTiles, kFirstTile, kBoardTiles);
}

void BoardScene::LoadBigCubes() {
    LoadBodies(bigCubes, kFirstCube, kBigCubes);
}

void BoardScene::LoadBodies(MeshBody* bodies, int first, int count) {
    for (int i = 0; i < count; ++i) {
        const BodySpec& spec = BoardBodies()[static_cast<std::size_t>(first + i)];
        LoadMeshBody(bodies[i], spec.meshFile, spec.textureDirectory);
    }
}

bool BoardScene::MakeShapes(BodyPreload* preload) {
    // No shapes are built if any mesh failed to load.
    if (!loadError.empty())
        return false;
    // Shapes from the preload are taken first, and once shapes exist, later calls return true
    // without rebuilding them.
    if (!shapes && preload)
        shapes = preload->TakeShapes();
    if (shapes)
        return true;
    std::array<D3DXMesh*, kBodyCount> meshes{};
    for (int i = 0; i < kBodyCount; ++i)
        meshes[static_cast<std::size_t>(i)] = Body(i).mesh;
    // On failure FromMeshes leaves shapes null and writes its reason into loadError.
    shapes = BodyShapes::FromMeshes(meshes, &loadError);
    return shapes != nullptr;
}

MeshBody& BoardScene::MutableBody(int i) {
    // An index below kFirstTile is a stone: below kStonesPerSide it is red, otherwise blue at i −
    // kStonesPerSide. Above that, tiles come before kFirstCube and cubes after.
    if (i < kFirstTile)
        return i < kStonesPerSide ? redStones[i] : blueStones[i - kStonesPerSide];
    return i < kFirstCube ? boardTiles[i - kFirstTile] : bigCubes[i - kFirstCube];
}

const MeshBody& BoardScene::Body(int i) const {
    // The const_cast reuses the one index mapping; the result is handed out as const.
    return const_cast<BoardScene*>(this)->MutableBody(i);
}

void BoardScene::Attach(const Match& match) {
    // Previous and current poses are made equal first, so whatever alpha SyncBodyPoses uses, every
    // body lands on its current pose.
    KeepPoses(match);
    SyncBodyPoses(match);
}

void BoardScene::KeepPoses(const Match& match) {
    for (int i = 0; i < kBodyCount; ++i)
        previousPoses[static_cast<std::size_t>(i)] = match.Pose(i);
}

void BoardScene::SyncBodyPoses(const Match& match, float alpha) {
    for (int i = 0; i < kBodyCount; ++i) {
        MeshBody& body = MutableBody(i);
        // A settling match builds its world anew: the actors change with it.
        body.actor = match.Actor(i);
        if (!body.mesh)
            continue;
        const D3DXMATRIX& pose = match.Pose(i);
        // An alpha of 1 or more takes the pose as it is, with no slerp.
        body.world = alpha >= 1.0f ? pose : Between(previousPoses[static_cast<std::size_t>(i)], pose, alpha);
    }
}

void BoardScene::RestoreDeviceObjects(Direct3DDevice* device, BodyPreload* preload) {
    // Only the board texture is made per restore; meshes persist until DeleteDeviceObjects.
    LoadPreloadedTexture(preload, device, kBoardImage, &boardTexture);
}

void BoardScene::InvalidateDeviceObjects() {
    if (boardTexture) {
        boardTexture->Release();
        boardTexture = nullptr;
    }
}

void BoardScene::DeleteDeviceObjects() {
    // Meshes and their textures are released here, not in InvalidateDeviceObjects, which frees
    // only the board texture.
    for (MeshBody& body : redStones)
        ReleaseBody(body);
    for (MeshBody& body : blueStones)
        ReleaseBody(body);
    for (MeshBody& body : boardTiles)
        ReleaseBody(body);
    for (MeshBody& body : bigCubes)
        ReleaseBody(body);
}

void BoardScene::Draw(Direct3DDevice* device) const {
    for (const MeshBody& stone : redStones)
        if (stone.mesh)
            DrawStone(device, stone);
    for (const MeshBody& stone : blueStones)
        if (stone.mesh)
            DrawStone(device, stone);
    DrawBoard(device);
    DrawBigCubes(device);
}

void BoardScene::DrawStone(Direct3DDevice* device, const MeshBody& body) const {
    device->SetTransform(D3DTS_WORLD, &body.world);
    // SELECTARG1 makes the texture stage's first argument alone give the colour.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (std::int32_t i = 0; i < body.subsetCount; ++i) {
        device->SetMaterial(&body.materials[i]);
        // Setting the texture per subset clears it for subsets whose texture is nullptr.
        device->SetTexture(0, body.textures[i]);
        body.mesh->DrawSubset(static_cast<DWORD>(i));
    }
}

void BoardScene::DrawBoard(Direct3DDevice* device) const {
    // All tiles share boardTexture; any textures loaded with a tile's mesh are not bound here.
    device->SetTexture(0, boardTexture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const MeshBody& tile : boardTiles)
        for (std::int32_t i = 0; i < tile.subsetCount; ++i) {
            device->SetTransform(D3DTS_WORLD, &tile.world);
            device->SetMaterial(&tile.materials[i]);
            tile.mesh->DrawSubset(static_cast<DWORD>(i));
        }
}

void BoardScene::DrawBigCubes(Direct3DDevice* device) const {
    // No texture is set for the cubes, so they use whatever stage 0 still holds, which is
    // boardTexture when called from Draw right after DrawBoard.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const MeshBody& cube : bigCubes)
        for (std::int32_t i = 0; i < cube.subsetCount; ++i) {
            device->SetTransform(D3DTS_WORLD, &cube.world);
            device->SetMaterial(&cube.materials[i]);
            cube.mesh->DrawSubset(static_cast<DWORD>(i));
        }
}
