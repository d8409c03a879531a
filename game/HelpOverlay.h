#pragma once
// The list of controls drawn over the game: F1 shows and hides it; the first start shows it once.
#include "platform/gfx/Direct3DDevice.h"

#include <vector>

class BitmapFont;

/// A panel over the picture listing the keyboard and mouse controls, in the game's font on a dark
/// translucent box centred in the back buffer. Hidden until shown; owns no device resource.
class HelpOverlay {
public:
    /// One row of the panel: the keys or mouse action, and what it does.
    struct Row {
        const char* keys;
        const char* action;
    };
    /// The rows, in the order drawn.
    static const std::vector<Row>& Rows();

    bool Visible() const { return visible; }
    void Show() { visible = true; }
    /// F1: shows a hidden panel, hides a shown one.
    void Toggle() { visible = !visible; }

    /// Draws the panel when visible into a back buffer of width by height pixels, last in the
    /// frame, between BeginScene and EndScene. Leaves alpha blending on and texture stage 0 empty.
    void Draw(Direct3DDevice* device, BitmapFont* font, UINT width, UINT height) const;

private:
    bool visible = false;
};
