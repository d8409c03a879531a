#pragma once
// One typeface at one pixel size, measured and painted with FreeType: the stand-in of a GDI font
// selected into a memory device context (text colour white, background black, opaque, aligned
// left/top).
#include "font/CoverageImage.h"
#include "platform/Result.h"
#include "platform/window/WinTypes.h"

#include <cstddef>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class FontFace {
public:
    FontFace() = default;
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    /// Opens `family` (chosen as LocateFont says) with an em height of emPixels pixels (at least
    /// 1), bold (weight 700) or regular, italic or upright. E_FAIL when no face can be opened,
    /// with *message saying why; a face opened before is closed in any case.
    HRESULT Open(const char* family, int emPixels, bool bold, bool italic, std::string* message = nullptr);
    /// Whether a face is open.
    bool IsOpen() const { return face != nullptr; }
    /// Family name of the open face ("Liberation Sans").
    const std::string& FamilyName() const { return family; }
    /// Pixels from the top of a text cell to the baseline.
    int Ascent() const { return ascent; }
    /// Height of a text cell in pixels: ascent plus descent.
    int Height() const { return ascent + descent; }

    /// Extent of `length` characters: cx the sum of their advances in whole pixels (no kerning),
    /// cy the cell height. Bytes are code points 0..255; a character the face lacks measures as
    /// its missing-glyph box. (0, 0) when no face is open.
    SIZE TextExtent(const char* text, std::size_t length);
    /// Paints `length` characters with the top left of the first cell at (x, y): the cells' box is
    /// cleared to 0, then each glyph's anti-aliased coverage is drawn (overlapping ink keeps the
    /// larger value). Everything outside the image is clipped.
    void PaintText(CoverageImage* image, int x, int y, const char* text, std::size_t length);

private:
    /// Loads the glyph of a byte into the face's slot, hinted and with the synthetic bold of the
    /// chosen file applied; false when FreeType fails.
    bool LoadGlyph(unsigned char character);
    /// Advance of a byte in whole pixels, cached.
    int Advance(unsigned char character);
    void Close();

    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
    std::string family;
    bool embolden = false;
    int ascent = 0;
    int descent = 0;
    int advances[256] = {}; ///< per byte; -1 until measured
};
