/*
 * Renders the log list in software: each change redraws every visible row into an ARGB canvas and
 * blits that canvas to the SDL window's surface. Glyphs come from FreeType through the font file
 * that fontconfig matches, and each glyph pixel is blended by its coverage. Without a font, rows
 * still get their selection band but no text. SetCurSel keeps the selected row visible by moving
 * m_top.
 */
#include "log/LogWindow.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

constexpr unsigned White = 0xFFFFFFFFu;
constexpr unsigned Black = 0xFF000000u;
constexpr unsigned Highlight = 0xFF0078D7u; ///< background of the selected row
constexpr int TextPixels = 12;
constexpr int TextLeft = 2;

/// Path of the font file fontconfig picks for a sans-serif list text; empty when none.
std::string MatchFontFile() {
    std::string path;
    if (FcInit() == FcFalse) {
        return path;
    }
    // Substitution and defaults complete the pattern, so FcFontMatch can pick the closest
    // installed face.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

// Mixes each of the three colour channels linearly by coverage out of 255 and forces full alpha.
// Coverage 255 gives the colour and 0 gives the background; 128 between a channel of 0 and one of
// 255 gives 128.
unsigned Blend(unsigned background, unsigned colour, unsigned coverage) {
    unsigned out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int b = static_cast<int>((background >> shift) & 0xFF);
        const int c = static_cast<int>((colour >> shift) & 0xFF);
        out |= static_cast<unsigned>(b + (c - b) * static_cast<int>(coverage) / 255) << shift;
    }
    return out;
}

} // namespace

std::unique_ptr<LogWindow> LogWindow::Create() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    std::unique_ptr<LogWindow> window(new LogWindow());
    SDL_Rect screen{0, 0, Width, Height};
    // If the bounds cannot be read, screen keeps its own size at the origin, so the window lands
    // at x 0.
    SDL_GetDisplayBounds(0, &screen);
    window->m_window = SDL_CreateWindow("Kolvane Brask", screen.x + screen.w - Width, screen.y, Width, Height,
                                        SDL_WINDOW_SHOWN);
    window->m_canvas = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (window->m_window == nullptr || window->m_canvas == nullptr) {
        return nullptr;
    }
    const std::string fontFile = MatchFontFile();
    // A missing font file or a FreeType failure leaves m_face null, which DrawText treats as
    // drawing no text.
    if (!fontFile.empty() && FT_Init_FreeType(&window->m_library) == 0) {
        if (FT_New_Face(window->m_library, fontFile.c_str(), 0, &window->m_face) == 0) {
            FT_Set_Pixel_Sizes(window->m_face, 0, TextPixels);
        } else {
            window->m_face = nullptr;
        }
    }
    window->Draw();
    return window;
}

LogWindow::~LogWindow() {
    if (m_face != nullptr) {
        FT_Done_Face(m_face);
    }
    if (m_library != nullptr) {
        FT_Done_FreeType(m_library);
    }
    if (m_canvas != nullptr) {
        SDL_FreeSurface(m_canvas);
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void LogWindow::AddString(const char* text) {
    m_rows.emplace_back(text != nullptr ? text : "");
    Draw();
}

void LogWindow::SetCurSel(int index) {
    // An out-of-range index clears the selection. Scrolling moves only as far as needed: with 37
    // visible rows (600 / 16), selecting row 50 from top 0 sets m_top to 14.
    m_selected = (index >= 0 && index < GetCount()) ? index : -1;
    constexpr int visibleRows = Height / RowHeight;
    if (m_selected >= 0) {
        if (m_selected < m_top) {
            m_top = m_selected;
        } else if (m_selected >= m_top + visibleRows) {
            m_top = m_selected - visibleRows + 1;
        }
    }
    Draw();
}

void LogWindow::Draw() {
    SDL_FillRect(m_canvas, nullptr, White);
    const int rows = std::min(GetCount() - m_top, Height / RowHeight);
    for (int row = 0; row < rows; ++row) {
        const int index = m_top + row;
        const int top = row * RowHeight;
        unsigned colour = Black;
        if (index == m_selected) {
            SDL_Rect band{0, top, Width, RowHeight};
            SDL_FillRect(m_canvas, &band, Highlight);
            colour = White;
        }
        // The baseline sits TextPixels below the row's top, so the 12-pixel text fits inside the
        // 16-pixel row.
        DrawText(TextLeft, top + TextPixels, m_rows[index], colour);
    }
    if (SDL_Surface* target = SDL_GetWindowSurface(m_window)) {
        SDL_BlitSurface(m_canvas, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(m_window);
    }
}

void LogWindow::DrawText(int x, int baseline, const std::string& text, unsigned colour) {
    if (m_face == nullptr) {
        return;
    }
    auto* pixels = static_cast<unsigned*>(m_canvas->pixels);
    const int stride = m_canvas->pitch / 4;
    int penX = x;
    for (unsigned char ch : text) {
        // Drawing stops once the pen passes the right edge; a character that FreeType cannot
        // render is skipped without moving the pen.
        if (penX >= Width) {
            break;
        }
        if (FT_Load_Char(m_face, ch, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot glyph = m_face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned gy = 0; gy < bitmap.rows; ++gy) {
            // bitmap_top is the glyph's height above the baseline, so rows are placed from there,
            // and rows off the canvas are clipped.
            const int py = baseline - glyph->bitmap_top + static_cast<int>(gy);
            if (py < 0 || py >= Height) {
                continue;
            }
            for (unsigned gx = 0; gx < bitmap.width; ++gx) {
                const int px = penX + glyph->bitmap_left + static_cast<int>(gx);
                const unsigned coverage =
                    bitmap.buffer[static_cast<int>(gy) * bitmap.pitch + static_cast<int>(gx)];
                if (px < 0 || px >= Width || coverage == 0) {
                    continue;
                }
                unsigned& pixel = pixels[py * stride + px];
                pixel = Blend(pixel, colour, coverage);
            }
        }
        // advance.x is in 26.6 fixed point, so shifting right by 6 gives whole pixels.
        penX += static_cast<int>(glyph->advance.x >> 6);
    }
}
