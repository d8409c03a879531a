#include "font/PaintCenteredText.h"

#include "font/CoverageImage.h"
#include "font/FontFace.h"

#include <algorithm>
#include <cstring>

namespace {

/// Em height of the default device-context face: a cell of 16 pixels.
constexpr int DefaultEmPixels = 13;

} // namespace

bool PaintCenteredText(const char* text, int width, int height, std::vector<std::uint32_t>* argb,
                       std::string* message) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    argb->assign(std::size_t(width) * std::size_t(height), 0xFFFFFFFFu);
    FontFace face;
    if (FAILED(face.Open("sans-serif", DefaultEmPixels, true, false, message))) {
        return false;
    }
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    const SIZE extent = face.TextExtent(text, length);
    CoverageImage coverage{width, height};
    face.PaintText(&coverage, (width - extent.cx) / 2, (height - extent.cy) / 2, text, length);
    for (std::size_t i = 0; i < coverage.pixels.size(); ++i) {
        const std::uint32_t level = 255u - coverage.pixels[i];
        (*argb)[i] = 0xFF000000u | (level << 16) | (level << 8) | level;
    }
    return true;
}
