#pragma once
// The model viewer inside the game: loads one XML model ("default.xml"), logs a summary of its
// objects, builds its scene nodes and, once the host sets `playing`, plays the keyframe animation
// one model frame per drawn frame, once, drawn 40 units along -z from a point the host gives.
//
// Host protocol: AttachDevice, Reload and ResetMouse when the device resources are created;
// each frame while `enabled`, Animate(target) before the scene begins and DrawModel as the last
// drawing of the scene; `playing = true` to start a pass; InvalidateDeviceObjects before a device
// reset and RestoreDeviceObjects after it; Destroy (or destruction) at the end. Without a loaded
// model every operation does nothing.
#include "animation/NodeManager.h"
#include "platform/gfx/D3DTypes.h"
#include "platform/math/D3DXMath.h"
#include "viewer/FreeCamera.h"

#include <cstdint>
#include <memory>

class Direct3DDevice;
class Logger;

class ModelViewer {
public:
    ModelViewer();
    /// Destroy.
    ~ModelViewer();
    ModelViewer(const ModelViewer&) = delete;
    ModelViewer& operator=(const ModelViewer&) = delete;

    /// Keeps the device (no reference taken) and sets back-face culling, depth testing and linear
    /// filtering on samplers 0 to 3.
    void AttachDevice(Direct3DDevice* device);
    /// Replaces the camera and the logger (a new Logger with the window target alone becomes
    /// g_pLog), then loads "default.xml" from the working directory.
    HRESULT Reload();
    /// Parses the model file, logs the per-object summary and builds the nodes with processor
    /// skinning; the frame goes to the animation start, playing, bounds and lighting off, render
    /// set 2; then ResetMouse. E_FAIL (the reason logged) when the file cannot be parsed or built
    /// or no device is attached; the model loaded before, if any, stays in use.
    HRESULT LoadModel(const char* path);
    /// Remembers the cursor position and sets up the view (SetupView).
    void ResetMouse();
    /// Sets the identity world, a view from (0, r, -2r) at the origin (r the model's radius, or 1
    /// when it is 0) and a 45° projection of aspect 1 from 1 to 5000, on the device and the camera.
    void SetupView();
    /// Lighting off with a white ambient, or one white directional light along +z with ambient
    /// 0x00A0A0A0 when `lighting` is set. Holds for everything drawn in the frame.
    void SetupLight();
    /// SetupLight; places the model at (x, y, z - 40); updates the nodes at the current frame; while
    /// playing, advances the frame by 1 and ends the pass (frame back to the start, playing off)
    /// once the frame passes the end, as many times as frames says (the game's ticks since the
    /// last call; 0 holds the frame); then CountFps.
    void Animate(float x, float y, float z, int frames = 1);
    /// Draws the model with `renderSet` while playing (nothing for render set 4), and the bounding
    /// boxes when `showBounds` is set, playing or not. The caller ends the scene.
    void DrawModel();
    /// Counts frames and logs "FPS:n" once a second has passed since the last report.
    void CountFps();
    /// MouseLook, then KeyMove.
    void HandleInput();
    /// Turns the camera by the cursor's movement since the last call (0.001 radians per pixel) and
    /// sets its view on the device; with a window, puts the cursor back to its client centre.
    void MouseLook();
    /// Moves the camera 0.5 forward while 'A' is held and 0.5 back while 'Z' is held.
    void KeyMove();
    /// Releases the model's default-pool buffers; call before the device is reset.
    void InvalidateDeviceObjects();
    /// Rebuilds them after the reset.
    HRESULT RestoreDeviceObjects();
    /// Deletes the model, the camera and the logger it made (g_pLog becomes null).
    void Destroy();

    /// The animation frame the next Animate passes to the nodes.
    float CurrentFrame() const { return currentFrame; }
    /// The loaded model, or null.
    const NodeManager* Manager() const { return manager.get(); }
    /// The camera, or null before Reload.
    const FreeCamera* Camera() const { return camera.get(); }
    const D3DXMATRIX& View() const { return view; }
    const D3DXMATRIX& Projection() const { return projection; }

    HWND window = nullptr;      ///< window whose client centre MouseLook returns the cursor to
    bool playing = false;       ///< while set the frame advances and the model is drawn
    std::int32_t renderSet = 2; ///< RenderSet passed to the nodes; 4 draws nothing
    bool showBounds = false;    ///< also draw bounding boxes
    bool enabled = true;        ///< the host calls Animate and DrawModel only while set
    bool lighting = false;      ///< directional light on

private:
    Direct3DDevice* device = nullptr; ///< not owned
    D3DXMATRIX world;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    std::int32_t lastCursorX = 0; ///< screen coordinates
    std::int32_t lastCursorY = 0;
    float currentFrame = 0;
    std::unique_ptr<FreeCamera> camera;
    std::unique_ptr<NodeManager> manager;
    std::unique_ptr<Logger> logger; ///< the logger this viewer made; g_pLog points to it
};
