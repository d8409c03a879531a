#pragma once
// Draws Dear ImGui's draw lists through our graphics device: pre-transformed, coloured, textured
// triangles (XYZRHW | DIFFUSE | TEX1) drawn from memory, each command clipped by a viewport on
// its clip rectangle. The font atlas becomes a managed texture of the device, so it survives a
// device reset; the renderer must be released before the device it drew with.
#include "platform/gfx/Direct3DDevice.h"
#include "platform/window/Messages.h"

#include <imgui.h>
#include <vector>

class ImGuiDeviceRenderer {
public:
    /// A new ImGui context for drawing through this renderer (no ini or log file; draw commands
    /// with vertex offsets), made the current one. The caller owns it (ImGui::DestroyContext).
    static ImGuiContext* CreateContext();
    /// The cursor position a mouse message carries (client pixels), as ImGui takes it.
    static ImVec2 CursorPosition(LPARAM lParam);

    ImGuiDeviceRenderer() = default;
    ~ImGuiDeviceRenderer();
    ImGuiDeviceRenderer(const ImGuiDeviceRenderer&) = delete;
    ImGuiDeviceRenderer& operator=(const ImGuiDeviceRenderer&) = delete;

    /// Draws a frame's draw data between the caller's BeginScene and EndScene. The device's states
    /// are saved before and restored after, so the scene drawn later is unaffected. The first call
    /// on a device uploads the font atlas of the current ImGui context; a failure to create it
    /// is returned and nothing is drawn.
    HRESULT Render(Direct3DDevice* device, ImDrawData* drawData);

private:
    HRESULT CreateFontTexture(Direct3DDevice* device);
    void SetDrawStates(Direct3DDevice* device);
    void ReleaseTexture();

    Direct3DDevice* fontDevice = nullptr; ///< device the font texture belongs to (not owned)
    Direct3DTexture* fontTexture = nullptr;
    std::vector<unsigned char> vertices; ///< converted vertices of one draw list, reused
};
