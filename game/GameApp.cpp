#include "game/GameApp.h"

#include "d3dutil/D3DUtil.h"
#include "dialog/SettingsDialogHost.h"
#include "font/BitmapFont.h"
#include "game/LoadingText.h"
#include "physics/PhysicsWorld.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/gfx/TextureStages.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <cstdio>

namespace {

constexpr NxVec3 kTilePositions[kBoardTiles] = {
    {-30.1f, 0, 30.1f}, {0, 0, 20.1f},  {30.1f, 0, 30.1f},   {30.1f, 0, 0},
    {30.1f, 0, -30.1f}, {0, 0, -20.1f}, {-30.1f, 0, -30.1f}, {-30.1f, 0, 0},
};
constexpr float kTileDensity = 1000.0f;
constexpr NxVec3 kCubePositions[kBigCubes] = {{90.5f, 0, 0}, {-90.5f, 0, 0}, {0, 0, -90.5f}, {0, 0, 90.5f}};
constexpr float kCubeDensity = 10000.0f;
constexpr float kStoneDensities[kStonesPerSide] = {30, 20, 40, 10, 100};

/// The result GameApp::CreateDeviceResources gives when the HUD cannot be loaded.
constexpr HRESULT kInterfaceLoadFailed = static_cast<HRESULT>(0xFFFFFFFF);

/// The DirectX error trace: one diagnostic line with the place, the code and what failed.
void TraceError(const char* file, int line, HRESULT code, const char* what) {
    std::fprintf(stderr, "%s(%d): %s failed: hr=0x%08X\n", file, line, what, static_cast<unsigned>(code));
}

/// The body's world matrix from its actor, or at its start position when it has none.
void RefreshWorld(MeshBody& body, const NxVec3& start) {
    if (body.actor)
        body.world = PoseToMatrix(body.actor);
    else
        D3DXMatrixTranslation(&body.world, start.x, start.y, start.z);
}

} // namespace

NxVec3 RedStart(int i) {
    return {-25.0f, 31.5f, -30.0f + 15.0f * static_cast<float>(i)};
}

NxVec3 BlueStart(int i) {
    return {25.0f, 31.5f, -30.0f + 15.0f * static_cast<float>(i)};
}

float StoneDensity(int i) {
    return kStoneDensities[i];
}

GameApp::GameApp() : xfileMesh("CD3DFile_Mesh") {
    title = "Olmadra";
    initialWidth = 500;
    initialHeight = 375;
    catalog.wantsDepthBuffer = true;
    cursorInFullscreen = false;
    preferFullscreen = false;
    m_pFont = new BitmapFont("Arial", 20, FontBold);
    loading = true;
    SettingsDialogHost::InstallOn(*this);
}

GameApp::~GameApp() {
    viewer.Destroy();
    // ShutdownScene deletes the font; a game that never got that far must not leak it.
    delete m_pFont;
}

HRESULT GameApp::CheckDeviceCaps(const D3DCAPS9*, DWORD, D3DFORMAT) {
    return S_OK;
}

HRESULT GameApp::InitScene() {
    SendMessageA(window, WM_PAINT, 0, 0);
    loading = false;
    return S_OK;
}

HRESULT GameApp::CreateDeviceResources() {
    const HRESULT fontResult = m_pFont->InitDeviceObjects(device);
    CreatePhysicsWorld();
    if (FAILED(fontResult)) {
        TraceError(__FILE__, __LINE__, fontResult, "m_pFont->InitDeviceObjects");
        return fontResult;
    }
    LoadStones();
    LoadBoard();
    LoadBigCubes();
    sound.PlayMusic("music3");
    viewer.AttachDevice(device);
    viewer.Reload();
    viewer.ResetMouse();
    if (!LoadInterface()) {
        MessageBoxA(nullptr, "Interface Load 실패", "Denholt", MB_OK);
        return kInterfaceLoadFailed;
    }
    return S_OK;
}

HRESULT GameApp::RestoreDeviceResources() {
    D3DXCreateTextureFromFileA(device, "10.bmp", &boardTexture);

    const D3DXVECTOR3 eye(0, 50, 0);
    const D3DXVECTOR3 target(0, 0, 0);
    camera.SetEyeAndTarget(&eye, &target);
    const float width = static_cast<float>(backBufferDesc.Width);
    const float height = static_cast<float>(backBufferDesc.Height);
    camera.SetLens(0.7853982f, height > 0 ? width / height : 1.0f, 1.0f, 300.0f);
    camera.SetSpeeds(0.01f, 50.0f);
    camera.EnableKeyMove(true);
    camera.SetScreenSize(static_cast<int>(backBufferDesc.Width), static_cast<int>(backBufferDesc.Height),
                         0.9f);
    camera.SetDistance(15.0f, 5.0f, 50.0f);
    const D3DXVECTOR3 boundsMin(-2000, -2000, -2000);
    const D3DXVECTOR3 boundsMax(2000, 2000, 2000);
    camera.SetBounds(true, &boundsMin, &boundsMax);

    xfileMesh.Restore(device);

    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetTextureTimesDiffuse(device);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x000F0F0F);

    const D3DXMATRIX identity;
    device->SetTransform(D3DTS_WORLD, &identity);

    D3DLIGHT9 light;
    MakeLight(light, D3DLIGHT_DIRECTIONAL, -1.0f, -3.0f, -2.0f);
    light.Specular = {1, 1, 1, 1};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);

    m_pFont->CreateDrawBuffers();
    viewer.RestoreDeviceObjects();
    return S_OK;
}

HRESULT GameApp::UpdateFrame() {
    StepPhysics();
    if (charging)
        ChargeGauge();
    camera.Advance(frameDelta);
    device->SetTransform(D3DTS_VIEW, camera.ViewMatrix());
    device->SetTransform(D3DTS_PROJECTION, camera.ProjMatrix());
    ReadKeys();
    SelectStone();
    SyncBodyPoses();
    CheckWinner();
    StepPhysics();
    if (!rightDrag)
        FollowSelectedStone();
    sound.UpdateEffects();
    return S_OK;
}

HRESULT GameApp::RenderFrame() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0);
    if (viewer.enabled) {
        const D3DXVECTOR3 target = camera.Target();
        viewer.Animate(target.x, target.y, target.z);
    }
    if (FAILED(device->BeginScene()))
        return S_OK;
    for (const MeshBody& stone : redStones)
        if (stone.mesh)
            DrawStone(stone);
    for (const MeshBody& stone : blueStones)
        if (stone.mesh)
            DrawStone(stone);
    DrawBoard();
    DrawBigCubes();
    DrawInterface();
    DrawStatusText();
    if (viewer.enabled)
        viewer.DrawModel();
    device->EndScene();
    return S_OK;
}

HRESULT GameApp::InvalidateDeviceResources() {
    if (m_pFont)
        m_pFont->ReleaseDrawBuffers();
    xfileMesh.Invalidate();
    // The model's buffers live in the default pool: a reset needs them released and rebuilt.
    viewer.InvalidateDeviceObjects();
    if (boardTexture) {
        boardTexture->Release();
        boardTexture = nullptr;
    }
    return S_OK;
}

HRESULT GameApp::DeleteDeviceResources() {
    if (m_pFont)
        m_pFont->ReleaseGlyphTexture();
    for (MeshBody& body : redStones)
        ReleaseBody(body);
    for (MeshBody& body : blueStones)
        ReleaseBody(body);
    for (MeshBody& body : boardTiles)
        ReleaseBody(body);
    for (MeshBody& body : bigCubes)
        ReleaseBody(body);
    auto release = [](auto& element) {
        for (Direct3DTexture*& texture : element.textures)
            if (texture) {
                texture->Release();
                texture = nullptr;
            }
    };
    release(gaugeFrame);
    release(gaugeBar);
    release(pressButton);
    release(fistImages);
    release(resultImages);
    // The model's textures and buffers belong to this device; the next device reloads the model.
    viewer.Destroy();
    return S_OK;
}

HRESULT GameApp::ShutdownScene() {
    delete m_pFont;
    m_pFont = nullptr;
    return S_OK;
}

LRESULT GameApp::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    camera.OnMessage(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        if (loading)
            PaintLoadingText(hwnd, "Loading... Please wait");
        break;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            charging = true;
        else if (wParam == VK_NEXT && winner != Winner::None)
            RestartMatch();
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && !deadStone)
            FireShot();
        break;
    case WM_RBUTTONDOWN:
        rightDrag = true;
        break;
    case WM_RBUTTONUP:
        rightDrag = false;
        camera.ResetView();
        break;
    default:
        break;
    }
    return AppShell::HandleMessage(hwnd, message, wParam, lParam);
}

bool GameApp::LoadMeshBody(MeshBody& body, const char* fileName, const char* textureDirectory) {
    D3DXBuffer* adjacency = nullptr;
    D3DXBuffer* materialBuffer = nullptr;
    DWORD materialCount = 0;
    if (FAILED(D3DXLoadMeshFromXA(fileName, D3DXMESH_MANAGED, device, &adjacency, &materialBuffer, nullptr,
                                  &materialCount, &body.mesh))) {
        std::fprintf(stderr, "cannot load the mesh %s: %s\n", fileName, D3DXGetLastLoadError().c_str());
        body.mesh = nullptr;
        return false;
    }
    if (materialCount > 0 && materialBuffer) {
        body.textures.assign(materialCount, nullptr);
        body.materials.assign(materialCount, D3DMATERIAL9{});
        body.subsetCount = static_cast<std::int32_t>(materialCount);
        const auto* materials = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
        for (DWORD i = 0; i < materialCount; ++i) {
            if (materials[i].pTextureFilename) {
                char path[512];
                std::snprintf(path, sizeof path, "%s/%s", textureDirectory, materials[i].pTextureFilename);
                if (FAILED(D3DXCreateTextureFromFileA(device, path, &body.textures[i])))
                    MessageBoxA(nullptr, path, "Fail load texture", MB_OK);
            }
            body.materials[i] = materials[i].MatD3D;
            body.materials[i].Ambient = body.materials[i].Diffuse;
        }
    }
    if (adjacency)
        adjacency->Release();
    if (materialBuffer)
        materialBuffer->Release();
    return true;
}

void GameApp::LoadStones() {
    char path[64];
    for (int i = 0; i < kStonesPerSide; ++i) {
        std::snprintf(path, sizeof path, "./mesh/smlie/slime_r%d.X", i + 1);
        LoadMeshBody(redStones[i], path, "./mesh/smlie");
    }
    for (int i = 0; i < kStonesPerSide; ++i) {
        std::snprintf(path, sizeof path, "./mesh/smlie/slime_b%d.X", i + 1);
        LoadMeshBody(blueStones[i], path, "./mesh/smlie");
    }
    for (int i = 0; i < kStonesPerSide; ++i)
        redStones[i].actor = CreateMeshActor(redStones[i].mesh, RedStart(i), StoneDensity(i));
    for (int i = 0; i < kStonesPerSide; ++i)
        blueStones[i].actor = CreateMeshActor(blueStones[i].mesh, BlueStart(i), StoneDensity(i));
    for (int i = 0; i < kStonesPerSide; ++i) {
        RefreshWorld(redStones[i], RedStart(i));
        RefreshWorld(blueStones[i], BlueStart(i));
    }
}

void GameApp::LoadBoard() {
    LoadBodies(boardTiles, kBoardTiles, "./mesh/nemo.X", kTilePositions, kTileDensity);
}

void GameApp::LoadBigCubes() {
    LoadBodies(bigCubes, kBigCubes, "./mesh/bigcube.X", kCubePositions, kCubeDensity);
}

void GameApp::LoadBodies(MeshBody* bodies, int count, const char* fileName, const NxVec3* positions,
                         float density) {
    for (int i = 0; i < count; ++i)
        LoadMeshBody(bodies[i], fileName, "./mesh");
    for (int i = 0; i < count; ++i)
        bodies[i].actor = CreateMeshActor(bodies[i].mesh, positions[i], density);
    for (int i = 0; i < count; ++i)
        RefreshWorld(bodies[i], positions[i]);
}

void GameApp::ReleaseBody(MeshBody& body) {
    if (body.mesh) {
        body.mesh->Release();
        body.mesh = nullptr;
    }
    for (Direct3DTexture* texture : body.textures)
        if (texture)
            texture->Release();
    body.textures = {};
    body.materials = {};
    body.subsetCount = 0;
    // The physics world that owns the actor is rebuilt before the body is loaded again.
    body.actor = nullptr;
}

void GameApp::SyncBodyPoses() {
    auto sync = [](MeshBody* bodies, int count) {
        for (int i = 0; i < count; ++i)
            if (bodies[i].mesh && bodies[i].actor)
                bodies[i].world = PoseToMatrix(bodies[i].actor);
    };
    sync(redStones, kStonesPerSide);
    sync(blueStones, kStonesPerSide);
    sync(boardTiles, kBoardTiles);
    sync(bigCubes, kBigCubes);
}

void GameApp::DrawStone(const MeshBody& body) {
    device->SetTransform(D3DTS_WORLD, &body.world);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (std::int32_t i = 0; i < body.subsetCount; ++i) {
        device->SetMaterial(&body.materials[i]);
        device->SetTexture(0, body.textures[i]);
        body.mesh->DrawSubset(static_cast<DWORD>(i));
    }
}

void GameApp::DrawBoard() {
    device->SetTexture(0, boardTexture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const MeshBody& tile : boardTiles)
        for (std::int32_t i = 0; i < tile.subsetCount; ++i) {
            device->SetTransform(D3DTS_WORLD, &tile.world);
            device->SetMaterial(&tile.materials[i]);
            tile.mesh->DrawSubset(static_cast<DWORD>(i));
        }
}

void GameApp::DrawBigCubes() {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const MeshBody& cube : bigCubes)
        for (std::int32_t i = 0; i < cube.subsetCount; ++i) {
            device->SetTransform(D3DTS_WORLD, &cube.world);
            device->SetMaterial(&cube.materials[i]);
            cube.mesh->DrawSubset(static_cast<DWORD>(i));
        }
}
