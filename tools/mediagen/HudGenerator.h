#pragma once
#include <vector>

#include "tools/mediagen/GlyphRenderer.h"
#include "tools/mediagen/MediaFile.h"

/// The HUD images under "int" (32-bit TGA with alpha, power-of-two sizes): the power gauge frame
/// "powergage.tga" and its fill "powergagebar.tga" (both 256 by 64, drawn at the same spot; the
/// fill is shown up to `gauge` of its width, at most 0.605, which is where the frame's slot
/// ends), "pressbutton.tga", the three fist frames "주먹1.tga" .. "주먹3.tga" and the nine result
/// banners "result1.tga" .. "result9.tga".
class HudGenerator {
public:
    static constexpr int kGaugeWidth = 256;
    static constexpr int kGaugeHeight = 64;
    static constexpr float kGaugeFull = 0.605f; ///< the largest gauge value the game reaches

    /// Appends the fifteen images to `out`.
    static void Generate(const GlyphRenderer& glyphs, std::vector<MediaFile>& out);
};
