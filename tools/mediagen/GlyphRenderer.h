#pragma once
#include <string>

#include "tools/mediagen/Image.h"

/// Rasterises text with a bold sans-serif face (Liberation Sans Bold, found through fontconfig)
/// into coverage masks. Output depends only on the text, the size and the installed font file.
class GlyphRenderer {
public:
    GlyphRenderer();
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    /// Opens the font; false with `error` naming the missing piece and what to install.
    bool Open(std::string& error);
    /// The ink of `text` (ASCII) at an em size of `pixelSize`, trimmed to its bounding box.
    /// An empty mask when the font is not open or the text has no ink.
    Mask Render(const std::string& text, int pixelSize) const;

private:
    struct FontState;
    FontState* state = nullptr;
};
