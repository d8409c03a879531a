/*
 * Draws the controls panel. Each row's two columns are measured with the font to size a box that
 * fits the widest keys, the gap and the widest action, or the title if that is wider. The box is
 * centred and drawn as a translucent two-triangle strip with alpha blending and no texture. The
 * title and then the rows are drawn on top, each line the same height.
 */
#include "game/HelpOverlay.h"

#include "font/BitmapFont.h"
#include "game/HudQuad.h"

#include <algorithm>

namespace {

constexpr const char* kTitle = "CONTROLS  (F1 hides this)";
constexpr D3DCOLOR kBoxColour = 0xD0000000; ///< black, four fifths opaque
constexpr D3DCOLOR kTitleColour = 0xFFFFFFFF;
constexpr D3DCOLOR kKeysColour = 0xFFFFD040;
constexpr D3DCOLOR kActionColour = 0xFFE8E8E8;
constexpr float kPadding = 16.0f; ///< pixels between the box's edge and the text
constexpr float kColumnGap = 24.0f;
constexpr float kTitleGap = 10.0f; ///< extra pixels below the title

SIZE Measure(const BitmapFont& font, const char* text) {
    SIZE size{};
    font.MeasureText(text, &size);
    return size;
}

} // namespace

const std::vector<HelpOverlay::Row>& HelpOverlay::Rows() {
    // Built once on the first call; every call returns this same vector, so the drawing loops
    // always see the same rows in the same order.
    static const std::vector<Row> rows{
        {"1 - 5", "select a stone"},
        {"Space", "hold to charge, release to shoot"},
        {"Right drag", "orbit the camera"},
        {"Wheel", "zoom"},
        {"Page Down", "restart after a win"},
        {"P", "show or hide the shot preview"},
        {"F1", "show or hide this help"},
        {"F2", "device settings"},
        {"Alt+Enter", "full screen or window"},
        {"Esc", "pause menu"},
        {"Alt+X", "quit"},
    };
    return rows;
}

void HelpOverlay::Draw(Direct3DDevice* device, BitmapFont* font, UINT width, UINT height) const {
    if (!visible || !device || !font)
        return;
    float keysWidth = 0, actionWidth = 0, lineHeight = 0;
    for (const Row& row : Rows()) {
        const SIZE keys = Measure(*font, row.keys);
        const SIZE action = Measure(*font, row.action);
        keysWidth = std::max(keysWidth, static_cast<float>(keys.cx));
        actionWidth = std::max(actionWidth, static_cast<float>(action.cx));
        lineHeight = std::max(lineHeight, static_cast<float>(std::max(keys.cy, action.cy)));
    }
    // The title is measured on its own, so a title wider than both columns sets the box width
    // alone.
    const float boxWidth =
        std::max(keysWidth + kColumnGap + actionWidth, static_cast<float>(Measure(*font, kTitle).cx)) +
        2 * kPadding;
    // One line per row plus one for the title; e.g. 11 rows at 16 pixels give 16*12 + 10 + 32 =
    // 234 pixels.
    const float boxHeight = lineHeight * static_cast<float>(Rows().size() + 1) + kTitleGap + 2 * kPadding;
    // A box larger than the back buffer is pinned to the left or top edge and runs off the far
    // side instead of starting off screen.
    const float left = std::max(0.0f, (static_cast<float>(width) - boxWidth) / 2);
    const float top = std::max(0.0f, (static_cast<float>(height) - boxHeight) / 2);

    HudQuad box;
    box.Set(left, top, left + boxWidth, top + boxHeight, 1.0f);
    box.SetDiffuse(kBoxColour);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, nullptr); // the stage then passes the box's own colour
    device->SetFVF(HudVertex::Fvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, box.vertices, sizeof(HudVertex));

    float y = top + kPadding;
    font->DrawTextAt(left + kPadding, y, kTitleColour, kTitle);
    y += lineHeight + kTitleGap;
    for (const Row& row : Rows()) {
        font->DrawTextAt(left + kPadding, y, kKeysColour, row.keys);
        // The action column starts at the same x on every row, just past the widest keys text.
        font->DrawTextAt(left + kPadding + keysWidth + kColumnGap, y, kActionColour, row.action);
        y += lineHeight;
    }
}
