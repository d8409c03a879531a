/*
 * Runs the game inside the application shell. Create starts a BodyPreload before the shell brings
 * up the window and device, and the device callbacks then build fonts, bodies, the match and the
 * HUD from it. UpdateFrame runs whole ticks, each applying keyboard, pad and computer commands
 * through the current MatchLink, which plays locally or over the network. RenderFrame interpolates
 * body poses between ticks and draws the scene, assists, HUD and help. SeatPlayers and EndSeats
 * swap the link and computer seat, falling back to a LocalLink, so link is never null.
 */
#include "game/app/GameApp.h"

#include "d3dutil/D3DUtil.h"
#include "dialog/SettingsDialogHost.h"
#include "font/BitmapFont.h"
#include "game/app/BodyPreload.h"
#include "game/app/ErrorLine.h"
#include "game/app/LoadingText.h"
#include "game/links/LocalLink.h"
#include "log/StartupTimeline.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/TextureStages.h"
#include "platform/window/Accelerators.h"

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

/// The result GameApp::CreateDeviceResources gives when the HUD cannot be loaded.
constexpr HRESULT kInterfaceLoadFailed = static_cast<HRESULT>(0xFFFFFFFF);

/// The DirectX error trace: one diagnostic line with the place, the code and what failed.
void TraceError(const char* file, int line, HRESULT code, const char* what) {
    // The code is printed as eight hex digits of its unsigned value.
    std::fprintf(stderr, "%s(%d): %s failed: hr=0x%08X\n", file, line, what, static_cast<unsigned>(code));
}

NxVec3 ToNx(const D3DXVECTOR3& v) {
    return NxVec3(v.x, v.y, v.z);
}

} // namespace

// The font is made here because the destructor deletes it when ShutdownScene never ran. The F1
// handler consumes only an F1 key press; any other message passes on.
GameApp::GameApp() : xfileMesh("CD3DFile_Mesh"), link(std::make_unique<LocalLink>()) {
    title = "Olmadra";
    initialWidth = 500;
    initialHeight = 375;
    catalog.wantsDepthBuffer = true;
    cursorInFullscreen = false;
    preferFullscreen = false;
    m_pFont = new BitmapFont("Arial", 20, FontBold);
    loading = true;
    SettingsDialogHost::InstallOn(*this);
    // Returning true stops dispatch, so F1 never reaches the other layers.
    input.Set(InputLayer::Help, [this](const Message& message) {
        if (message.message != WM_KEYDOWN || message.wParam != VK_F1)
            return false;
        help.Toggle();
        return true;
    });
}

GameApp::~GameApp() {
    viewer.Destroy();
    // ShutdownScene deletes the font; a game that never got that far must not leak it.
    delete m_pFont;
}

HRESULT GameApp::Create(HINSTANCE instance) {
    StartupMark("game created");
    // The HUD's images and the board image are decoded by the worker alongside the meshes.
    std::vector<std::string> images = Hud::Images();
    images.emplace_back(BoardScene::kBoardImage);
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

// Paints once while loading is still true, so the loading text shows before the flag is cleared.
HRESULT GameApp::InitScene() {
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
    StartupMark("font atlas made");
    // The viewer needs nothing of the preload: it loads while the worker may still be busy.
    viewer.AttachDevice(device);
    viewer.Reload();
    viewer.ResetMouse();
    StartupMark("model viewer loaded");
    // The bodies come from the preload, which waits for its files here if needed.
    scene.LoadBodies(device, preload.get());
    StartupMark("bodies loaded");
    const bool started = StartMatch();
    StartupMark("match started");
    if (!started) {
        // A match without all of its bodies would be decided by the failure: none is played.
        const std::string text = "cannot start the match: " + scene.LoadError();
        ReportLine(text);
        MessageBoxA(nullptr, text.c_str(), "Denholt", MB_OK);
        return E_FAIL;
    }
    sound.PlayMusic("music3");
    // The HUD is loaded after the match because it takes the match's gauge.
    if (!hud.LoadInterface(device, preload.get(), match->Gauge())) {
        MessageBoxA(nullptr, "Interface Load 실패", "Denholt", MB_OK);
        return kInterfaceLoadFailed;
    }
    StartupMark("interface loaded");
    return S_OK;
}

HRESULT GameApp::RestoreDeviceResources() {
    scene.RestoreDeviceObjects(device, preload.get());
    camera.Restore(backBufferDesc.Width, backBufferDesc.Height);

    xfileMesh.Restore(device);

    // Standard source-alpha blending for every translucent draw that follows.
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetTextureTimesDiffuse(device);
    // Point filtering in both directions keeps texels sharp when scaled.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x000F0F0F);

    const D3DXMATRIX identity;
    device->SetTransform(D3DTS_WORLD, &identity);

    D3DLIGHT9 light;
    // A single directional light, plus a dim ambient, lights the whole scene.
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
    // With fixed ticks, each frame plays exactly one tick; otherwise the clock turns the frame's
    // elapsed time into a whole number of ticks, possibly zero.
    ticksThisFrame = fixedTicks ? 1 : tickClock.Advance(frameDelta);
    for (int i = 0; i < ticksThisFrame; ++i)
        Tick();
    return S_OK;
}

void GameApp::Tick() {
    if (!match) {
        // Keys pressed while there is no match are dropped rather than applied later.
        keyboard.Clear();
        return;
    }
    // Each source's command acts at its place in the tick: the keys' first, from the eye the player
    // saw when pressing; the pads' after the camera's step; the computer's after the match's tick,
    // whose board it decides on.
    const PlayerCommand keys = keyboard.TakeCommand(active);
    Apply(keys);
    camera.Advance();
    const PlayerCommand pad = gamepad.Poll(active, match.get());
    Apply(pad);
    scene.KeepPoses(*match);
    // A key selection wins over the pad's, and a computer seat may replace either.
    std::int32_t selection = keys.selectStone >= 0 ? keys.selectStone : pad.selectStone;
    if (computer)
        selection = computer->SelectionKey(selection);
    const bool follow = !camera.Orbiting();
    // While the menu is open in a networked game, -1 is sent so no stone is selected.
    link->Tick(*match, {menuOver && link->Networked() ? -1 : selection, follow});
    // Poses are synced after the link's tick so the camera follows where the stone now is.
    scene.SyncBodyPoses(*match);
    if (follow)
        FollowSelectedStone();
    if (computer)
        Apply(computer->AfterTick(*match, scene.Shapes(), ToNx(camera.Eye())));
    if (device)
        camera.ApplyTo(device);
    assists.RequestPreview(scene.Shapes(), *match, ToNx(camera.Eye()));
    assists.UpdateHint(scene.Shapes(), *match, PlayerToPlay());
    sound.UpdateEffects();
}

void GameApp::Apply(const PlayerCommand& command) {
    if (command.aim)
        camera.LookAlong(*command.aim);
    // Acts run in the order the source listed them within one command.
    for (std::size_t i = 0; i < command.actCount; ++i) {
        switch (command.acts[i]) {
        case PlayerAct::Charge:
            link->StartCharging(*match);
            break;
        case PlayerAct::Fire:
            ReleaseShot(command.fireEye.value_or(ToNx(camera.Eye())));
            break;
        case PlayerAct::Restart:
            link->Restart(*match);
            break;
        case PlayerAct::StopOrbit:
            camera.StopPadOrbit();
            break;
        case PlayerAct::ToggleHelp:
            help.Toggle();
            break;
        case PlayerAct::OpenMenu:
            // Posted, not sent: the command is carried out in the middle of a tick.
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDM_BACK, 1), 0);
            break;
        case PlayerAct::TogglePreview:
            assists.TogglePreview();
            break;
        case PlayerAct::AskHint:
            assists.AskForHint();
            break;
        }
    }
    if (command.orbit)
        camera.PadOrbit(command.orbitPixels, command.zoomNotches);
}

void GameApp::FireShot(const NxVec3& eye) {
    sound.PlayEffect("sound1");
    viewer.playing = true;
    if (link->Fire(*match, eye))
        scene.SyncBodyPoses(*match);
}

void GameApp::ReleaseShot(const NxVec3& eye) {
    // A dead stone cannot be fired.
    if (!match->DeadStone())
        FireShot(eye);
}

void GameApp::FollowSelectedStone() {
    // The camera looks at the origin while the stone to play is dead.
    const MeshBody& stone = scene.Stone(match->SideToPlay(), match->SelectedStone());
    D3DXVECTOR3 lookAt(0, 0, 0);
    if (!match->DeadStone())
        lookAt = D3DXVECTOR3(stone.world._41, stone.world._42, stone.world._43);
    camera.Follow(lookAt);
}

void GameApp::PointCamera() {
    if (computer)
        if (const std::optional<CameraAim> aim = computer->Aim(*match))
            camera.LookAlong(*aim);
}

void GameApp::HoldView() {
    if (!match)
        return;
    if (!camera.Orbiting())
        FollowSelectedStone();
    camera.Hold();
    if (device)
        camera.ApplyTo(device);
}

bool GameApp::PlayerToPlay() const {
    const Side side = match->SideToPlay();
    // The player acts only on a side this link plays here that no computer seat has taken.
    return link->PlaysHere(side) && !(computer && computer->Plays(side));
}

HRESULT GameApp::RenderFrame() {
    if (match && !fixedTicks) {
        // Alpha blends the poses between the last two ticks; fixed-tick runs draw the poses as
        // ticked.
        scene.SyncBodyPoses(*match, tickClock.Alpha());
        if (!camera.Orbiting())
            FollowSelectedStone();
        PointCamera();
        camera.ApplyTo(device);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0);
    if (viewer.enabled) {
        const D3DXVECTOR3 target = camera.Target();
        viewer.Animate(target.x, target.y, target.z, fixedTicks ? 1 : ticksThisFrame);
        // Reset so a second draw before the next update does not animate the viewer again.
        ticksThisFrame = 0;
    }
    // A scene that cannot begin skips the frame without reporting a failure.
    if (FAILED(device->BeginScene()))
        return S_OK;
    scene.Draw(device);
    if (match) {
        assists.Draw(device, *match, scene);
        hud.DrawInterface(device, match->Gauge());
        hud.DrawStatusText(m_pFont, backBufferDesc.Height, *match,
                           {link->Status(), computer ? computer->StatusLine() : std::string(), HintLine()});
    }
    if (viewer.enabled)
        viewer.DrawModel();
    help.Draw(device, m_pFont, backBufferDesc.Width, backBufferDesc.Height, Bindings());
    device->EndScene();
    // Static, so the mark is made once per process even across device resets.
    static bool firstFrameMarked = false;
    if (!firstFrameMarked) {
        firstFrameMarked = true;
        StartupMark("first frame drawn");
    }
    return S_OK;
}

HRESULT GameApp::InvalidateDeviceResources() {
    // Only the draw buffers go on invalidation; the glyph texture survives until
    // DeleteDeviceResources.
    if (m_pFont)
        m_pFont->ReleaseDrawBuffers();
    xfileMesh.Invalidate();
    // The model's buffers live in the default pool: a reset needs them released and rebuilt.
    viewer.InvalidateDeviceObjects();
    scene.InvalidateDeviceObjects();
    return S_OK;
}

HRESULT GameApp::DeleteDeviceResources() {
    if (m_pFont)
        m_pFont->ReleaseGlyphTexture();
    scene.DeleteDeviceObjects();
    hud.DeleteDeviceObjects();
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
    // Input layers see each message first; a consumed message reaches neither the camera nor the
    // shell.
    if (input.Dispatch({hwnd, message, wParam, lParam}))
        return 0;
    camera.HandleMessage(hwnd, message, wParam, lParam);
    if (message == WM_PAINT && loading)
        PaintLoadingText(hwnd, "Loading... Please wait");
    else if (match)
        keyboard.HandleMessage(message, wParam, lParam);
    return AppShell::HandleMessage(hwnd, message, wParam, lParam);
}

bool GameApp::StartMatch() {
    if (!scene.MakeShapes(preload.get()))
        return false;
    if (match) {
        // A match that exists keeps its object and only resets its bodies.
        match->ResetBodies();
    } else {
        if (preload)
            match = preload->TakeMatch();
        // Without the preload's match, one is built on the scene's shapes.
        if (!match)
            match = std::make_unique<Match>(scene.Shapes());
    }
    scene.Attach(*match);
    return true;
}

void GameApp::NewMatch() {
    keyboard.Clear();
    if (!match)
        return;
    // A fresh match on the same shapes replaces the old one; its scene attachment and camera
    // follow are redone at once.
    match = std::make_unique<Match>(scene.Shapes());
    scene.Attach(*match);
    FollowSelectedStone();
    if (device)
        camera.ApplyTo(device);
}

void GameApp::EndSeats() {
    computer.reset();
    link = std::make_unique<LocalLink>();
}

void GameApp::SeatPlayers(std::unique_ptr<MatchLink> newLink, std::unique_ptr<ComputerSeat> newComputer) {
    // A null link falls back to a LocalLink, keeping link non-null.
    link = newLink ? std::move(newLink) : std::make_unique<LocalLink>();
    computer = std::move(newComputer);
}

void GameApp::SyncBodyPoses() {
    if (match)
        scene.SyncBodyPoses(*match);
}
