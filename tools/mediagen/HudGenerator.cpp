/*
 * Paints the HUD images procedurally (a power gauge frame and its fill, a "PRESS SPACE" button,
 * three fist frames and nine result banners) and appends each one as a TGA file to the output
 * list. Shapes come from signed distances, either rounded boxes or radial formulas, turned into
 * antialiased coverage and blended in call order, so later calls paint over earlier ones. The
 * gauge frame and the fill share the slot constants, so the fill lines up under the hole cut into
 * the frame. Text goes through the GlyphRenderer passed in, which must already be open for any
 * label to have ink.
 */
#include "tools/mediagen/HudGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tools/mediagen/Image.h"
#include "tools/mediagen/Procedural.h"

using Procedural::RoundedBoxDistance;
using Procedural::Smoothstep;

namespace {

constexpr float kSlotLeft = 12.0f;
// GaugeFill's colour ramp reaches its last stop exactly at this x, 2 pixels short of the width
// scaled by kGaugeFull.
constexpr float kSlotRight = HudGenerator::kGaugeWidth * HudGenerator::kGaugeFull - 2.0f;
constexpr float kSlotTop = 22.0f;
constexpr float kSlotBottom = 46.0f;

/// Draws `text` centred at (cx, cy) with an outline and a drop shadow, shrinking the size until it
/// fits in `maxWidth` pixels.
void DrawLabel(Image& image, const GlyphRenderer& glyphs, const std::string& text, int size, float cx,
               float cy, int maxWidth, const Rgba& fill, const Rgba& outline) {
    Mask mask = glyphs.Render(text, size);
    // Shrinks in steps of 2 while the text is too wide, and stops once size is 8 or less; at that
    // size the label may still be wider than maxWidth.
    while (mask.width > maxWidth && size > 8) {
        size -= 2;
        mask = glyphs.Render(text, size);
    }
    // The outline grows with the text: 1.5 px up to size 21, 2 px at size 28.
    const float radius = std::max(1.5f, size / 14.0f);
    const Mask ring = mask.Dilated(radius);
    const int x = static_cast<int>(std::lround(cx - mask.width / 2.0f));
    const int y = static_cast<int>(std::lround(cy - mask.height / 2.0f));
    // The ring is wider than the glyphs; shifting it back by half the difference centres it on
    // them.
    const int margin = (ring.width - mask.width) / 2;
    // The shadow goes first, 2 px right and 3 px down, then the outline ring, then the fill, each
    // blended over the one before.
    image.Stamp(ring, x - margin + 2, y - margin + 3, {0, 0, 0, 0.45f});
    image.Stamp(ring, x - margin, y - margin, outline);
    // The fill gets a light top and a slightly darker bottom, like printed lettering with a sheen.
    for (int my = 0; my < mask.height; ++my) {
        // t runs from 0 on the top row to 1 on the bottom; max(1, ...) keeps a one-row mask from
        // dividing by zero.
        const float t = static_cast<float>(my) / std::max(1, mask.height - 1);
        // The top is the fill lightened by 0.25 per channel and capped at 1, the bottom 80 % of
        // it: white runs from 1.0 down to 0.8.
        const Rgba shade = Mix({std::min(1.0f, fill.r + 0.25f), std::min(1.0f, fill.g + 0.25f),
                                std::min(1.0f, fill.b + 0.25f), fill.a},
                               {fill.r * 0.8f, fill.g * 0.8f, fill.b * 0.8f, fill.a}, t);
        for (int mx = 0; mx < mask.width; ++mx) {
            image.Blend(x + mx, y + my, shade, mask.At(mx, my));
        }
    }
}

/// A rounded panel with a vertical gradient, a light rim and a glossy upper half.
void DrawPanel(Image& image, float x0, float y0, float x1, float y1, float radius, const Rgba& top,
               const Rgba& bottom, const Rgba& rim) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    // The loops reach one pixel past each bound so the antialiased edge pixels are also drawn.
    for (int y = static_cast<int>(y0) - 1; y <= static_cast<int>(y1) + 1; ++y) {
        for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1) + 1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = RoundedBoxDistance(px, py, cx, cy, hw, hh, radius);
            const float t = std::clamp((py - y0) / (y1 - y0), 0.0f, 1.0f);
            Rgba c = Mix(top, bottom, t);
            // The gloss mixes in up to 18 % white at the top edge, fading to none at 55 % of the
            // height.
            c = Mix(c, {1, 1, 1, c.a}, 0.18f * Smoothstep(0.55f, 0.0f, t));
            // The rim colour takes over in a band roughly 2.5 px inside the outline; deeper pixels
            // keep the gradient.
            c = Mix(c, rim, 1.0f - Coverage(d + 2.5f));
            image.Blend(x, y, c, Coverage(d));
        }
    }
}

Image GaugeFrame(const GlyphRenderer& glyphs) {
    const int w = HudGenerator::kGaugeWidth, h = HudGenerator::kGaugeHeight;
    Image image(w, h);
    DrawPanel(image, 1, 6, w - 1, h - 2, 14, {0.16f, 0.2f, 0.36f, 0.92f}, {0.06f, 0.07f, 0.15f, 0.92f},
              {0.85f, 0.88f, 1.0f, 1});
    // Cut the slot out so the fill drawn underneath shows; keep a faint glass sheen over it.
    const float cx = (kSlotLeft + kSlotRight) / 2, cy = (kSlotTop + kSlotBottom) / 2;
    const float hw = (kSlotRight - kSlotLeft) / 2, hh = (kSlotBottom - kSlotTop) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d = RoundedBoxDistance(x + 0.5f, y + 0.5f, cx, cy, hw, hh, 6);
            // Inside the slot the pixel is mixed towards translucent white, alpha included, not
            // blended over it; that removes the panel's opacity so the fill drawn beneath shows
            // through. The sheen is 0.22 above the slot's centre line and 0.06 below it.
            Rgba& p = image.At(x, y);
            const float inside = Coverage(d);
            const float sheen = (y + 0.5f) < cy ? 0.22f : 0.06f;
            const Rgba glass = {1, 1, 1, sheen};
            p = Mix(p, glass, inside);
            // |d| - 1.2 draws a gold band about 1.2 px to each side of the slot's edge.
            const float border = Coverage(std::fabs(d) - 1.2f);
            image.Blend(x, y, {1.0f, 0.8f, 0.25f, 1}, border);
        }
    }
    // Quarter ticks above and below the slot.
    for (int i = 1; i < 4; ++i) {
        // i = 1..3 puts ticks at 25, 50 and 75 % of the slot's width, 5 px above and below it.
        const float tx = kSlotLeft + (kSlotRight - kSlotLeft) * i / 4.0f;
        image.FillShape(0, 0, w, h,
                        [&](float x, float y) {
                            return std::min(RoundedBoxDistance(x, y, tx, kSlotTop - 5, 1, 3, 1),
                                            RoundedBoxDistance(x, y, tx, kSlotBottom + 5, 1, 3, 1));
                        },
                        {1.0f, 0.85f, 0.4f, 1});
    }
    // The label is centred in the space right of the slot, its width capped at that space less 14
    // px.
    DrawLabel(image, glyphs, "POWER", 22, (kSlotRight + w) / 2.0f + 2, cy,
              static_cast<int>(w - kSlotRight - 14), {1.0f, 0.85f, 0.3f, 1}, {0.1f, 0.05f, 0.0f, 1});
    return image;
}

Image GaugeFill() {
    const int w = HudGenerator::kGaugeWidth, h = HudGenerator::kGaugeHeight;
    Image image(w, h);
    const std::array<Rgba, 3> stops = {
        {{0.2f, 0.85f, 0.3f, 1}, {1.0f, 0.85f, 0.15f, 1}, {0.95f, 0.2f, 0.12f, 1}}};
    image.Shade([&](float x, float y) {
        // Transparent to the left of the slot and outside its height plus 2 px of slack; past the
        // right edge t clamps to 1, so the red continues under the frame.
        if (x < kSlotLeft - 2 || y < kSlotTop - 2 || y > kSlotBottom + 2) {
            return Rgba{0, 0, 0, 0};
        }
        const float t = std::clamp((x - kSlotLeft) / (kSlotRight - kSlotLeft), 0.0f, 1.0f);
        // Three stops: green at t 0, yellow at 0.5, red at 1; at t 0.25 the colour is halfway
        // between green and yellow.
        Rgba c = t < 0.5f ? Mix(stops[0], stops[1], t * 2) : Mix(stops[1], stops[2], t * 2 - 1);
        const float v = (y - kSlotTop) / (kSlotBottom - kSlotTop);
        // Brightness runs from 1.15 at the slot's top to 0.7 at its bottom, capped at 1 per
        // channel.
        const float light = 1.15f - 0.45f * v;
        c = {std::min(1.0f, c.r * light), std::min(1.0f, c.g * light), std::min(1.0f, c.b * light), 1};
        // Diagonal stripes give the bar a sense of motion.
        const float stripe = std::fmod(x + y + 64.0f, 16.0f) < 8.0f ? 0.08f : 0.0f;
        return Mix(c, {1, 1, 1, 1}, stripe);
    });
    return image;
}

Image PressButton(const GlyphRenderer& glyphs) {
    Image image(256, 64);
    // The shadow is centred about 1.5 px right of and 4 px below the panel drawn next.
    image.FillShape(0, 0, 256, 64,
                    [](float x, float y) { return RoundedBoxDistance(x, y, 129, 35, 124, 26, 26); },
                    {0, 0, 0, 0.4f});
    DrawPanel(image, 3, 5, 252, 57, 26, {1.0f, 0.62f, 0.18f, 1}, {0.85f, 0.3f, 0.05f, 1},
              {1.0f, 0.95f, 0.8f, 1});
    DrawLabel(image, glyphs, "PRESS SPACE", 26, 128, 31, 220, {1, 1, 1, 1}, {0.45f, 0.15f, 0.0f, 1});
    return image;
}

/// One frame of a punching fist: 0 drawn back, 1 thrown with speed lines, 2 landing with a burst.
Image Fist(int frame) {
    const int size = 128;
    Image image(size, size);
    // Frames 0, 1 and 2 give scales 0.72, 0.86 and 1.0 and centres at y 70, 67 and 64, so the fist
    // grows and rises as it lands.
    const float scale = 0.72f + 0.14f * frame;
    const float cx = 64, cy = 64 + (2 - frame) * 3.0f;
    if (frame == 2) {
        image.FillShape(0, 0, size, size,
                        [](float x, float y) {
                            const float a = std::atan2(y - 64, x - 64);
                            const float r = std::hypot(x - 64, y - 64);
                            // Ten spikes with a radius swinging between 38 and 62; the inner burst
                            // below swings between 30 and 46.
                            const float spikes = 50 + 12 * std::cos(a * 10);
                            return r - spikes;
                        },
                        {1.0f, 0.85f, 0.2f, 1});
        image.FillShape(0, 0, size, size,
                        [](float x, float y) {
                            const float a = std::atan2(y - 64, x - 64);
                            return std::hypot(x - 64, y - 64) - (38 + 8 * std::cos(a * 10 + 0.3f));
                        },
                        {1.0f, 0.97f, 0.75f, 1});
    }
    if (frame == 1) {
        for (int i = 0; i < 5; ++i) {
            // Five speed lines at y 26, 45, 64, 83 and 102, alternating between x 14 and 20.
            const float y = 26 + i * 19.0f;
            image.FillShape(0, 0, size, size,
                            [&](float x, float py) {
                                return RoundedBoxDistance(x, py, 14 + (i % 2) * 6, y, 11, 1.6f, 1.6f);
                            },
                            {1, 1, 1, 0.8f});
        }
    }
    const Rgba skin = {1.0f, 0.8f, 0.62f, 1};
    const Rgba ink = {0.35f, 0.17f, 0.08f, 1};
    // Each part is drawn three times: an ink outline 2.5 px larger, the body colour, then a soft
    // highlight over its upper part. Parts drawn later cover earlier ones, so the thumb ends up on
    // top of the fingers.
    const auto part = [&](float px, float py, float hw, float hh, float r, const Rgba& color) {
        const float x0 = cx + px * scale, y0 = cy + py * scale;
        const float w = hw * scale, h = hh * scale, rr = r * scale;
        image.FillShape(
            0, 0, size, size,
            [&](float x, float y) { return RoundedBoxDistance(x, y, x0, y0, w, h, rr) - 2.5f; }, ink);
        image.FillShape(
            0, 0, size, size, [&](float x, float y) { return RoundedBoxDistance(x, y, x0, y0, w, h, rr); },
            color);
        // Light from above: a soft highlight along the top of every part.
        image.FillShape(0, 0, size, size,
                        [&](float x, float y) {
                            return RoundedBoxDistance(x, y, x0, y0 - h * 0.45f, w * 0.7f, h * 0.25f,
                                                      rr * 0.5f);
                        },
                        {1, 1, 1, 0.25f});
    };
    part(4, 44, 22, 16, 6, {0.85f, 0.15f, 0.15f, 1}); // sleeve cuff
    part(0, 8, 40, 34, 14, skin);                     // back of the hand
    for (int i = 0; i < 4; ++i) {
        // Fingers at x -30, -10, 10 and 30; the outer two sit 3 units lower.
        part(-30 + i * 20.0f, -16 + (i == 0 || i == 3 ? 3.0f : 0.0f), 10, 16, 9, skin); // fingers
    }
    part(-8, 14, 28, 10, 10, {0.98f, 0.74f, 0.56f, 1}); // thumb across the front
    return image;
}

Image Result(const GlyphRenderer& glyphs, const std::string& text, const Rgba& color) {
    Image image(256, 128);
    image.FillShape(0, 0, 256, 128,
                    [](float x, float y) { return RoundedBoxDistance(x, y, 131, 68, 122, 42, 20); },
                    {0, 0, 0, 0.4f});
    DrawPanel(image, 6, 24, 250, 106, 20, Mix(color, {1, 1, 1, 1}, 0.25f), Mix(color, {0, 0, 0, 1}, 0.35f),
              {1, 1, 0.9f, 1});
    // Two small stars on the ribbon's ends.
    for (float sx : {24.0f, 232.0f}) {
        image.FillShape(0, 0, 256, 128,
                        [&](float x, float y) {
                            const float a = std::atan2(y - 65, x - sx);
                            // A five-point star whose radius swings between 3.5 and 10.5 around
                            // each end of the ribbon.
                            return std::hypot(x - sx, y - 65) - (7 + 3.5f * std::cos(a * 5 - 1.5708f));
                        },
                        {1.0f, 0.92f, 0.4f, 1});
    }
    // The outline is the banner colour darkened by 60 %, and the text shrinks until it fits 180
    // px.
    DrawLabel(image, glyphs, text, 40, 128, 64, 180, {1, 1, 1, 1}, Mix(color, {0, 0, 0, 1}, 0.6f));
    return image;
}

} // namespace

void HudGenerator::Generate(const GlyphRenderer& glyphs, std::vector<MediaFile>& out) {
    out.push_back({"int/powergage.tga", GaugeFrame(glyphs).EncodeTga()});
    out.push_back({"int/powergagebar.tga", GaugeFill().EncodeTga()});
    out.push_back({"int/pressbutton.tga", PressButton(glyphs).EncodeTga()});
    for (int i = 0; i < 3; ++i) {
        // Files are numbered 1 to 3 for frames 0 to 2.
        out.push_back({"int/주먹" + std::to_string(i + 1) + ".tga", Fist(i).EncodeTga()});
    }
    const std::array<std::pair<const char*, Rgba>, 9> results = {{
        {"RED WIN!", {0.9f, 0.15f, 0.12f, 1}},
        {"BLUE WIN!", {0.12f, 0.35f, 0.95f, 1}},
        {"DRAW", {0.5f, 0.5f, 0.55f, 1}},
        {"NICE SHOT!", {0.15f, 0.7f, 0.3f, 1}},
        {"GREAT!", {1.0f, 0.55f, 0.1f, 1}},
        {"PERFECT!", {0.95f, 0.75f, 0.1f, 1}},
        {"MISS", {0.35f, 0.45f, 0.6f, 1}},
        {"OUT!", {0.55f, 0.2f, 0.7f, 1}},
        {"GAME OVER", {0.25f, 0.22f, 0.3f, 1}},
    }};
    // Files are numbered result1 to result9 in array order, so reordering the entries renames the
    // files.
    for (size_t i = 0; i < results.size(); ++i) {
        out.push_back({"int/result" + std::to_string(i + 1) + ".tga",
                       Result(glyphs, results[i].first, results[i].second).EncodeTga()});
    }
}
