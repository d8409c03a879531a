#pragma once
#include <cstdint>
#include <vector>

/// A bitmap as GetDIBits reads it: 32-bit pixels 0x00RRGGBB, rows stored bottom-up.
class DibBitmap {
public:
    DibBitmap(int width, int height, std::vector<std::uint32_t> pixels);
    /// Width in pixels.
    int width() const { return w; }
    /// Height in pixels.
    int height() const { return h; }
    /// Row-major pixels, bottom row first; width * height entries.
    const std::vector<std::uint32_t>& pixels() const { return bits; }

private:
    int w;
    int h;
    std::vector<std::uint32_t> bits;
};
