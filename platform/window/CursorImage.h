#pragma once
#include "platform/window/WinTypes.h"

#include <cstdint>
#include <vector>

struct SDL_Cursor;
struct SDL_Surface;

/// An icon or cursor image: a monochrome pair of masks (Win32's mask bitmap, twice as tall as
/// the image: AND mask on top, XOR image below) or a colour image with an AND mask.
class CursorImage {
public:
    /// Monochrome image of width by height; masks hold one bool per pixel, rows top-down.
    static CursorImage monochrome(int width, int height, std::vector<bool> andMask, std::vector<bool> xorMask,
                                  int hotX, int hotY, bool isIcon);
    /// Colour image of width by height; argb holds 0xAARRGGBB per pixel, rows top-down; pixels
    /// with alpha below 0x80 are transparent.
    static CursorImage colour(int width, int height, std::vector<std::uint32_t> argb, int hotX, int hotY,
                              bool isIcon);
    ~CursorImage();
    CursorImage(CursorImage&& other) noexcept;
    CursorImage& operator=(CursorImage&&) = delete;
    CursorImage(const CursorImage&) = delete;
    CursorImage& operator=(const CursorImage&) = delete;

    /// Width in pixels.
    int width() const { return w; }
    /// Height in pixels (of the image, not of the monochrome mask bitmap).
    int height() const { return h; }
    /// True for an icon, false for a cursor.
    bool isIcon() const { return icon; }
    /// True when there is no colour bitmap.
    bool isMonochrome() const { return argbPixels.empty(); }
    /// Hot spot in pixels from the top-left corner.
    POINT hotSpot() const { return hot; }
    /// New copy of the mask bitmap (monochrome: width by 2 * height). The caller deletes it.
    HBITMAP makeMaskBitmap() const;
    /// New copy of the colour bitmap, or null for a monochrome image. The caller deletes it.
    HBITMAP makeColourBitmap() const;
    /// The image as a 32-bit ARGB SDL surface (transparent where the AND mask is set, black or
    /// white per the XOR image); owned by this object, created on first use; null on failure.
    SDL_Surface* surface() const;
    /// The image as an SDL cursor; owned by this object, created on first use; null on failure.
    SDL_Cursor* sdlCursor() const;

private:
    CursorImage() = default;
    int w = 0;
    int h = 0;
    bool icon = false;
    POINT hot;
    std::vector<bool> andBits;
    std::vector<bool> xorBits;
    std::vector<std::uint32_t> argbPixels;
    mutable SDL_Surface* cachedSurface = nullptr;
    mutable SDL_Cursor* cachedCursor = nullptr;
};
