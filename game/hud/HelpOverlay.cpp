/*
 * Builds the help panel's rows from the current key bindings and draws them. Draw measures every
 * row to size two columns and the box, centres the box, fills it with a translucent quad, then
 * writes the title and the rows from top to bottom. A heading is a row with an empty action: it
 * adds kTitleGap above itself and is written alone at the left edge in the title colour.
 */
#include "game/hud/HelpOverlay.h"

#include "font/BitmapFont.h"
#include "game/hud/HudQuad.h"

#include <algorithm>

namespace {

constexpr const char* kTitle = "CONTROLS  (F1 hides this)";
constexpr D3DCOLOR kBoxColour = 0xD0000000; ///< black, four fifths opaque
constexpr D3DCOLOR kTitleColour = 0xFFFFFFFF;
constexpr D3DCOLOR kKeysColour = 0xFFFFD040;
constexpr D3DCOLOR kActionColour = 0xFFE8E8E8;
constexpr float kPadding = 16.0f; ///< pixels between the box's edge and the text
constexpr float kColumnGap = 24.0f;
constexpr float kTitleGap = 10.0f; ///< extra pixels above a heading and below the title

SIZE Measure(const BitmapFont& font, const std::string& text) {
    SIZE size{};
    font.MeasureText(text.c_str(), &size);
    return size;
}

/// The five selection keys: "1 - 5" for a run of consecutive digits or letters, else each key.
std::string SelectionKeys(const KeyBindings& bindings) {
    const int first = bindings.Key(ControlAction::Select1);
    const ControlAction selects[] = {ControlAction::Select1, ControlAction::Select2, ControlAction::Select3,
                                     ControlAction::Select4, ControlAction::Select5};
    bool run = true;
    std::string each;
    for (int i = 0; i < 5; ++i) {
        const int key = bindings.Key(selects[i]);
        // run survives only while every key equals the first key's code plus its position and has
        // a one-character label. Codes first to first+4 print as "1 - 5", for example, while a gap
        // such as 1,2,3,4,6 lists each label separated by spaces.
        run = run && key == first + i && KeyBindings::KeyLabel(key).size() == 1;
        if (i > 0)
            each += ' ';
        each += KeyBindings::KeyLabel(key);
    }
    // first+4 is the fifth key only when run held for all five.
    return run ? KeyBindings::KeyLabel(first) + " - " + KeyBindings::KeyLabel(first + 4) : each;
}

bool IsHeading(const HelpOverlay::Row& row) {
    return row.action.empty();
}

} // namespace

std::vector<HelpOverlay::Row> HelpOverlay::Rows(const KeyBindings& bindings) {
    const auto key = [&bindings](ControlAction action) {
        return KeyBindings::KeyLabel(bindings.Key(action));
    };
    return {
        {SelectionKeys(bindings), "select a stone"},
        {key(ControlAction::Shoot), "hold to charge, release to shoot"},
        {"Right drag", "orbit the camera (wheel: zoom)"},
        {key(ControlAction::Restart), "restart after a win"},
        {"P", "show or hide the shot preview"},
        {"H", "suggest a shot (again: hide it)"},
        {"F1", "show or hide this help"},
        {key(ControlAction::Settings), "device settings"},
        {"Alt+Enter", "full screen or window"},
        {"Esc", "pause menu"},
        {"Alt+X", "quit"},
        {"GAMEPAD", ""},
        {"Stick, D-pad", "orbit the camera (B: follow again)"},
        {"LB, RB", "previous, next stone"},
        {"RT or A", "hold to charge, release to shoot"},
        {"Y, Back", "restart after a win, this help"},
        {"Start", "pause menu"},
    };
}

void HelpOverlay::Draw(Direct3DDevice* device, BitmapFont* font, UINT width, UINT height,
                       const KeyBindings& bindings) const {
    if (!visible || !device || !font)
        return;
    const std::vector<Row> rows = Rows(bindings);
    float keysWidth = 0, actionWidth = 0, lineHeight = 0, headingsHeight = 0;
    for (const Row& row : rows) {
        const SIZE keys = Measure(*font, row.keys);
        const SIZE action = Measure(*font, row.action);
        // Headings are left out so that the action column's start depends only on the key labels.
        if (!IsHeading(row))
            keysWidth = std::max(keysWidth, static_cast<float>(keys.cx));
        actionWidth = std::max(actionWidth, static_cast<float>(action.cx));
        // Every row gets the height of the tallest text measured.
        lineHeight = std::max(lineHeight, static_cast<float>(std::max(keys.cy, action.cy)));
        headingsHeight += IsHeading(row) ? kTitleGap : 0.0f;
    }
    const float boxWidth =
        std::max(keysWidth + kColumnGap + actionWidth, static_cast<float>(Measure(*font, kTitle).cx)) +
        2 * kPadding;
    const float boxHeight =
        lineHeight * static_cast<float>(rows.size() + 1) + kTitleGap + headingsHeight + 2 * kPadding;
    // Clamped at 0, a box wider or taller than the back buffer starts at the top-left corner and
    // runs off one side only.
    const float left = std::max(0.0f, (static_cast<float>(width) - boxWidth) / 2);
    const float top = std::max(0.0f, (static_cast<float>(height) - boxHeight) / 2);

    HudQuad box;
    box.Set(left, top, left + boxWidth, top + boxHeight, 1.0f);
    box.SetDiffuse(kBoxColour);
    // Source-alpha blending lets the box's 0xD0 alpha show the scene through it.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, nullptr); // the stage then passes the box's own colour
    device->SetFVF(HudVertex::Fvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, box.vertices, sizeof(HudVertex));

    float y = top + kPadding;
    font->DrawTextAt(left + kPadding, y, kTitleColour, kTitle);
    // The title gets one line plus kTitleGap below it.
    y += lineHeight + kTitleGap;
    for (const Row& row : rows) {
        if (IsHeading(row)) {
            y += kTitleGap;
            font->DrawTextAt(left + kPadding, y, kTitleColour, row.keys.c_str());
        } else {
            font->DrawTextAt(left + kPadding, y, kKeysColour, row.keys.c_str());
            // Actions start one gap past the widest key label, so the action column lines up.
            font->DrawTextAt(left + kPadding + keysWidth + kColumnGap, y, kActionColour, row.action.c_str());
        }
        y += lineHeight;
    }
}
