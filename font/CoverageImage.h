#pragma once
// An 8-bit image of how much of each pixel text covers: 0 is background, 255 fully inked. It
// plays the part of a bitmap painted with white text on black, read through one colour byte.
#include <cstdint>
#include <vector>

struct CoverageImage {
    int width = 0;                    ///< pixels
    int height = 0;                   ///< pixels
    std::vector<std::uint8_t> pixels; ///< width × height values, rows top first

    /// A black image of the given size.
    CoverageImage(int width_ = 0, int height_ = 0)
        : width(width_), height(height_), pixels(std::size_t(width_) * std::size_t(height_), 0) {}
    /// The value at (x, y), which must lie inside.
    std::uint8_t At(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};
