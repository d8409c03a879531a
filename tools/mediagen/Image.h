#pragma once
#include <cstdint>
#include <functional>
#include <vector>

/// A colour with straight (not premultiplied) alpha; every channel in [0, 1].
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

/// Linear blend a + (b - a) * t of every channel.
Rgba Mix(const Rgba& a, const Rgba& b, float t);

/// Coverage of a pixel by a shape whose signed distance (negative inside) at the pixel centre is
/// `distance`, with an anti-aliasing ramp `softness` wide, both in pixels.
float Coverage(float distance, float softness = 1.0f);

/// A single-channel coverage image in [0, 1], row 0 at the top (text and shape masks).
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> values; ///< width * height coverages, row by row

    float At(int x, int y) const;
    /// The mask grown by `radius` pixels (a round brush), with a margin of that radius on every side.
    Mask Dilated(float radius) const;
};

/// An RGBA picture painted with straight-alpha "over" blending; row 0 is the top row.
class Image {
public:
    Image(int width, int height, Rgba fill = {0, 0, 0, 0});

    int Width() const { return width; }
    int Height() const { return height; }
    Rgba& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    /// Sets every pixel to shader(x + 0.5, y + 0.5), the pixel centre.
    void Shade(const std::function<Rgba(float x, float y)>& shader);
    /// Blends `color` over pixel (x, y) with its alpha scaled by `coverage`; pixels outside are ignored.
    void Blend(int x, int y, const Rgba& color, float coverage);
    /// Blends `color` over the pixels of the box [x0, x1) x [y0, y1) where the signed distance
    /// function `sdf` (pixel units, negative inside) covers them.
    void FillShape(int x0, int y0, int x1, int y1, const std::function<float(float x, float y)>& sdf,
                   const Rgba& color);
    /// Blends `color` through `mask` placed with its top-left corner at (x, y).
    void Stamp(const Mask& mask, int x, int y, const Rgba& color);

    /// Uncompressed 32-bit TGA with alpha, stored top row first.
    std::vector<uint8_t> EncodeTga() const;
    /// Uncompressed 24-bit BMP (alpha dropped), stored bottom row first as the format wants.
    std::vector<uint8_t> EncodeBmp() const;
    /// PNG with alpha, for previews.
    std::vector<uint8_t> EncodePng() const;

private:
    int width;
    int height;
    std::vector<Rgba> pixels;
};
