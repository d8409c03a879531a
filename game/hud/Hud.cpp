/*
 * Loads, places and draws the HUD's images and writes its status lines. LoadInterface loads the
 * textures in the order Images lists them, sizes each element from its texture and builds its
 * quad. DrawInterface rebuilds the quads that change, sizing the gauge bar by the current gauge,
 * and draws the visible elements with alpha blending. DrawStatusText writes the banners, the turn
 * line and the network, computer and hint lines, each over a dark rim. DeleteDeviceObjects
 * releases every loaded texture and nulls its slot.
 */
#include "game/hud/Hud.h"

#include "font/BitmapFont.h"
#include "game/app/BodyPreload.h"
#include "game/hud/HudColours.h"
#include "match/Match.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/window/MessageBox.h"

#include <cstdio>

namespace {

/// Width in pixels of the black rim around the status lines.
constexpr float kRimWidth = 2.0f;
/// Lock attempts while the device reports it is still drawing from the surface.
constexpr int kLockAttempts = 1000;

/// Builds the quad of an element from its rectangle, u running from 0 to u1.
template <std::size_t Count>
void BuildQuad(HudElement<Count>& element, float u1, float widthFraction) {
    const HudRect& r = element.rect;
    element.quad.Set(static_cast<float>(r.x), static_cast<float>(r.y),
                     static_cast<float>(r.x) + static_cast<float>(r.width) * widthFraction,
                     static_cast<float>(r.y + r.height), u1);
}

/// The texture of an element at its index, or null.
template <std::size_t Count>
Direct3DTexture* CurrentTexture(const HudElement<Count>& element) {
    // An index outside 0 to Count-1, such as -1, gives null, which DrawInterface treats as nothing
    // to draw.
    return element.index >= 0 && static_cast<std::size_t>(element.index) < Count
               ? element.textures[element.index]
               : nullptr;
}

} // namespace

SIZE Hud::TextureSize(Direct3DTexture* texture) {
    SIZE size;
    if (!texture)
        return size;
    Direct3DSurface* surface = nullptr;
    // GetSurfaceLevel adds a reference to the surface, which the Release below gives back.
    if (FAILED(texture->GetSurfaceLevel(0, &surface)) || !surface)
        return size;
    D3DLOCKED_RECT locked;
    HRESULT hr = surface->LockRect(&locked, nullptr, 0);
    // A surface the device is still drawing from is retried up to kLockAttempts times. If it never
    // locks, the description is not read.
    for (int attempt = 1; hr == D3DERR_WASSTILLDRAWING && attempt < kLockAttempts; ++attempt)
        hr = surface->LockRect(&locked, nullptr, 0);
    if (SUCCEEDED(hr)) {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(surface->GetDesc(&desc))) {
            size.cx = static_cast<LONG>(desc.Width);
            size.cy = static_cast<LONG>(desc.Height);
        }
        surface->UnlockRect();
    }
    surface->Release();
    return size;
}

std::vector<std::string> Hud::Images() {
    std::vector<std::string> images = {"./int/powergage.tga", "./int/powergagebar.tga",
                                       "./int/pressbutton.tga"};
    for (int i = 1; i <= 3; ++i)
        images.push_back("./int/주먹" + std::to_string(i) + ".tga");
    for (int i = 1; i <= 9; ++i)
        images.push_back("./int/result" + std::to_string(i) + ".tga");
    return images;
}

bool Hud::LoadInterface(Direct3DDevice* device, BodyPreload* preload, float gauge) {
    const std::vector<std::string> images = Images();
    // next advances once per load call, so the loads below must come in the order Images lists:
    // gauge frame, gauge bar, button, three fist images, then nine result images.
    auto next = images.begin();
    auto load = [device, preload, &next](Direct3DTexture*& texture) {
        const std::string& path = *next++;
        if (SUCCEEDED(LoadPreloadedTexture(preload, device, path.c_str(), &texture)))
            return true;
        // A failure shows the path in a message box, and LoadInterface stops with false. Textures
        // already loaded stay in their slots.
        MessageBoxA(nullptr, path.c_str(), "Fail load texture for interface", MB_OK);
        return false;
    };
    auto place = [](auto& element, std::int32_t x, std::int32_t y, SIZE size) {
        element.rect = {x, y, static_cast<std::int32_t>(size.cx), static_cast<std::int32_t>(size.cy)};
    };

    if (!load(gaugeFrame.textures[0]))
        return false;
    // The frame and the bar share one position, and the bar is drawn first, so the frame overlays
    // it.
    place(gaugeFrame, 0, 420, TextureSize(gaugeFrame.textures[0]));
    BuildQuad(gaugeFrame, 1.0f, 1.0f);

    if (!load(gaugeBar.textures[0]))
        return false;
    place(gaugeBar, 0, 420, TextureSize(gaugeBar.textures[0]));
    BuildQuad(gaugeBar, gauge, gauge);

    if (!load(pressButton.textures[0]))
        return false;
    place(pressButton, 140, 390, TextureSize(pressButton.textures[0]));
    BuildQuad(pressButton, 1.0f, 1.0f);

    for (Direct3DTexture*& fist : fistImages.textures)
        if (!load(fist))
            return false;
    // The fist images take a fixed 100 by 100 rectangle rather than their texture's size.
    fistImages.rect = {0, 300, 100, 100};
    BuildQuad(fistImages, 1.0f, 1.0f);

    for (Direct3DTexture*& result : resultImages.textures)
        if (!load(result))
            return false;
    // All nine result images take the first one's size and position.
    place(resultImages, 200, 150, TextureSize(resultImages.textures[0]));
    BuildQuad(resultImages, 1.0f, 1.0f);
    return true;
}

void Hud::DeleteDeviceObjects() {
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
}

void Hud::SetSideNames(std::string red, std::string blue) {
    redName = std::move(red);
    blueName = std::move(blue);
}

void Hud::DrawQuad(Direct3DDevice* device, Direct3DTexture* texture, const HudQuad& quad) {
    device->SetTexture(0, texture);
    device->SetFVF(HudVertex::Fvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.vertices, sizeof(HudVertex));
}

void Hud::DrawInterface(Direct3DDevice* device, float gauge) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    if (fistImages.visible && CurrentTexture(fistImages)) {
        BuildQuad(fistImages, 1.0f, 1.0f);
        DrawQuad(device, CurrentTexture(fistImages), fistImages.quad);
    }
    if (gaugeBar.textures[0]) {
        BuildQuad(gaugeBar, gauge, gauge);
        DrawQuad(device, gaugeBar.textures[0], gaugeBar.quad);
    }
    if (gaugeFrame.textures[0])
        DrawQuad(device, gaugeFrame.textures[0], gaugeFrame.quad);
    if (resultImages.visible && CurrentTexture(resultImages)) {
        // The fade grows by one per drawn frame, so the result reaches full opacity after 255
        // frames; hiding it resets the fade to 0.
        if (resultFade < 255)
            ++resultFade;
        // The fade becomes the diffuse alpha over white, so 0x80 gives 0x80FFFFFF: the image at
        // half opacity with its colours kept.
        resultImages.quad.SetDiffuse((static_cast<D3DCOLOR>(resultFade) << 24) + 0x00FFFFFF);
        DrawQuad(device, CurrentTexture(resultImages), resultImages.quad);
    } else {
        resultFade = 0;
    }
    if (pressButton.visible && pressButton.textures[0])
        DrawQuad(device, pressButton.textures[0], pressButton.quad);
}

/// Draws the text in black at every offset of up to kRimWidth pixels across and down, then in its
/// colour on top: the dark rim makes every status line read on any background, the blue turn line
/// on the blue clear colour too.
void Hud::DrawLine(BitmapFont* font, float x, float y, D3DCOLOR colour, const char* text) {
    char line[260] = {};
    // Text longer than 259 characters is cut to fit the buffer.
    std::snprintf(line, sizeof line, "%s", text);
    if (!font)
        return;
    // The rim keeps the line's alpha but is black.
    const D3DCOLOR outline = colour & 0xFF000000;
    // With kRimWidth 2 this makes 24 offsets in a 5 by 5 block without its centre, so each line
    // costs 25 draws.
    for (float dy = -kRimWidth; dy <= kRimWidth; ++dy)
        for (float dx = -kRimWidth; dx <= kRimWidth; ++dx)
            if (dx != 0.0f || dy != 0.0f)
                font->DrawTextAt(x + dx, y + dy, outline, line, 0);
    font->DrawTextAt(x, y, colour, line, 0);
}

void Hud::DrawStatusText(BitmapFont* font, UINT height, const Match& match, const Lines& lines) const {
    // Banners stack upward from 40. A dead stone alone is written at 20, a winner alone at 20, and
    // with both the winner goes above at 0.
    float y = 40.0f;
    if (match.DeadStone()) {
        y -= 20;
        DrawLine(font, 50.0f, y, kHudRed, "DEAD STONE!!");
    }
    if (match.GetWinner() != Winner::None) {
        y -= 20;
        DrawLine(font, 50.0f, y, kHudRed,
                 ((match.GetWinner() == Winner::Red ? redName : blueName) + " WIN!!").c_str());
    }
    // The network line sits under the banners, clear of the bottom lines and the gauge.
    if (!lines.network.empty())
        DrawLine(font, 4.0f, 48.0f, kHudYellow, lines.network.c_str());
    y = static_cast<float>(height) - 40.0f;
    if (match.BlueTurn())
        DrawLine(font, 4.0f, y, kHudBlue, ("TURN IS " + blueName).c_str());
    else
        DrawLine(font, 4.0f, y, kHudRed, ("TURN IS " + redName).c_str());
    // A line of the font and its rim above the turn line, still below the gauge.
    if (!lines.computer.empty())
        DrawLine(font, 4.0f, y - 28.0f, match.BlueTurn() ? kHudBlue : kHudRed, lines.computer.c_str());
    // A line below the network line.
    if (!lines.hint.empty())
        DrawLine(font, 4.0f, 76.0f, kHudHint, lines.hint.c_str());
}
