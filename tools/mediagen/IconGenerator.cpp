/*
 * Draws the application icon from signed-distance shapes. DrawSlime builds each stone's outline
 * from an ellipse and a circle merged by SmoothUnion. It then paints a dark rim, a vertically
 * shaded body, a highlight and two eyes onto an Image through FillShape and Blend. Png places one
 * or two stones depending on the size and encodes the result. ThemeFiles calls Png once per entry
 * of Sizes.
 */
#include "tools/mediagen/IconGenerator.h"

#include "tools/mediagen/Image.h"

#include <algorithm>
#include <cmath>

namespace {

/// Smooth union of two signed distances with a blend radius k (pixels).
float SmoothUnion(float a, float b, float k) {
    // When a and b differ by k or more, h is 0 or 1 and the smaller distance wins outright;
    // nearer, the k * h * (1 - h) term pulls the surface outward, e.g. a = b gives h = 0.5 and a -
    // k / 4.
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}

float Circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    // The normalised distance is scaled by the smaller radius so that near the edge the value is
    // roughly in pixels, as Coverage expects.
    const float k = std::min(rx, ry);
    return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * k;
}

/// One slime stone centred at (cx, cy) with radius r (pixels): a drop-shaped body, a rim, a
/// highlight and two eyes looking towards `look` (-1 left, +1 right).
void DrawSlime(Image& image, float cx, float cy, float r, const Rgba& color, float look) {
    const auto body = [=](float x, float y) {
        const float base = Ellipse(x, y, cx, cy + 0.15f * r, r, 0.85f * r);
        const float tip = Circle(x, y, cx, cy - 0.62f * r, 0.22f * r);
        return SmoothUnion(base, tip, 0.45f * r);
    };
    // The box extends 1.3 r each way from the centre to hold the body, its smooth-union bulge and
    // the rim; the +1 rounds the exclusive end up.
    const int x0 = static_cast<int>(cx - 1.3f * r), x1 = static_cast<int>(cx + 1.3f * r) + 1;
    const int y0 = static_cast<int>(cy - 1.3f * r), y1 = static_cast<int>(cy + 1.3f * r) + 1;
    const float rim = std::max(1.0f, 0.07f * r);
    // The rim is the body grown by `rim` pixels, since subtracting from a distance grows the
    // shape; the shaded body painted next leaves only an outline of that width, at least one pixel
    // so small icons keep it.
    image.FillShape(x0, y0, x1, y1, [&](float x, float y) { return body(x, y) - rim; },
                    {0.08f, 0.06f, 0.1f, 1});
    const Rgba dark = Mix(color, {0, 0, 0, 1}, 0.45f);
    const Rgba light = Mix(color, {1, 1, 1, 1}, 0.35f);
    for (int y = std::max(y0, 0); y < std::min(y1, image.Height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, image.Width()); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // t runs from 0 at cy - r to 1 at 1.9 r below that, so the body goes from the light
            // tint at the top to the dark one at the bottom.
            const float t = std::clamp((py - (cy - r)) / (1.9f * r), 0.0f, 1.0f);
            image.Blend(x, y, Mix(light, dark, t), Coverage(body(px, py)));
        }
    }
    image.FillShape(
        x0, y0, x1, y1,
        [&](float x, float y) { return Ellipse(x, y, cx - 0.38f * r, cy - 0.25f * r, 0.2f * r, 0.12f * r); },
        {1, 1, 1, 0.75f});
    for (float side : {-1.0f, 1.0f}) {
        // Eyes sit 0.32 r either side of centre, shifted 0.12 r toward `look`, and the pupils move
        // a further 0.07 r, so in Png the two stones face each other.
        const float ex = cx + side * 0.32f * r + look * 0.12f * r, ey = cy + 0.12f * r;
        image.FillShape(x0, y0, x1, y1,
                        [&](float x, float y) { return Ellipse(x, y, ex, ey, 0.17f * r, 0.22f * r); },
                        {1, 1, 1, 1});
        image.FillShape(
            x0, y0, x1, y1,
            [&](float x, float y) { return Circle(x, y, ex + look * 0.07f * r, ey + 0.04f * r, 0.1f * r); },
            {0.05f, 0.05f, 0.08f, 1});
    }
}

} // namespace

const std::vector<int>& IconGenerator::Sizes() {
    // Built once on first call; the returned reference stays valid for the program's life.
    static const std::vector<int> sizes{16, 24, 32, 48, 64, 128, 256};
    return sizes;
}

std::vector<uint8_t> IconGenerator::Png(int size) {
    Image image(size, size);
    const float s = static_cast<float>(size);
    // The blue stone is painted first so that the red one is blended over it.
    if (size >= 32) // small sizes show the RED stone alone, so it stays legible
        DrawSlime(image, 0.66f * s, 0.42f * s, 0.27f * s, {0.12f, 0.40f, 0.96f, 1}, -1.0f);
    const float r = size >= 32 ? 0.32f * s : 0.42f * s;
    const float cx = size >= 32 ? 0.38f * s : 0.5f * s;
    // E.g. size 64: r = 20.48, cx = 24.32, cy = 64 - 21.504 - 2.56 = 39.936, so the body's bottom
    // at cy + r sits at about 60.4, just inside the edge.
    DrawSlime(image, cx, s - 1.05f * r - 0.04f * s, r, {0.92f, 0.15f, 0.13f, 1}, 1.0f);
    return image.EncodePng();
}

std::vector<MediaFile> IconGenerator::ThemeFiles(const std::string& name) {
    std::vector<MediaFile> files;
    for (int size : Sizes()) {
        // E.g. size 48 yields "48x48/apps/<name>.png".
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        files.push_back({folder + "/apps/" + name + ".png", Png(size)});
    }
    return files;
}
