/*
 * Holds a cursor or icon image in Win32 form: an AND transparency mask plus either a one-bit XOR
 * image or 32-bit ARGB colour. It converts that image two ways. For GetIconInfo it makes bottom-up
 * DibBitmap copies that the caller owns. For the screen it lazily builds an SDL surface and colour
 * cursor, which are cached in the image and freed by its destructor. Moving an image takes the
 * cached SDL objects with it, so only one destructor frees them.
 */
#include "platform/window/CursorImage.h"

#include "platform/window/DibBitmap.h"

#include <SDL.h>

#include <utility>

namespace {

// Mask colours have a zero top byte, matching the 0x00RRGGBB pixels GetDIBits hands out.
constexpr std::uint32_t white = 0x00FFFFFF;
constexpr std::uint32_t black = 0x00000000;

} // namespace

CursorImage CursorImage::monochrome(int width, int height, std::vector<bool> andMask,
                                    std::vector<bool> xorMask, int hotX, int hotY, bool isIcon) {
    CursorImage image;
    image.w = width;
    image.h = height;
    image.hot = POINT{hotX, hotY};
    image.icon = isIcon;
    image.andBits = std::move(andMask);
    image.xorBits = std::move(xorMask);
    return image;
}

CursorImage CursorImage::colour(int width, int height, std::vector<std::uint32_t> argb, int hotX, int hotY,
                                bool isIcon) {
    CursorImage image;
    image.w = width;
    image.h = height;
    image.hot = POINT{hotX, hotY};
    image.icon = isIcon;
    image.andBits.resize(argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        // Alpha below 0x80 counts as transparent. 0x7F000000 sets the AND bit and 0x80000000 does
        // not, so makeIcon's zero pixels become transparent.
        image.andBits[i] = (argb[i] >> 24) < 0x80;
    }
    image.argbPixels = std::move(argb);
    return image;
}

CursorImage::~CursorImage() {
    if (cachedCursor != nullptr) {
        SDL_FreeCursor(cachedCursor);
    }
    if (cachedSurface != nullptr) {
        SDL_FreeSurface(cachedSurface);
    }
}

// The source's cache pointers are nulled, so its destructor frees nothing that this image now
// owns.
CursorImage::CursorImage(CursorImage&& other) noexcept
    : w(other.w), h(other.h), icon(other.icon), hot(other.hot), andBits(std::move(other.andBits)),
      xorBits(std::move(other.xorBits)), argbPixels(std::move(other.argbPixels)),
      cachedSurface(std::exchange(other.cachedSurface, nullptr)),
      cachedCursor(std::exchange(other.cachedCursor, nullptr)) {}

HBITMAP CursorImage::makeMaskBitmap() const {
    // A monochrome mask stacks AND over XOR, so the 32 by 32 arrow gives a 32 by 64 bitmap.
    const int rows = isMonochrome() ? 2 * h : h;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * rows);
    // Top-down row r of the mask bitmap is stored at bottom-up row (rows - 1 - r).
    for (int r = 0; r < rows; ++r) {
        const bool inXorHalf = r >= h;
        const int imageRow = inXorHalf ? r - h : r;
        for (int x = 0; x < w; ++x) {
            const std::size_t source = static_cast<std::size_t>(imageRow) * w + x;
            const bool set = inXorHalf ? xorBits[source] : andBits[source];
            // With 64 rows, top row 0 is stored as row 63, and row 32, the first XOR row, as row
            // 31.
            pixels[static_cast<std::size_t>(rows - 1 - r) * w + x] = set ? white : black;
        }
    }
    return new DibBitmap(w, rows, std::move(pixels));
}

HBITMAP CursorImage::makeColourBitmap() const {
    if (isMonochrome()) {
        return nullptr;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            // Alpha is stripped and rows are flipped the same way as in the mask.
            pixels[static_cast<std::size_t>(h - 1 - r) * w + x] =
                argbPixels[static_cast<std::size_t>(r) * w + x] & 0x00FFFFFFu;
        }
    }
    return new DibBitmap(w, h, std::move(pixels));
}

SDL_Surface* CursorImage::surface() const {
    if (cachedSurface != nullptr) {
        return cachedSurface;
    }
    SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (made == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        // Rows are addressed through pitch because SDL may pad each row.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(made->pixels) + y * made->pitch);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            // A set AND bit always gives a fully transparent pixel, whatever the XOR bit holds.
            if (andBits[i]) {
                row[x] = 0;
            } else if (isMonochrome()) {
                row[x] = 0xFF000000u | (xorBits[i] ? white : black);
            } else {
                // Alpha is forced to opaque, so a pixel with alpha 0x80 or more shows fully
                // opaque.
                row[x] = 0xFF000000u | argbPixels[i];
            }
        }
    }
    cachedSurface = made;
    return cachedSurface;
}

SDL_Cursor* CursorImage::sdlCursor() const {
    // surface() fills cachedSurface before it is used. If cursor creation fails, cachedCursor
    // stays null and is tried again on the next call.
    if (cachedCursor == nullptr && surface() != nullptr) {
        cachedCursor = SDL_CreateColorCursor(cachedSurface, hot.x, hot.y);
    }
    return cachedCursor;
}
