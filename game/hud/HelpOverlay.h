#pragma once
// The list of controls drawn over the game: F1 shows and hides it; the first start shows it once.
#include "game/input/KeyBindings.h"
#include "platform/gfx/Direct3DDevice.h"

#include <string>
#include <vector>

class BitmapFont;

/// A panel over the picture listing the controls of the keyboard (as bound), the mouse and the
/// gamepad, in the game's font on a dark translucent box centred in the back buffer. Hidden until
/// shown; owns no device resource.
class HelpOverlay {
public:
    /// One row of the panel: the keys, buttons or mouse action, and what it does; a heading has
    /// no action and starts a section.
    struct Row {
        std::string keys;
        std::string action;
    };
    /// The rows for these key bindings, in the order drawn.
    static std::vector<Row> Rows(const KeyBindings& bindings);

    bool Visible() const { return visible; }
    void Show() { visible = true; }
    /// F1: shows a hidden panel, hides a shown one.
    void Toggle() { visible = !visible; }

    /// Draws the panel for the bindings when visible into a back buffer of width by height
    /// pixels, last in the frame, between BeginScene and EndScene. Leaves alpha blending on and
    /// texture stage 0 empty.
    void Draw(Direct3DDevice* device, BitmapFont* font, UINT width, UINT height,
              const KeyBindings& bindings) const;

private:
    bool visible = false;
};
