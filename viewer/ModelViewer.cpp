/*
 * Runs an in-game model viewer. LoadModel parses a model file, logs its summary and builds a
 * NodeManager. Each frame, Animate sets the lighting, places and updates the nodes and advances
 * the frame while playing, and DrawModel renders them. The device is borrowed, while the camera,
 * the nodes and the logger are owned. The logger is published through g_pLog only while g_pLog
 * still points at this viewer's logger. Animate, DrawModel, the input methods and the view and
 * light setup return early until a model is loaded, so a failed first load leaves them idle.
 */
#include "viewer/ModelViewer.h"

#include "animation/ModelParser.h"
#include "animation/ModelSummary.h"
#include "log/Logger.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/window/Cursor.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

/// Milliseconds of a steady clock (since system start on Linux).
DWORD GetTickCount() {
    // The steady clock's time since its epoch is narrowed to a DWORD. CountFps subtracts two such
    // values unsigned, so the elapsed time stays correct even when the count wraps.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

/// One line on standard error for a model that cannot be shown: the log window may not be open
/// (the game's is not), and whoever runs the program must learn which file failed and why.
void ReportModelFailure(const char* path, std::string reason) {
    // Drops one trailing full stop so the reason reads well before "; no model is shown". For
    // example, "bad header." prints as "bad header; no model is shown".
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    std::fprintf(stderr, "cannot load the model %s: %s; no model is shown\n", path, reason.c_str());
}

/// CountFps's counters, shared by every viewer of the process.
DWORD fpsLastReport = 0;
int fpsFrames = 0;

} // namespace

ModelViewer::ModelViewer() = default;

ModelViewer::~ModelViewer() {
    Destroy();
}

void ModelViewer::AttachDevice(Direct3DDevice* newDevice) {
    device = newDevice;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    for (DWORD i = 0; i < 4; ++i) {
        device->SetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
}

HRESULT ModelViewer::Reload() {
    camera = std::make_unique<FreeCamera>();
    // g_pLog is cleared before the old logger is deleted, so nothing logs through a dangling
    // pointer. A g_pLog installed by other code is left alone.
    if (g_pLog == logger.get()) {
        g_pLog = nullptr;
    }
    logger.reset();
    logger = std::make_unique<Logger>(LOG_WINDOW, "log.txt");
    g_pLog = logger.get();
    return LoadModel("default.xml");
}

HRESULT ModelViewer::LoadModel(const char* path) {
    if (device == nullptr) {
        if (g_pLog != nullptr) {
            g_pLog->Log("cannot load %s: no device is attached to the model viewer", path);
        }
        return E_FAIL;
    }
    // The parser and its data live only in this block. Only the built nodes survive it, and
    // manager is replaced only after every check has passed.
    std::unique_ptr<NodeManager> built;
    {
        ModelParser parser;
        ModelData data;
        if (!parser.Parse(data, path)) {
            // The first failure is the cause; those after it say which step gave up.
            ReportModelFailure(path,
                               parser.Errors().empty() ? "it cannot be parsed" : parser.Errors().front());
            return E_FAIL;
        }
        if (g_pLog != nullptr) {
            for (const std::string& line : ModelSummary(data)) {
                g_pLog->Log("%s", line.c_str());
            }
        }
        std::string error;
        built = NodeManager::Create(device, data, 0, &error);
        if (built == nullptr) {
            if (g_pLog != nullptr) {
                g_pLog->Log("%s: %s", path, error.c_str());
            }
            ReportModelFailure(path, error);
            return E_FAIL;
        }
    }
    manager = std::move(built);
    // Playback starts paused at the first animation frame, and the host sets playing to run a
    // pass.
    currentFrame = manager->AnimStart();
    playing = false;
    renderSet = 2;
    showBounds = false;
    lighting = false;
    ResetMouse();
    return S_OK;
}

void ModelViewer::ResetMouse() {
    if (manager == nullptr) {
        return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    lastCursorX = cursor.x;
    lastCursorY = cursor.y;
    SetupView();
}

void ModelViewer::SetupView() {
    if (manager == nullptr) {
        return;
    }
    D3DXMatrixIdentity(&world);
    device->SetTransform(D3DTS_WORLD, &world);
    // A model without extent would put the eye on the target, which has no view direction.
    const float r = manager->Radius() > 0 ? manager->Radius() : 1.0f;
    // The eye sits above and behind the origin, scaled by the radius. For r = 10 it is at (0, 10,
    // -20), looking at the origin.
    const D3DXVECTOR3 eye(0, r, -2 * r);
    const D3DXVECTOR3 target(0, 0, 0);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    device->SetTransform(D3DTS_VIEW, &view);
    // acos(-1) is pi, so the field of view is pi/4, or 45 degrees. The aspect ratio of 1 does not
    // follow the window's shape.
    D3DXMatrixPerspectiveFovLH(&projection, std::acos(-1.0f) / 4, 1.0f, 1.0f, 5000.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // The camera starts from the same eye, target and up, so MouseLook and KeyMove turn and move
    // from this view.
    camera->LookAt(eye, target, up);
}

void ModelViewer::SetupLight() {
    if (manager == nullptr) {
        return;
    }
    if (!lighting) {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
        return;
    }
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    const D3DXVECTOR3 direction(0, 0, 1);
    D3DXVec3Normalize(&light.Direction, &direction);
    light.Range = 1000.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00A0A0A0);
}

void ModelViewer::Animate(float x, float y, float z, int frames) {
    if (manager == nullptr) {
        return;
    }
    SetupLight();
    D3DXMATRIX m;
    // The model stands 40 units further along -z than the given point. For example, (1, 2, 3)
    // places it at (1, 2, -37).
    D3DXMatrixTranslation(&m, x, y, z - 40.0f);
    manager->SetWorld(m);
    // The nodes take the frame before this call's advance, so the advanced value is first drawn by
    // the next Animate.
    manager->Update(currentFrame);
    // Each tick adds one frame. Example: with frames = 3, if the frame passes AnimEnd on the
    // second tick, it returns to AnimStart and playing turns off, so the third tick does nothing.
    for (int i = 0; i < frames && playing; ++i) {
        currentFrame += 1.0f;
        if (currentFrame > manager->AnimEnd()) {
            currentFrame = manager->AnimStart();
            playing = false;
        }
    }
    CountFps();
}

void ModelViewer::DrawModel() {
    if (manager == nullptr) {
        return;
    }
    // The model itself is drawn only while playing, and render set 4 draws nothing. The bounds
    // below ignore playing.
    if (renderSet != 4 && playing) {
        manager->Render(static_cast<RenderSet>(renderSet));
    }
    if (showBounds) {
        manager->RenderBounds(static_cast<RenderSet>(renderSet));
    }
}

void ModelViewer::CountFps() {
    const DWORD now = GetTickCount();
    // Within 1000 ms of the last report a frame is only counted. The first call after that logs
    // the count and starts a new count from zero.
    if (now - fpsLastReport <= 1000) {
        ++fpsFrames;
        return;
    }
    fpsLastReport = GetTickCount();
    if (g_pLog != nullptr) {
        g_pLog->Log("FPS:%d", fpsFrames);
    }
    fpsFrames = 0;
}

void ModelViewer::HandleInput() {
    MouseLook();
    KeyMove();
}

void ModelViewer::MouseLook() {
    if (manager == nullptr) {
        return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    // Vertical cursor motion pitches and horizontal motion yaws, at 0.001 radians per pixel. For
    // example, moving 100 pixels down turns the camera 0.1 radians about its right axis.
    camera->Pitch(static_cast<float>(cursor.y - lastCursorY) * 0.001f);
    camera->Yaw(static_cast<float>(cursor.x - lastCursorX) * 0.001f);
    device->SetTransform(D3DTS_VIEW, &camera->View());
    if (window != nullptr) {
        RECT client;
        GetClientRect(window, &client);
        // Re-centring makes the next call's delta the motion since this warp. Without a window,
        // the raw cursor position is kept instead, so the delta is measured from the last reading.
        cursor.x = client.right / 2;
        cursor.y = client.bottom / 2;
        ClientToScreen(window, &cursor);
        SetCursorPos(cursor.x, cursor.y);
    }
    lastCursorX = cursor.x;
    lastCursorY = cursor.y;
}

void ModelViewer::KeyMove() {
    if (manager == nullptr) {
        return;
    }
    // Both keys may be held at once, and the two moves then cancel out.
    if (GetAsyncKeyState('A') != 0) {
        camera->MoveForward(0.5f);
    }
    if (GetAsyncKeyState('Z') != 0) {
        camera->MoveForward(-0.5f);
    }
}

void ModelViewer::InvalidateDeviceObjects() {
    if (manager != nullptr) {
        manager->InvalidateDeviceObjects();
    }
}

HRESULT ModelViewer::RestoreDeviceObjects() {
    // With no model there is nothing to restore, which counts as success.
    return manager != nullptr ? manager->RestoreDeviceObjects() : S_OK;
}

void ModelViewer::Destroy() {
    // The nodes go first, then the camera. g_pLog is cleared before the logger is deleted, as in
    // Reload.
    manager.reset();
    camera.reset();
    if (g_pLog == logger.get()) {
        g_pLog = nullptr;
    }
    logger.reset();
}
