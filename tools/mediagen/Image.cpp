/*
 * Implements the drawing and encoding helpers. Shapes become per-pixel coverage through Coverage,
 * and FillShape and Stamp both end in Blend, which composites over existing pixels, so draw order
 * decides what lies on top. Masks can be grown with Dilated before stamping. The encoders turn
 * channels into bytes with ToByte; TGA and BMP headers are written by hand, and PNG goes through
 * stb_image_write into a byte vector.
 */
#include "tools/mediagen/Image.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

uint8_t ToByte(float v) {
    // Values outside [0, 1] are clamped, then rounded to nearest: 0.5 becomes 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

// Output callback for stbi_write_png_to_func: `context` is the vector passed by EncodePng, and
// each chunk is appended in the order written.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float Coverage(float distance, float softness) {
    // A distance of 0 (pixel centre on the edge) gives 0.5; with softness 1 the ramp runs from
    // full at -0.5 to none at +0.5.
    return std::clamp(0.5f - distance / softness, 0.0f, 1.0f);
}

float Mask::At(int x, int y) const {
    // Out-of-range reads give 0, which lets Dilated sample past the source edges freely.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0.0f;
    }
    return values[static_cast<size_t>(y) * width + x];
}

Mask Mask::Dilated(float radius) const {
    // One more than the rounded-up radius leaves room for the anti-aliased brush edge; e.g. radius
    // 2.5 gives margin 4, so a 10 by 10 mask becomes 18 by 18.
    const int margin = static_cast<int>(std::ceil(radius)) + 1;
    Mask out;
    out.width = width + 2 * margin;
    out.height = height + 2 * margin;
    out.values.assign(static_cast<size_t>(out.width) * out.height, 0.0f);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            float best = 0.0f;
            for (int dy = -margin; dy <= margin; ++dy) {
                for (int dx = -margin; dx <= margin; ++dx) {
                    // The brush weight is the coverage of a disc of `radius`: offset (3, 0) with
                    // radius 2.5 is 0.5 outside and weighs 0; taking the maximum instead of a sum
                    // keeps results within [0, 1].
                    const float reach = Coverage(std::sqrt(float(dx * dx + dy * dy)) - radius);
                    if (reach > 0.0f) {
                        best = std::max(best, At(x - margin + dx, y - margin + dy) * reach);
                    }
                }
            }
            out.values[static_cast<size_t>(y) * out.width + x] = best;
        }
    }
    return out;
}

Image::Image(int width_, int height_, Rgba fill)
    : width(width_), height(height_), pixels(static_cast<size_t>(width_) * height_, fill) {}

void Image::Shade(const std::function<Rgba(float x, float y)>& shader) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            At(x, y) = shader(x + 0.5f, y + 0.5f);
        }
    }
}

void Image::Blend(int x, int y, const Rgba& color, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    // Returning at zero alpha leaves the pixel untouched and keeps outA, which is at least srcA,
    // above zero for the division below.
    const float srcA = std::clamp(color.a * coverage, 0.0f, 1.0f);
    if (srcA <= 0.0f) {
        return;
    }
    Rgba& dst = At(x, y);
    // Colours are weighted by their alphas and divided by the result alpha; half-covered red over
    // opaque blue gives alpha 1 with r 0.5 and b 0.5.
    const float outA = srcA + dst.a * (1.0f - srcA);
    const auto over = [&](float s, float d) { return (s * srcA + d * dst.a * (1.0f - srcA)) / outA; };
    dst = {over(color.r, dst.r), over(color.g, dst.g), over(color.b, dst.b), outA};
}

void Image::FillShape(int x0, int y0, int x1, int y1, const std::function<float(float x, float y)>& sdf,
                      const Rgba& color) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            Blend(x, y, color, Coverage(sdf(x + 0.5f, y + 0.5f)));
        }
    }
}

void Image::Stamp(const Mask& mask, int x, int y, const Rgba& color) {
    for (int my = 0; my < mask.height; ++my) {
        for (int mx = 0; mx < mask.width; ++mx) {
            Blend(x + mx, y + my, color, mask.At(mx, my));
        }
    }
}

std::vector<uint8_t> Image::EncodeTga() const {
    // The first twelve bytes of the 18-byte header: no id, no colour map, type 2 (uncompressed
    // true colour), origin 0, 0.
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLe16(out, width);
    PutLe16(out, height);
    out.push_back(32);
    out.push_back(0x28); // 8 alpha bits, rows stored top first
    for (const Rgba& p : pixels) {
        // TGA stores each pixel as blue, green, red, alpha.
        out.insert(out.end(), {ToByte(p.b), ToByte(p.g), ToByte(p.r), ToByte(p.a)});
    }
    return out;
}

std::vector<uint8_t> Image::EncodeBmp() const {
    // Each row is padded to a multiple of 4 bytes: width 5 needs 15 bytes and is rounded to 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * height;
    std::vector<uint8_t> out = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, which is also the offset of the
    // pixel data.
    PutLe32(out, 54 + dataBytes);
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40);
    PutLe32(out, width);
    // A positive height declares bottom-up rows, hence the reversed loop below.
    PutLe32(out, height);
    PutLe16(out, 1);
    PutLe16(out, 24);
    // Compression 0 means none.
    PutLe32(out, 0);
    PutLe32(out, dataBytes);
    PutLe32(out, 2835); // 72 dots per inch
    PutLe32(out, 2835);
    PutLe32(out, 0);
    PutLe32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = At(x, y);
            out.insert(out.end(), {ToByte(p.b), ToByte(p.g), ToByte(p.r)});
        }
        // Zero bytes fill each row out to rowBytes.
        out.resize(out.size() + rowBytes - width * 3, 0);
    }
    return out;
}

std::vector<uint8_t> Image::EncodePng() const {
    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    for (const Rgba& p : pixels) {
        rgba.insert(rgba.end(), {ToByte(p.r), ToByte(p.g), ToByte(p.b), ToByte(p.a)});
    }
    std::vector<uint8_t> out;
    // The stride is width * 4 bytes, and rows go top first, matching the pixel order.
    stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}
