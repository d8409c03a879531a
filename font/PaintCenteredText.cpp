#include "font/PaintCenteredText.h"

#include "font/CoverageImage.h"
#include "font/FontFace.h"

#include <algorithm>
#include <cstring>

namespace {

/// Em height of the default device-context face: a cell of 16 pixels.
constexpr int DefaultEmPixels = 13;

} // namespace

bool PaintCenteredText(const char* text, int width, int height, CenteredText* painted, std::string* message) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    *painted = CenteredText{};
    FontFace face;
    if (FAILED(face.Open("sans-serif", DefaultEmPixels, true, false, message))) {
        return false;
    }
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    const SIZE extent = face.TextExtent(text, length);
    // A glyph may ink a little outside its cell (overhangs, accents): a margin of a line's height
    // on every side keeps all of it.
    const int margin = face.Height();
    CoverageImage coverage{extent.cx + 2 * margin, extent.cy + 2 * margin};
    face.PaintText(&coverage, margin, margin, text, length);
    painted->x = (width - extent.cx) / 2 - margin;
    painted->y = (height - extent.cy) / 2 - margin;
    painted->width = coverage.width;
    painted->height = coverage.height;
    painted->argb.resize(coverage.pixels.size());
    for (std::size_t i = 0; i < coverage.pixels.size(); ++i) {
        const std::uint32_t level = 255u - coverage.pixels[i];
        painted->argb[i] = 0xFF000000u | (level << 16) | (level << 8) | level;
    }
    return true;
}
