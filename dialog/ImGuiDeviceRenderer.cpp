/*
 * Converts ImGui draw data into device draws. Render uploads the font atlas as an A8 managed
 * texture the first time it sees a device, and fontDevice remembers which device that was. It then
 * captures the device's state and viewport and sets fixed-function states for blended screen-space
 * triangles. For each draw list it converts the vertices into a reused byte buffer and draws each
 * command from memory, with the command's clip rectangle as the viewport. Finally it restores the
 * saved state and viewport. ReleaseTexture clears both the texture and fontDevice, so the next
 * Render uploads again.
 */
#include "dialog/ImGuiDeviceRenderer.h"

#include "platform/gfx/TextureStages.h"
#include "platform/window/WinTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

/// One vertex as the device takes it: screen position with reciprocal w, ARGB colour, texture
/// coordinates.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
// The flags must match ScreenVertex's field order: position with rhw, then diffuse, then one
// texture coordinate pair.
constexpr DWORD ScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

/// ImGui puts pixel centres at half-integer coordinates, the device at integers.
constexpr float PixelCentreShift = 0.5f;

/// ImGui's colours are ABGR in memory order of a 32-bit value; the device's are ARGB.
D3DCOLOR ToArgb(ImU32 abgr) {
    // Worked example: 0x80112233 (A 80, B 11, G 22, R 33) keeps 0x80002200, moves R to 0x330000
    // and B to 0x11, giving 0x80332211.
    return (abgr & 0xFF00FF00u) | ((abgr & 0xFFu) << 16) | ((abgr >> 16) & 0xFFu);
}

} // namespace

ImGuiContext* ImGuiDeviceRenderer::CreateContext() {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Lets ImGui split large lists into commands with nonzero VtxOffset; Render honours the offset
    // when it picks each command's base vertex.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return context;
}

ImVec2 ImGuiDeviceRenderer::CursorPosition(LPARAM lParam) {
    // The macros sign-extend, so positions left of or above the client area come out negative.
    return ImVec2(static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)));
}

ImGuiDeviceRenderer::~ImGuiDeviceRenderer() {
    ReleaseTexture();
}

void ImGuiDeviceRenderer::ReleaseTexture() {
    if (fontTexture) {
        fontTexture->Release();
        fontTexture = nullptr;
    }
    // Clearing this makes Render's device comparison fail, so the atlas is uploaded again.
    fontDevice = nullptr;
}

HRESULT ImGuiDeviceRenderer::CreateFontTexture(Direct3DDevice* device) {
    ReleaseTexture();
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // The atlas is coverage alone (its colour is white throughout): an alpha texture holds it,
    // and the draw states take the colour from the vertices.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    // On failure no texture exists and fontDevice stays null, so each later Render retries.
    if (!pixels || width <= 0 || height <= 0)
        return E_FAIL;

    HRESULT hr = device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, D3DFMT_A8,
                                       D3DPOOL_MANAGED, &fontTexture, nullptr);
    if (FAILED(hr))
        return hr;
    D3DLOCKED_RECT locked;
    hr = fontTexture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        ReleaseTexture();
        return hr;
    }
    // Copied row by row because the locked pitch may exceed the width; source rows are exactly
    // width bytes, one per texel.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<unsigned char*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch,
                    pixels + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
    fontTexture->UnlockRect(0);
    // The texture holds the atlas now; ImGui builds its pixels again should another device ask.
    io.Fonts->ClearTexData();
    fontDevice = device;
    // Render casts GetTexID back to a texture, so commands that use the atlas bind this texture.
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture));
    return S_OK;
}

void ImGuiDeviceRenderer::SetDrawStates(Direct3DDevice* device) {
    // Null shaders select the fixed-function pipeline, which passes the pre-transformed vertices
    // through untransformed.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(ScreenVertexFormat);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // Culling is off so that triangles draw whatever their winding.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // Blending gives source * alpha + destination * (1 - alpha), so glyph coverage fades text
    // edges into the scene.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_VERTEXBLEND, 0);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    SetSingleTextureStage(device);
    // White texels times the vertex colour: the vertex colour (the font texture holds alpha only).
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Clamping stops linear filtering from wrapping across the atlas edges.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

HRESULT ImGuiDeviceRenderer::Render(Direct3DDevice* device, ImDrawData* drawData) {
    // An empty or zero-sized display draws nothing and counts as success.
    if (!device || !drawData || drawData->DisplaySize.x <= 0 || drawData->DisplaySize.y <= 0)
        return S_OK;
    if (fontDevice != device) {
        const HRESULT hr = CreateFontTexture(device);
        if (FAILED(hr))
            return hr;
    }

    Direct3DStateBlock* saved = nullptr;
    // Without a state block drawing still goes ahead; only the texture and viewport are put back
    // afterwards.
    if (FAILED(device->CreateStateBlock(D3DSBT_ALL, &saved)))
        saved = nullptr;
    D3DVIEWPORT9 savedViewport;
    device->GetViewport(&savedViewport);
    SetDrawStates(device);

    const ImVec2 origin = drawData->DisplayPos;
    const auto targetWidth = static_cast<long>(drawData->DisplaySize.x);
    const auto targetHeight = static_cast<long>(drawData->DisplaySize.y);
    for (int n = 0; n < drawData->CmdListsCount; ++n) {
        const ImDrawList* list = drawData->CmdLists[n];
        // The buffer is sized in bytes and reused across lists and frames, so it grows only when a
        // larger list arrives.
        vertices.resize(static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ScreenVertex));
        auto* out = reinterpret_cast<ScreenVertex*>(vertices.data());
        for (const ImDrawVert& in : list->VtxBuffer) {
            *out++ = {in.pos.x - origin.x - PixelCentreShift,
                      in.pos.y - origin.y - PixelCentreShift,
                      0.0f,
                      1.0f,
                      ToArgb(in.col),
                      in.uv.x,
                      in.uv.y};
        }
        const auto* firstVertex = reinterpret_cast<const ScreenVertex*>(vertices.data());
        for (const ImDrawCmd& command : list->CmdBuffer) {
            // Callback commands are skipped, not called.
            if (command.UserCallback || command.ElemCount == 0)
                continue;
            // Edges are widened outward (floor on left and top, ceil on right and bottom) and then
            // clamped to the target. Worked example: a clip of (-3.2, 5.7, 100.4, 50) on an
            // 80-wide target gives left 0, top 5, right 80, bottom 50.
            const long left =
                std::clamp(static_cast<long>(std::floor(command.ClipRect.x - origin.x)), 0L, targetWidth);
            const long top =
                std::clamp(static_cast<long>(std::floor(command.ClipRect.y - origin.y)), 0L, targetHeight);
            const long right =
                std::clamp(static_cast<long>(std::ceil(command.ClipRect.z - origin.x)), 0L, targetWidth);
            const long bottom =
                std::clamp(static_cast<long>(std::ceil(command.ClipRect.w - origin.y)), 0L, targetHeight);
            // A rectangle that clamping emptied is skipped rather than set as a zero-sized
            // viewport.
            if (right <= left || bottom <= top)
                continue;
            // Pre-transformed vertices are clipped against the viewport but not remapped by it, so
            // the viewport acts as a scissor rectangle.
            D3DVIEWPORT9 clip;
            clip.X = static_cast<DWORD>(left);
            clip.Y = static_cast<DWORD>(top);
            clip.Width = static_cast<DWORD>(right - left);
            clip.Height = static_cast<DWORD>(bottom - top);
            clip.MinZ = 0.0f;
            clip.MaxZ = 1.0f;
            device->SetViewport(&clip);
            device->SetTexture(0, static_cast<Direct3DTexture*>(command.GetTexID()));
            // Indices are relative to VtxOffset, so the base pointer and vertex count both start
            // there. ElemCount / 3 gives the number of triangles.
            const ScreenVertex* base = firstVertex + command.VtxOffset;
            const auto vertexCount = static_cast<UINT>(list->VtxBuffer.Size) - command.VtxOffset;
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, command.ElemCount / 3,
                                           list->IdxBuffer.Data + command.IdxOffset,
                                           sizeof(ImDrawIdx) == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32, base,
                                           sizeof(ScreenVertex));
        }
    }

    // Unbinding also covers the path where no state block exists.
    device->SetTexture(0, nullptr);
    if (saved) {
        saved->Apply();
        saved->Release();
    }
    // Restored explicitly so the caller's viewport comes back even without a state block.
    device->SetViewport(&savedViewport);
    return S_OK;
}
