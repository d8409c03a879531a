/*
 * Finds a bold sans-serif font file through fontconfig, opens it with FreeType and rasterises
 * ASCII strings into coverage masks cropped to their ink. The FreeType handles live in a heap
 * FontState that the renderer owns and releases in its destructor, so the header needs no FreeType
 * types. Open must succeed before Render yields anything; until then Render returns an empty mask.
 * Render lays the glyphs out twice with the same pen and kerning steps, first to measure the ink
 * box and then to draw into a mask of exactly that size.
 */
#include "tools/mediagen/GlyphRenderer.h"

#include <algorithm>
#include <climits>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

// Both handles start null, so the destructor releases only those that Open got as far as creating.
struct GlyphRenderer::FontState {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

/// The file of the best match for "Liberation Sans:bold"; empty when fontconfig finds none.
std::string FindFontFile() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return {};
    }
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans:bold"));
    // Config and default substitution must come before FcFontMatch; the match is the closest
    // installed face, which need not be the named family itself.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            // The path points into match's storage, so it is copied into the string before
            // FcPatternDestroy(match) frees it.
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

} // namespace

GlyphRenderer::GlyphRenderer() : state(new FontState) {}

// The face is released before the library that created it.
GlyphRenderer::~GlyphRenderer() {
    if (state->face != nullptr) {
        FT_Done_Face(state->face);
    }
    if (state->library != nullptr) {
        FT_Done_FreeType(state->library);
    }
    delete state;
}

bool GlyphRenderer::Open(std::string& error) {
    const std::string file = FindFontFile();
    if (file.empty()) {
        error = "cannot find the font \"Liberation Sans:bold\": install fonts-liberation2";
        return false;
    }
    if (FT_Init_FreeType(&state->library) != 0) {
        error = "cannot initialise FreeType";
        return false;
    }
    if (FT_New_Face(state->library, file.c_str(), 0, &state->face) != 0) {
        error = "cannot open the font " + file + ": reinstall fonts-liberation2";
        return false;
    }
    return true;
}

Mask GlyphRenderer::Render(const std::string& text, int pixelSize) const {
    Mask out;
    FT_Face face = state->face;
    // A width of 0 tells FreeType to take the width from the height, so pixelSize sets the em
    // size.
    if (face == nullptr || FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0) {
        return out;
    }
    // First pass measures the ink box on a pen line at y = 0; the second draws into it.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (int pass = 0; pass < 2; ++pass) {
        long pen = 0;
        FT_UInt previous = 0;
        for (unsigned char c : text) {
            // Taking the bytes as unsigned keeps codes above 127 from turning negative; a
            // character the face lacks gives glyph index 0.
            const FT_UInt index = FT_Get_Char_Index(face, c);
            if (previous != 0 && FT_HAS_KERNING(face)) {
                FT_Vector kern;
                FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
                // Kerning and advances are in 26.6 fixed point; pen >> 6 below turns the pen into
                // whole pixels, so an advance of 640 moves it 10 pixels.
                pen += kern.x;
            }
            previous = index;
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
                // A glyph that fails to load adds neither ink nor advance, the same in both
                // passes, so the two passes stay in step.
                continue;
            }
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            const int left = static_cast<int>(pen >> 6) + slot->bitmap_left;
            // bitmap_top is measured upward from the baseline, so negating it puts rows above the
            // pen line at negative y.
            const int top = -slot->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const uint8_t value = bitmap.buffer[row * bitmap.pitch + col];
                    if (value == 0) {
                        continue;
                    }
                    const int x = left + static_cast<int>(col);
                    const int y = top + static_cast<int>(row);
                    if (pass == 0) {
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        minY = std::min(minY, y);
                        maxY = std::max(maxY, y);
                    } else {
                        // Pass 1 visits exactly the pixels pass 0 measured, so both offsets fall
                        // inside the mask; with minX = -1, a pixel at x = 3 lands in column 4. Max
                        // keeps the stronger coverage where kerned glyphs share a pixel.
                        float& cell = out.values[static_cast<size_t>(y - minY) * out.width + (x - minX)];
                        cell = std::max(cell, value / 255.0f);
                    }
                }
            }
            pen += slot->advance.x;
        }
        if (pass == 0) {
            // With no nonzero pixel (empty text or only spaces) the bounds stay at their
            // INT_MAX/INT_MIN starting values, and the empty mask is returned.
            if (minX > maxX) {
                return out;
            }
            out.width = maxX - minX + 1;
            out.height = maxY - minY + 1;
            out.values.assign(static_cast<size_t>(out.width) * out.height, 0.0f);
        }
    }
    return out;
}
