/*
 * Opens one typeface through LocateFont and FreeType, then measures and paints single-byte text
 * into a CoverageImage. Open must succeed before TextExtent or PaintText do anything: it sets the
 * pixel size, applies any oblique transform the chosen file needs, and fixes the cell's ascent and
 * descent. Advances are cached per byte across calls, and PaintText relies on the same advances as
 * TextExtent so painted ink lines up with measured width. Close frees the face before the library
 * that owns it.
 */
#include "font/FontFace.h"

#include "font/FontLocator.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

void ClearBox(CoverageImage* image, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image->width);
    bottom = std::min(bottom, image->height);
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* row = image->pixels.data() + std::size_t(y) * std::size_t(image->width);
        // The upper bound uses max(left, right) so a box clipped to nothing, such as left 300
        // against an image 256 wide, fills an empty range.
        std::fill(row + left, row + std::max(left, right), std::uint8_t(0));
    }
}

/// Draws an 8-bit grey FreeType bitmap with its top left at (left, top), keeping the larger
/// coverage where ink overlaps.
void Blit(CoverageImage* image, const FT_Bitmap& bitmap, int left, int top) {
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) {
        return;
    }
    const int rows = int(bitmap.rows);
    const int columns = int(bitmap.width);
    // The row stride is the pitch's magnitude; only the row order depends on its sign.
    const int stride = std::abs(bitmap.pitch);
    for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        if (y < 0 || y >= image->height) {
            continue;
        }
        // A negative pitch stores the bottom row first.
        const unsigned char* source =
            bitmap.buffer + std::size_t(bitmap.pitch >= 0 ? r : rows - 1 - r) * stride;
        std::uint8_t* target = image->pixels.data() + std::size_t(y) * std::size_t(image->width);
        // Columns left of the image are skipped: with left = -2 copying starts at source column 2.
        for (int c = std::max(0, -left); c < columns && left + c < image->width; ++c) {
            target[left + c] = std::max(target[left + c], std::uint8_t(source[c]));
        }
    }
}

} // namespace

FontFace::~FontFace() {
    Close();
}

void FontFace::Close() {
    if (face != nullptr) {
        FT_Done_Face(face);
        face = nullptr;
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
    family.clear();
    embolden = false;
    ascent = 0;
    descent = 0;
}

HRESULT FontFace::Open(const char* familyName, int emPixels, bool bold, bool italic, std::string* message) {
    Close();
    // Close does not touch the cache, so every Open resets it to -1 and the new face's widths are
    // measured afresh.
    std::fill(std::begin(advances), std::end(advances), -1);
    FontFile file;
    std::string why;
    if (!LocateFont(familyName, bold, italic, &file, &why)) {
        if (message != nullptr) {
            *message = why;
        }
        return E_FAIL;
    }
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        if (message != nullptr) {
            *message = "cannot start FreeType: out of memory";
        }
        return E_FAIL;
    }
    // A zero or negative size is raised to 1 pixel, since FreeType needs a positive size.
    const int em = std::max(emPixels, 1);
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) != 0) {
        if (message != nullptr) {
            *message = "cannot open font file " + file.path + " at " + std::to_string(em) +
                       " pixels: FreeType cannot read it; reinstall its package";
        }
        Close();
        return E_FAIL;
    }
    if (file.oblique) {
        // The matrix is converted to FreeType's 16.16 fixed point, so 1.0 becomes 65536 and 0.2
        // becomes 13107.
        FT_Matrix slant{
            FT_Fixed(std::lround(file.matrix[0] * 65536.0)), FT_Fixed(std::lround(file.matrix[1] * 65536.0)),
            FT_Fixed(std::lround(file.matrix[2] * 65536.0)), FT_Fixed(std::lround(file.matrix[3] * 65536.0))};
        FT_Set_Transform(face, &slant, nullptr);
    }
    family = file.family;
    embolden = file.embolden;
    // The cell spans the face's Windows ascent and descent (what GDI measures a cell with), rounded
    // outwards so that every glyph's ink fits; faces without them use their own line metrics.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // A version of 0xFFFF is FreeType's mark for a face without a real OS/2 table. For example,
    // 2048 units per em at 16 pixels turns a WinAscent of 1854 into round(14.48) = 14.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0 &&
        face->units_per_EM > 0) {
        const double scale = double(em) / double(face->units_per_EM);
        ascent = int(std::lround(os2->usWinAscent * scale));
        descent = int(std::lround(os2->usWinDescent * scale));
    } else {
        // Size metrics are 26.6 fixed point; adding 63 before the shift rounds up, so 900 becomes
        // 15 pixels.
        ascent = int((face->size->metrics.ascender + 63) >> 6);
        descent = int((-face->size->metrics.descender + 63) >> 6);
    }
    return S_OK;
}

bool FontFace::LoadGlyph(unsigned char character) {
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    if (embolden) {
        FT_GlyphSlot_Embolden(face->glyph);
    }
    return true;
}

int FontFace::Advance(unsigned char character) {
    if (advances[character] < 0) {
        // The advance is 26.6 fixed point rounded to nearest, so 600 gives (600 + 32) >> 6 = 10. A
        // glyph that fails to load is cached as 0.
        advances[character] = LoadGlyph(character) ? int((face->glyph->advance.x + 32) >> 6) : 0;
    }
    return advances[character];
}

SIZE FontFace::TextExtent(const char* text, std::size_t length) {
    SIZE extent;
    if (face == nullptr || text == nullptr) {
        return extent;
    }
    for (std::size_t i = 0; i < length; ++i) {
        extent.cx += Advance(static_cast<unsigned char>(text[i]));
    }
    extent.cy = Height();
    return extent;
}

void FontFace::PaintText(CoverageImage* image, int x, int y, const char* text, std::size_t length) {
    if (face == nullptr || image == nullptr || text == nullptr) {
        return;
    }
    // The whole run's box is cleared first, so ink left by earlier text there is removed even
    // under glyphs that fail to render.
    ClearBox(image, x, y, x + TextExtent(text, length).cx, y + Height());
    int pen = x;
    for (std::size_t i = 0; i < length; ++i) {
        const auto character = static_cast<unsigned char>(text[i]);
        // Advance may load a glyph on a cache miss, so LoadGlyph runs after it to put this
        // character back in the slot. The pen moves on even when rendering fails.
        const int advance = Advance(character);
        if (LoadGlyph(character) && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            // bitmap_top counts rows up from the baseline, so the bitmap's top row lies at y +
            // ascent - bitmap_top.
            Blit(image, face->glyph->bitmap, pen + face->glyph->bitmap_left,
                 y + ascent - face->glyph->bitmap_top);
        }
        pen += advance;
    }
}
