/*
 * Runs the game on top of the application shell. Create starts a BodyPreload worker before the
 * window and device exist. The device callbacks (create, restore, invalidate, delete) load and
 * release the meshes, textures, font and viewer in matching pairs. Each frame advances a
 * fixed-step match a whole number of ticks, then draws the bodies at poses blended between the
 * last two ticks. Body indices run red stones, blue stones, board tiles, then big cubes, and
 * StartMatch fails device creation unless every body loaded.
 */
#include "game/GameApp.h"

#include "d3dutil/D3DUtil.h"
#include "dialog/SettingsDialogHost.h"
#include "font/BitmapFont.h"
#include "game/BodyPreload.h"
#include "game/LoadingText.h"
#include "log/StartupTimeline.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/gfx/TextureStages.h"
#include "xfile/D3DXLoadMeshFromX.h"

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

/// The result GameApp::CreateDeviceResources gives when the HUD cannot be loaded.
constexpr HRESULT kInterfaceLoadFailed = static_cast<HRESULT>(0xFFFFFFFF);

/// The DirectX error trace: one diagnostic line with the place, the code and what failed.
void TraceError(const char* file, int line, HRESULT code, const char* what) {
    std::fprintf(stderr, "%s(%d): %s failed: hr=0x%08X\n", file, line, what, static_cast<unsigned>(code));
}

/// The pose part of the way from a to b: positions lerp, rotations slerp.
D3DXMATRIX Between(const D3DXMATRIX& a, const D3DXMATRIX& b, float alpha) {
    // Rotations are blended as quaternions, while the translation row (_41 to _43) is lerped
    // separately. For example, alpha 0.25 between x 0 and x 4 gives x 1.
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

} // namespace

// The title, window size and depth-buffer wish are set here because the shell reads them when
// Create makes the window and device. The font object exists before any device does.
GameApp::GameApp() : xfileMesh("CD3DFile_Mesh") {
    title = "Olmadra";
    initialWidth = 500;
    initialHeight = 375;
    catalog.wantsDepthBuffer = true;
    cursorInFullscreen = false;
    preferFullscreen = false;
    m_pFont = new BitmapFont("Arial", 20, FontBold);
    loading = true;
    SetKeyBindings(KeyBindings());
    SettingsDialogHost::InstallOn(*this);
}

GameApp::~GameApp() {
    viewer.Destroy();
    // ShutdownScene deletes the font; a game that never got that far must not leak it.
    delete m_pFont;
}

HRESULT GameApp::Create(HINSTANCE instance) {
    StartupMark("game created");
    std::vector<std::string> images = InterfaceImages();
    images.emplace_back(kBoardImage);
    // The preload starts before AppShell::Create, with the interface and board images, so files
    // are read while the window and device come up. LoadTexture and LoadMesh take from it.
    preload = std::make_unique<BodyPreload>(std::move(images));
    const HRESULT result = AppShell::Create(instance);
    // What the preload held is on the device and in the match now, or nobody takes it after a failed
    // start. The worker's freed memory goes back to the system rather than into the peak of the
    // first frame.
    preload.reset();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    StartupMark("shell created");
    return result;
}

HRESULT GameApp::CheckDeviceCaps(const D3DCAPS9*, DWORD, D3DFORMAT) {
    return S_OK;
}

HRESULT GameApp::InitScene() {
    // WM_PAINT is sent synchronously while loading is still true, so HandleMessage paints the
    // loading text; clearing the flag afterwards stops later paints from drawing it.
    SendMessageA(window, WM_PAINT, 0, 0);
    loading = false;
    return S_OK;
}

HRESULT GameApp::CreateDeviceResources() {
    const HRESULT fontResult = m_pFont->InitDeviceObjects(device);
    if (FAILED(fontResult)) {
        TraceError(__FILE__, __LINE__, fontResult, "m_pFont->InitDeviceObjects");
        return fontResult;
    }
    // Cleared on each device creation so an earlier device's failure does not block this one;
    // LoadMeshBody then keeps the first new error.
    bodyLoadError.clear();
    StartupMark("font atlas made");
    // The viewer needs nothing of the preload: it loads while the worker may still be busy.
    viewer.AttachDevice(device);
    viewer.Reload();
    viewer.ResetMouse();
    StartupMark("model viewer loaded");
    // Bodies must be loaded before StartMatch, which refuses while bodyLoadError holds a message
    // and may build shapes from the bodies' meshes.
    LoadStones();
    LoadBoard();
    LoadBigCubes();
    StartupMark("bodies loaded");
    const bool started = StartMatch();
    StartupMark("match started");
    if (!started) {
        // A match without all of its bodies would be decided by the failure: none is played.
        const std::string text = "cannot start the match: " + bodyLoadError;
        std::fprintf(stderr, "olmadra: %s\n", text.c_str());
        MessageBoxA(nullptr, text.c_str(), "Denholt", MB_OK);
        return E_FAIL;
    }
    sound.PlayMusic("music3");
    // The caller gets kInterfaceLoadFailed here rather than a standard error code, after the match
    // has already started.
    if (!LoadInterface()) {
        MessageBoxA(nullptr, "Interface Load 실패", "Denholt", MB_OK);
        return kInterfaceLoadFailed;
    }
    StartupMark("interface loaded");
    return S_OK;
}

HRESULT GameApp::RestoreDeviceResources() {
    // Loaded on every restore because InvalidateDeviceResources releases the board texture.
    LoadTexture(kBoardImage, &boardTexture);

    const D3DXVECTOR3 eye(0, 50, 0);
    const D3DXVECTOR3 target(0, 0, 0);
    camera.SetEyeAndTarget(&eye, &target);
    const float width = static_cast<float>(backBufferDesc.Width);
    const float height = static_cast<float>(backBufferDesc.Height);
    // The field of view is π/4 (45 degrees); a zero-height back buffer falls back to an aspect of
    // 1 instead of dividing by zero.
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

    // Alpha blending (source alpha over inverse source alpha) and point sampling; a device reset
    // loses render state, so it is set on each restore.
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
    StartupMark("device resources restored");
    return S_OK;
}

HRESULT GameApp::UpdateFrame() {
    // With fixedTicks every frame runs exactly one tick. Otherwise the tick clock gives the count
    // for frameDelta, and RenderFrame later hands that count to the viewer.
    ticksThisFrame = fixedTicks ? 1 : tickClock.Advance(frameDelta);
    for (int i = 0; i < ticksThisFrame; ++i)
        Tick();
    return S_OK;
}

void GameApp::Tick() {
    if (!match)
        return;
    camera.Advance(static_cast<float>(kTickSeconds));
    device->SetTransform(D3DTS_VIEW, camera.ViewMatrix());
    device->SetTransform(D3DTS_PROJECTION, camera.ProjMatrix());
    ReadKeys();
    gamepad.Tick(*this);
    // Poses from before this tick are saved so RenderFrame can blend from them toward the poses
    // after it.
    for (int i = 0; i < kBodyCount; ++i)
        previousPoses[static_cast<std::size_t>(i)] = match->Pose(i);
    // When the computer plays, it may replace the player's selection key; the second field is
    // !rightDrag.
    TickMatch({computer ? computer->SelectionKey(SelectionKey()) : SelectionKey(), !rightDrag});
    SyncBodyPoses();
    if (!rightDrag)
        FollowSelectedStone();
    if (computer)
        computer->AfterTick(*this);
    RequestPreview();
    UpdateHint();
    sound.UpdateEffects();
}

HRESULT GameApp::RenderFrame() {
    // Between ticks, bodies are drawn tickClock.Alpha() of the way from the previous poses to the
    // current ones; with fixedTicks they keep the poses that Tick set.
    if (match && !fixedTicks) {
        SyncBodyPoses(tickClock.Alpha());
        if (!rightDrag)
            FollowSelectedStone();
        if (computer)
            computer->PointCamera(*this);
    }
    // Clears the target to blue (0x000000FF as XRGB) and the depth buffer to 1, the far value.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0);
    if (viewer.enabled) {
        const D3DXVECTOR3 target = camera.Target();
        viewer.Animate(target.x, target.y, target.z, fixedTicks ? 1 : ticksThisFrame);
        ticksThisFrame = 0;
    }
    // If BeginScene fails, drawing for this frame is skipped and S_OK is still returned.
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
    DrawPreview();
    DrawInterface();
    DrawStatusText();
    if (viewer.enabled)
        viewer.DrawModel();
    help.Draw(device, m_pFont, backBufferDesc.Width, backBufferDesc.Height, bindings);
    device->EndScene();
    // Static, so the mark is made once per process, not once per device.
    static bool firstFrameMarked = false;
    if (!firstFrameMarked) {
        firstFrameMarked = true;
        StartupMark("first frame drawn");
    }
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

// Releases what lives as long as the device: body meshes and textures, the glyph texture,
// interface images and the viewer. CreateDeviceResources loads them again.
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
    // Generic over the interface elements, each with a textures array; entries are nulled so that
    // a later release skips them.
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
    // The camera sees every message first, with its lParam passed through orbit.Adjust; AppShell
    // gets the message afterwards in every case.
    camera.OnMessage(hwnd, message, wParam, orbit.Adjust(message, lParam));
    switch (message) {
    case WM_PAINT:
        if (loading)
            PaintLoadingText(hwnd, "Loading... Please wait");
        break;
    case WM_KEYDOWN:
        if (wParam == VK_F1)
            help.Toggle();
        if (!match)
            break;
        // Shoot charges on every key-down, auto-repeats included, and ReleaseShot fires on key-up.
        if (wParam == static_cast<WPARAM>(bindings.Key(ControlAction::Shoot)))
            ChargeMatch();
        else if (wParam == static_cast<WPARAM>(bindings.Key(ControlAction::Restart)))
            RestartMatch();
        else if (wParam == 'P' && (lParam & (1 << 30)) == 0)
            TogglePreview();
        else if (wParam == 'H' && (lParam & (1 << 30)) == 0)
            AskForHint();
        break;
    case WM_KEYUP:
        if (wParam == static_cast<WPARAM>(bindings.Key(ControlAction::Shoot)))
            ReleaseShot();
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

// Returns false only when the mesh fails. A texture that cannot load shows a box and leaves that
// subset's texture null, and the body still counts as loaded.
bool GameApp::LoadMeshBody(MeshBody& body, const char* fileName, const char* textureDirectory) {
    D3DXBuffer* materialBuffer = nullptr;
    DWORD materialCount = 0;
    std::string error;
    if (FAILED(LoadMesh(fileName, &body.mesh, &materialBuffer, &materialCount, &error))) {
        // Only the first failure is kept, so the message shown at StartMatch names the first body
        // that failed.
        if (bodyLoadError.empty())
            bodyLoadError = error;
        body.mesh = nullptr;
        return false;
    }
    // The draw loops go through these arrays, so a mesh loaded with no materials gets no subset
    // count here.
    if (materialCount > 0 && materialBuffer) {
        body.textures.assign(materialCount, nullptr);
        body.materials.assign(materialCount, D3DMATERIAL9{});
        body.subsetCount = static_cast<std::int32_t>(materialCount);
        const auto* materials = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
        for (DWORD i = 0; i < materialCount; ++i) {
            if (materials[i].pTextureFilename) {
                char path[512];
                // Texture names are relative to the body's directory: "tex" and "a.bmp" give
                // "tex/a.bmp". snprintf truncates anything past 511 characters.
                std::snprintf(path, sizeof path, "%s/%s", textureDirectory, materials[i].pTextureFilename);
                if (FAILED(LoadTexture(path, &body.textures[i])))
                    MessageBoxA(nullptr, path, "Fail load texture", MB_OK);
            }
            body.materials[i] = materials[i].MatD3D;
            // Ambient is copied from diffuse so the dim global ambient tints each material in its
            // own colour.
            body.materials[i].Ambient = body.materials[i].Diffuse;
        }
    }
    if (materialBuffer)
        materialBuffer->Release();
    return true;
}

HRESULT GameApp::LoadTexture(const char* path, Direct3DTexture** texture) {
    // An image the preload decoded is uploaded from memory; any other path is read from disk.
    const DecodedImage* preloaded = preload ? preload->FindImage(path) : nullptr;
    if (preloaded == nullptr)
        return D3DXCreateTextureFromFileA(device, path, texture);
    std::string message;
    const HRESULT hr = CreateTextureFromDecoded(device, path, *preloaded, texture, &message);
    if (FAILED(hr))
        std::fprintf(stderr, "%s\n", message.c_str());
    return hr;
}

HRESULT GameApp::LoadMesh(const char* fileName, D3DXMesh** mesh, D3DXBuffer** materials, DWORD* materialCount,
                          std::string* error) {
    // A path the preload does not know is loaded from disk onto the device. A preloaded failure
    // returns its stored message. A preloaded mesh is cloned onto the device with its own options
    // and vertex format.
    const BodyPreload::MeshFile* preloaded = preload ? preload->Find(fileName) : nullptr;
    if (preloaded == nullptr) {
        // The adjacency is not asked for: nothing of the game uses it.
        const HRESULT hr = D3DXLoadMeshFromXA(fileName, D3DXMESH_MANAGED, device, nullptr, materials, nullptr,
                                              materialCount, mesh);
        if (FAILED(hr))
            *error = D3DXGetLastLoadError();
        return hr;
    }
    if (preloaded->mesh == nullptr) {
        *error = preloaded->error;
        return E_FAIL;
    }
    const HRESULT hr =
        preloaded->mesh->CloneMeshFVF(preloaded->mesh->GetOptions(), preloaded->mesh->GetFVF(), device, mesh);
    if (FAILED(hr)) {
        *error = std::string(fileName) + ": cannot copy the mesh onto the device";
        return hr;
    }
    *materials = preloaded->materials;
    if (*materials)
        (*materials)->AddRef();
    *materialCount = preloaded->materialCount;
    return S_OK;
}

void GameApp::LoadStones() {
    LoadBodies(redStones, StoneBody(Side::Red, 0), kStonesPerSide);
    LoadBodies(blueStones, StoneBody(Side::Blue, 0), kStonesPerSide);
}

void GameApp::LoadBoard() {
    LoadBodies(boardTiles, kFirstTile, kBoardTiles);
}

void GameApp::LoadBigCubes() {
    LoadBodies(bigCubes, kFirstCube, kBigCubes);
}

// bodies needs room for count entries; first + i picks the matching spec in BoardBodies.
void GameApp::LoadBodies(MeshBody* bodies, int first, int count) {
    for (int i = 0; i < count; ++i) {
        const BodySpec& spec = BoardBodies()[static_cast<std::size_t>(first + i)];
        LoadMeshBody(bodies[i], spec.meshFile, spec.textureDirectory);
    }
}

// Below kFirstTile, the first kStonesPerSide indices are red stones and the rest blue; from
// kFirstTile come the tiles, and from kFirstCube the cubes. With kStonesPerSide 4, index 5 is
// blueStones[1].
MeshBody& GameApp::Body(int i) {
    if (i < kFirstTile)
        return i < kStonesPerSide ? redStones[i] : blueStones[i - kStonesPerSide];
    return i < kFirstCube ? boardTiles[i - kFirstTile] : bigCubes[i - kFirstCube];
}

bool GameApp::StartMatch() {
    if (!bodyLoadError.empty())
        return false;
    // Shapes are made once and kept across devices. They come first from the preload, otherwise
    // from the meshes now on the device, whose failure message becomes bodyLoadError.
    if (!shapes && preload)
        shapes = preload->TakeShapes();
    if (!shapes) {
        std::array<D3DXMesh*, kBodyCount> meshes{};
        for (int i = 0; i < kBodyCount; ++i)
            meshes[static_cast<std::size_t>(i)] = Body(i).mesh;
        shapes = BodyShapes::FromMeshes(meshes, &bodyLoadError);
        if (!shapes)
            return false;
    }
    // An existing match (on a new device) is reused after ResetBodies; only the first start takes
    // the preloaded match or makes one.
    if (match) {
        match->ResetBodies();
    } else {
        if (preload)
            match = preload->TakeMatch();
        if (!match)
            match = std::make_unique<Match>(shapes);
    }
    // Seeding previousPoses with the current poses keeps the first blended frame from starting at
    // stale poses.
    for (int i = 0; i < kBodyCount; ++i) {
        Body(i).actor = match->Actor(i);
        previousPoses[static_cast<std::size_t>(i)] = match->Pose(i);
    }
    SyncBodyPoses();
    return true;
}

// Replaces the match with a fresh one on the same shapes; SyncBodyPoses then refreshes the bodies'
// actors.
void GameApp::NewMatch() {
    if (!match)
        return;
    match = std::make_unique<Match>(shapes);
    for (int i = 0; i < kBodyCount; ++i)
        previousPoses[static_cast<std::size_t>(i)] = match->Pose(i);
    SyncBodyPoses();
    FollowSelectedStone();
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
    // The match's world that owns the actor is rebuilt before the body is loaded again.
    body.actor = nullptr;
}

// With alpha 1 or more a body takes the match's pose. Below 1 it takes Between(previous, current,
// alpha), so alpha 0.5 lands halfway.
void GameApp::SyncBodyPoses(float alpha) {
    for (int i = 0; i < kBodyCount; ++i) {
        MeshBody& body = Body(i);
        // A settling match builds its world anew: the actors change with it.
        body.actor = match->Actor(i);
        if (!body.mesh)
            continue;
        const D3DXMATRIX& pose = match->Pose(i);
        body.world = alpha >= 1.0f ? pose : Between(previousPoses[static_cast<std::size_t>(i)], pose, alpha);
    }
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
    // Every tile draws with the one board texture, whatever textures its materials named.
    device->SetTexture(0, boardTexture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const MeshBody& tile : boardTiles)
        for (std::int32_t i = 0; i < tile.subsetCount; ++i) {
            device->SetTransform(D3DTS_WORLD, &tile.world);
            device->SetMaterial(&tile.materials[i]);
            tile.mesh->DrawSubset(static_cast<DWORD>(i));
        }
}

// Sets no texture, so the cubes draw with whatever stage 0 holds; in RenderFrame that is the board
// texture DrawBoard bound just before.
void GameApp::DrawBigCubes() {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const MeshBody& cube : bigCubes)
        for (std::int32_t i = 0; i < cube.subsetCount; ++i) {
            device->SetTransform(D3DTS_WORLD, &cube.world);
            device->SetMaterial(&cube.materials[i]);
            cube.mesh->DrawSubset(static_cast<DWORD>(i));
        }
}
