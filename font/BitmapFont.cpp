/*
 * Renders ASCII text with Direct3D 9 from a glyph atlas texture painted once from a font face.
 * InitDeviceObjects creates the texture and paints characters 32 to 126 into it, painting smaller
 * by atlasScale when the device limits texture size or the rows overflow; glyphRects then holds
 * each character's texture rectangle. CreateDrawBuffers, which needs the device bound by
 * InitDeviceObjects, makes the dynamic vertex buffer and two state blocks. The three Draw methods
 * turn their coordinates into a Layout and share DrawRun, which saves the caller's states, batches
 * two triangles per glyph and restores those states afterwards. ReleaseDrawBuffers frees the
 * buffer and state blocks, and ReleaseGlyphTexture frees the texture and the device binding.
 */
#include "font/BitmapFont.h"

#include "font/CoverageImage.h"
#include "font/FontFace.h"
#include "platform/gfx/TextureStages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The 95 printable ASCII characters, space first, so glyphRects[0] is the space.
constexpr int FirstGlyph = 32;
constexpr int LastGlyph = 126;
constexpr int GlyphCount = LastGlyph - FirstGlyph + 1;
/// Logical pixels per inch of the painting surface.
constexpr int LogPixelsY = 96;
/// Vertices (triangles × 3) beyond which a batch is drawn: reached at 50 glyphs.
constexpr UINT MaxBatchIndex = 294;

bool IsGlyph(char character) {
    return character >= FirstGlyph && character <= LastGlyph;
}

/// Atlas side in texels for a height in points.
DWORD AtlasSide(DWORD points) {
    // Sides by point size: 12 points give 256, 20 give 512, 40 give 1024 and 72 give 2048.
    if (points > 60) {
        return 2048;
    }
    if (points > 30) {
        return 1024;
    }
    if (points > 15) {
        return 512;
    }
    return 256;
}

/// Where a character is painted in the atlas: the top left of its text cell (inside the padding)
/// and the cell's size.
struct GlyphCell {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

/// Lays the characters out in rows across an atlas of the given width, each cell with `padding`
/// pixels on both sides and rows one pixel apart; returns the bottom of the last row.
int ArrangeGlyphs(FontFace* face, int atlasWidth, int padding, std::array<GlyphCell, GlyphCount>* cells) {
    // Cells start one padding in from the left edge; x is where the text goes, not the cell's
    // padded edge.
    int x = padding;
    int y = 0;
    int bottom = 0;
    for (int code = FirstGlyph; code <= LastGlyph; ++code) {
        const char character = char(code);
        const SIZE extent = face->TextExtent(&character, 1);
        // A character that would overrun the width together with its right padding starts a new
        // row one pixel lower, stepped by this character's height.
        if (x + extent.cx + padding > atlasWidth) {
            x = padding;
            y += extent.cy + 1;
        }
        (*cells)[code - FirstGlyph] = {x, y, extent.cx, extent.cy};
        bottom = std::max(bottom, y + extent.cy);
        // Advancing by the width plus two paddings leaves this cell's right padding and the next
        // cell's left padding between neighbouring characters.
        x += extent.cx + 2 * padding;
    }
    return bottom;
}

template <class T>
void ReleaseAndClear(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

/// A glyph run: the pen's start, the size of one atlas texel in output units (sx across, sy
/// down), the line step (positive: lines go down the screen; negative: down in model space where
/// y points up), depth and colour.
struct BitmapFont::Layout {
    float x = 0;
    float y = 0;
    float sx = 1;
    float sy = 1;
    float lineStep = 0;
    float z = 0;
    D3DCOLOR colour = 0;
};

// The face name is copied and truncated to the fixed buffer; null gives an empty name.
BitmapFont::BitmapFont(const char* faceName_, DWORD pointSize_, DWORD styleFlags_)
    : pointSize(pointSize_), styleFlags(styleFlags_) {
    std::snprintf(faceName, sizeof faceName, "%s", faceName_ != nullptr ? faceName_ : "");
}

BitmapFont::~BitmapFont() {
    ReleaseDrawBuffers();
    ReleaseGlyphTexture();
}

const float* BitmapFont::GlyphRect(unsigned char character) const {
    // Null for codes below 32 or above 127.
    return character >= FirstGlyph && character <= 127 ? glyphRects[character - FirstGlyph] : nullptr;
}

HRESULT BitmapFont::InitDeviceObjects(Direct3DDevice* device) {
    if (device == nullptr) {
        return E_INVALIDARG;
    }
    // Releasing the old texture also clears boundDevice, which is why the device is bound again
    // after it.
    ReleaseGlyphTexture();
    boundDevice = device;
    atlasScale = 1.0f;
    atlasWidth = atlasHeight = AtlasSide(pointSize);
    D3DCAPS9 caps;
    // When the device cannot hold the chosen side, the atlas shrinks to the device limit and
    // atlasScale records the ratio: 2048 on a 1024 limit gives 0.5, and the draws divide by it to
    // restore the size.
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 &&
        atlasWidth > caps.MaxTextureWidth) {
        atlasScale = float(caps.MaxTextureWidth) / float(atlasWidth);
        atlasWidth = atlasHeight = caps.MaxTextureWidth;
    }
    // The managed pool keeps the texture across a device reset, and its 4-bit alpha carries the
    // coverage.
    const HRESULT hr = device->CreateTexture(atlasWidth, atlasHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                             &glyphTexture, nullptr);
    // On failure the font is left unbound, so draws and CreateDrawBuffers then fail.
    if (FAILED(hr)) {
        glyphTexture = nullptr;
        boundDevice = nullptr;
        return hr;
    }
    if (!PaintAtlas()) {
        ReleaseGlyphTexture();
        return E_FAIL;
    }
    return S_OK;
}

bool BitmapFont::PaintAtlas() {
    FontFace face;
    std::array<GlyphCell, GlyphCount> cells;
    for (;;) {
        // Em height as a font of -MulDiv(points, dpi × atlasScale, 72) pixels gets it.
        const auto dpi = std::int64_t(float(LogPixelsY) * atlasScale);
        // Adding 36 rounds to the nearest pixel: 10 points at scale 1 give (960 + 36) / 72 = 13.
        const std::int64_t emPixels = (std::int64_t(pointSize) * dpi + 36) / 72;
        // An em taller than the atlas is scaled down to fit and measured again.
        if (emPixels > std::int64_t(atlasHeight)) {
            atlasScale *= float(atlasHeight) / float(emPixels);
            continue;
        }
        std::string message;
        // The face is opened anew on each pass at the current size.
        if (FAILED(face.Open(faceName, int(emPixels), (styleFlags & FontBold) != 0,
                             (styleFlags & FontItalic) != 0, &message))) {
            std::fprintf(stderr, "cannot build the glyph atlas of \"%s\": %s\n", faceName, message.c_str());
            return false;
        }
        // The padding is 30% of the space's height, rounded up: a height of 19 gives 6 pixels.
        glyphPadding = DWORD(std::ceil(float(face.TextExtent(" ", 1).cy) * 0.3f));
        const int bottom = ArrangeGlyphs(&face, int(atlasWidth), int(glyphPadding), &cells);
        // Stops when the rows fit, or at one pixel, where shrinking further cannot help.
        if (bottom <= int(atlasHeight) || emPixels <= 1) {
            break;
        }
        // The rows run past the atlas (very large sizes): paint smaller, as for a device with a
        // small texture limit, and let the draws scale the glyphs back up.
        atlasScale *= std::clamp(std::sqrt(float(atlasHeight) / float(bottom)), 0.5f, 0.97f);
    }
    // The coverage image spans the whole atlas; texels outside the glyphs stay empty.
    CoverageImage image{int(atlasWidth), int(atlasHeight)};
    const int padding = int(glyphPadding);
    const auto width = float(atlasWidth);
    const auto height = float(atlasHeight);
    for (int code = FirstGlyph; code <= LastGlyph; ++code) {
        const char character = char(code);
        const GlyphCell& cell = cells[code - FirstGlyph];
        face.PaintText(&image, cell.x, cell.y, &character, 1);
        float* rect = glyphRects[code - FirstGlyph];
        // Texture rectangles, in 0 to 1 texture units, include the horizontal padding on both
        // sides but no vertical padding.
        rect[0] = float(cell.x - padding) / width;
        rect[1] = float(cell.y) / height;
        rect[2] = float(cell.x + cell.cx + padding) / width;
        rect[3] = float(cell.y + cell.cy) / height;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(glyphTexture->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) {
        return true;
    }
    for (int row = 0; row < image.height; ++row) {
        // Rows are addressed through Pitch, which can be larger than the width times 2 bytes.
        auto* texels = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                        std::ptrdiff_t(row) * locked.Pitch);
        for (int column = 0; column < image.width; ++column) {
            // The coverage shifted right by four becomes the alpha nibble, and the colour nibbles
            // are all set, so texels are white: 200 gives 0xCFFF. Zero coverage gives an all-zero
            // texel.
            const std::uint16_t alpha = image.At(column, row) >> 4;
            texels[column] = alpha > 0 ? std::uint16_t((alpha << 12) | 0x0FFF) : std::uint16_t(0);
        }
    }
    glyphTexture->UnlockRect(0);
    return true;
}

HRESULT BitmapFont::CreateDrawBuffers() {
    // Needs InitDeviceObjects first; releasing the texture also unbinds the device.
    if (boundDevice == nullptr) {
        return E_FAIL;
    }
    ReleaseDrawBuffers();
    // A dynamic default-pool buffer sized in bytes for MaxVertices 3D vertices; being in the
    // default pool, it must be released before a device reset.
    const HRESULT hr = boundDevice->CreateVertexBuffer(MaxVertices * sizeof(GlyphVertex3D),
                                                       D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                                       D3DPOOL_DEFAULT, &quadBuffer, nullptr);
    if (FAILED(hr)) {
        quadBuffer = nullptr;
        return hr;
    }
    // Both blocks record the same set of states: Capture on savedStates later copies the caller's
    // current values for just those states, and drawStates applies the font's own values.
    savedStates = RecordStates();
    drawStates = RecordStates();
    return S_OK;
}

Direct3DStateBlock* BitmapFont::RecordStates() {
    Direct3DDevice* device = boundDevice;
    // Calls between BeginStateBlock and EndStateBlock are recorded into the block instead of being
    // applied.
    device->BeginStateBlock();
    device->SetTexture(0, glyphTexture);
    // Depth testing is on only with FontDepthTest.
    device->SetRenderState(D3DRS_ZENABLE, (styleFlags & FontDepthTest) != 0 ? TRUE : FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // A texel whose 4-bit alpha is 1 or more reads as at least 17 of 255, so testing against 8
    // drops only empty texels.
    device->SetRenderState(D3DRS_ALPHAREF, 0x08);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_CLIPPING, TRUE);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                       D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
    SetSingleTextureStage(device);
    // Point sampling by default; DrawRun switches to linear filtering for TextLinearFilter.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    Direct3DStateBlock* block = nullptr;
    device->EndStateBlock(&block);
    return block;
}

HRESULT BitmapFont::ReleaseDrawBuffers() {
    // Drawing leaves the buffer bound to stream 0, and the binding holds a reference: unbind it so
    // that releasing really frees this default-pool buffer, as a reset requires.
    if (quadBuffer != nullptr && boundDevice != nullptr) {
        Direct3DVertexBuffer* bound = nullptr;
        UINT offset = 0;
        UINT stride = 0;
        if (SUCCEEDED(boundDevice->GetStreamSource(0, &bound, &offset, &stride)) && bound != nullptr) {
            if (bound == quadBuffer) {
                boundDevice->SetStreamSource(0, nullptr, 0, 0);
            }
            bound->Release();
        }
    }
    ReleaseAndClear(quadBuffer);
    ReleaseAndClear(savedStates);
    ReleaseAndClear(drawStates);
    return S_OK;
}

HRESULT BitmapFont::ReleaseGlyphTexture() {
    ReleaseAndClear(glyphTexture);
    // Clears the binding too, so every draw and CreateDrawBuffers fail until InitDeviceObjects
    // runs again.
    boundDevice = nullptr;
    return S_OK;
}

float BitmapFont::LineHeight() const {
    const float* space = glyphRects[0];
    // The space cell's height in atlas texels, at the atlas scale; callers divide by atlasScale
    // for nominal pixels.
    return (space[3] - space[1]) * float(atlasHeight);
}

float BitmapFont::FirstLineWidth(const char* text) const {
    float width = 0;
    for (const char* p = text; *p != '\0' && *p != '\n'; ++p) {
        if (IsGlyph(*p)) {
            const float* rect = glyphRects[*p - FirstGlyph];
            // A cell's width without its two paddings is the pen advance; characters outside 32 to
            // 126 add nothing, and the sum stops at the first newline.
            width += (rect[2] - rect[0]) * float(atlasWidth) - 2.0f * float(glyphPadding);
        }
    }
    return width;
}

HRESULT BitmapFont::MeasureText(const char* text, SIZE* size) const {
    if (text == nullptr || size == nullptr) {
        return E_FAIL;
    }
    const float lineHeight = LineHeight();
    float row = 0;
    float widest = 0;
    // The height starts at one line, so empty text measures 0 wide by one line tall.
    float height = lineHeight;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            row = 0;
            height += lineHeight;
        } else if (IsGlyph(*p)) {
            const float* rect = glyphRects[*p - FirstGlyph];
            row += (rect[2] - rect[0]) * float(atlasWidth) - 2.0f * float(glyphPadding);
            widest = std::max(widest, row);
        }
    }
    // Dividing by atlasScale gives the font's nominal size, truncated: 100 texels wide at scale
    // 0.5 measure 200.
    size->cx = LONG(widest / atlasScale);
    size->cy = LONG(height / atlasScale);
    return S_OK;
}

HRESULT BitmapFont::DrawTextAt(float x, float y, D3DCOLOR colour, const char* text, DWORD flags) {
    if (boundDevice == nullptr || quadBuffer == nullptr || text == nullptr) {
        return E_FAIL;
    }
    // Glyphs painted at atlasScale are drawn at 1 / atlasScale, so text on screen keeps its
    // nominal size.
    const float scale = 1.0f / atlasScale;
    D3DVIEWPORT9 viewport;
    if ((flags & TextCenterX) != 0) {
        boundDevice->GetViewport(&viewport);
        // Centres on the viewport using the width of the first line only.
        x = (float(viewport.Width) - FirstLineWidth(text) * scale) / 2.0f;
    }
    if ((flags & TextCenterY) != 0) {
        boundDevice->GetViewport(&viewport);
        // Vertical centring allows for one line, however many lines the text has.
        y = (float(viewport.Height) - LineHeight() * scale) / 2.0f;
    }
    Layout layout;
    layout.x = x;
    layout.y = y;
    layout.sx = layout.sy = scale;
    layout.lineStep = LineHeight() * scale;
    // Screen text is drawn at a fixed depth of 0.9.
    layout.z = 0.9f;
    layout.colour = colour;
    return DrawRun(Space::Screen, layout, text, flags);
}

HRESULT BitmapFont::DrawTextStretched(float x, float y, float z, float xScale, float yScale, D3DCOLOR colour,
                                      const char* text, DWORD flags) {
    if (boundDevice == nullptr || quadBuffer == nullptr || text == nullptr) {
        return E_FAIL;
    }
    D3DVIEWPORT9 viewport;
    boundDevice->GetViewport(&viewport);
    const auto viewportWidth = float(viewport.Width);
    const auto viewportHeight = float(viewport.Height);
    const float lineHeight = LineHeight();
    Layout layout;
    // One atlas line becomes yScale of the viewport height, and xScale is also taken against the
    // height, so equal scales keep the glyph proportions: with a 600-pixel viewport and yScale
    // 0.1, lines are 60 pixels tall.
    layout.sx = xScale * viewportHeight / lineHeight;
    layout.sy = yScale * viewportHeight / lineHeight;
    if ((flags & TextCenterX) != 0) {
        // Moves the start left by half the text's width in the -1 to 1 range: width times sx is in
        // pixels, one pixel spans 2 / viewportWidth, and half of that gives this.
        x = -FirstLineWidth(text) * layout.sx / viewportWidth;
    }
    if ((flags & TextCenterY) != 0) {
        // Likewise moves up by half a line's height, which works out to -yScale.
        y = -lineHeight * layout.sy / viewportHeight;
    }
    // Maps -1 to the viewport's left or top edge and +1 to its right or bottom edge.
    layout.x = (x + 1.0f) * viewportWidth / 2.0f;
    layout.y = (y + 1.0f) * viewportHeight / 2.0f;
    // The line step equals the drawn line height.
    layout.lineStep = yScale * viewportHeight;
    layout.z = z;
    layout.colour = colour;
    return DrawRun(Space::Stretched, layout, text, flags);
}

HRESULT BitmapFont::DrawTextInWorld(const char* text, DWORD flags) {
    if (boundDevice == nullptr || quadBuffer == nullptr || text == nullptr) {
        return E_FAIL;
    }
    Layout layout;
    // MeasureText's nominal pixels divided by 10 are world units, and centring takes half of them.
    SIZE measured;
    MeasureText(text, &measured);
    if ((flags & TextCenterX) != 0) {
        layout.x = -(float(measured.cx) / 10.0f) / 2.0f;
    }
    if ((flags & TextCenterY) != 0) {
        layout.y = -(float(measured.cy) / 10.0f) / 2.0f;
    }
    // Ten nominal pixels make one world unit.
    layout.sx = layout.sy = 1.0f / (10.0f * atlasScale);
    // The step is negative so that lines move down when y points up.
    layout.lineStep = -LineHeight() * layout.sy;
    return DrawRun(Space::World, layout, text, flags);
}

HRESULT BitmapFont::DrawRun(Space space, const Layout& layout, const char* text, DWORD flags) {
    const bool world = space == Space::World;
    const UINT stride = world ? sizeof(GlyphVertex3D) : sizeof(GlyphVertex2D);
    // Saves the caller's values of the font's states before applying the font's own;
    // savedStates->Apply at the end restores them, including the per-call filter and cull changes
    // below.
    savedStates->Capture();
    drawStates->Apply();
    boundDevice->SetFVF(world ? GlyphVertex3DFvf : GlyphVertex2DFvf);
    boundDevice->SetPixelShader(nullptr);
    boundDevice->SetStreamSource(0, quadBuffer, 0, stride);
    if ((flags & TextLinearFilter) != 0) {
        boundDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        boundDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    if (world && (flags & TextTwoSided) != 0) {
        boundDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    void* vertices = nullptr;
    // With D3DLOCK_DISCARD the lock returns fresh storage instead of waiting for earlier draws
    // from this buffer.
    HRESULT result = quadBuffer->Lock(0, 0, &vertices, D3DLOCK_DISCARD);
    // Quads include the padding texels, so the pen starts one padding to the left and each quad
    // overlaps its neighbours' paddings.
    const float padding = float(glyphPadding) * layout.sx;
    const float startX = layout.x - padding;
    float x = startX;
    float y = layout.y;
    UINT triangles = 0;
    for (const char* p = text; SUCCEEDED(result) && *p != '\0'; ++p) {
        // A newline resets the pen and then is skipped as a non-glyph.
        if (*p == '\n') {
            x = startX;
            y += layout.lineStep;
        }
        if (!IsGlyph(*p)) {
            continue;
        }
        const float* rect = glyphRects[*p - FirstGlyph];
        const float w = (rect[2] - rect[0]) * float(atlasWidth) * layout.sx;
        const float h = (rect[3] - rect[1]) * float(atlasHeight) * layout.sy;
        // A space only advances the pen.
        if (*p != ' ') {
            const float left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
            if (world) {
                auto* v = static_cast<GlyphVertex3D*>(vertices) + triangles * 3;
                // In world space y points up, so the quad's bottom edge at y takes the bottom of
                // the texture rectangle.
                v[0] = {x, y, 0, 0, 0, -1, left, bottom};
                v[1] = {x, y + h, 0, 0, 0, -1, left, top};
                v[2] = {x + w, y, 0, 0, 0, -1, right, bottom};
                v[3] = {x + w, y + h, 0, 0, 0, -1, right, top};
                v[4] = {x + w, y, 0, 0, 0, -1, right, bottom};
                v[5] = {x, y + h, 0, 0, 0, -1, left, top};
            } else {
                // Half-pixel shift: pixel centres lie at integer + 0.5 in pre-transformed space.
                const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + w - 0.5f, y1 = y + h - 0.5f;
                auto* v = static_cast<GlyphVertex2D*>(vertices) + triangles * 3;
                v[0] = {x0, y1, layout.z, 1.0f, layout.colour, left, bottom};
                v[1] = {x0, y0, layout.z, 1.0f, layout.colour, left, top};
                v[2] = {x1, y1, layout.z, 1.0f, layout.colour, right, bottom};
                v[3] = {x1, y0, layout.z, 1.0f, layout.colour, right, top};
                v[4] = {x1, y1, layout.z, 1.0f, layout.colour, right, bottom};
                v[5] = {x0, y0, layout.z, 1.0f, layout.colour, left, top};
            }
            triangles += 2;
            // Flushes once the batch passes 294 vertices, that is after the 50th glyph at 300
            // vertices, and carries on in discarded storage; a failed relock ends the loop.
            if (triangles * 3 > MaxBatchIndex) {
                quadBuffer->Unlock();
                boundDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
                result = quadBuffer->Lock(0, 0, &vertices, D3DLOCK_DISCARD);
                triangles = 0;
            }
        }
        // The pen advances by the cell width less both paddings.
        x += w - 2.0f * padding;
    }
    // Draws what is left of the last batch.
    if (SUCCEEDED(result)) {
        quadBuffer->Unlock();
        if (triangles > 0) {
            boundDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
        }
    }
    // The caller's states are restored even when a lock failed.
    savedStates->Apply();
    return FAILED(result) ? result : S_OK;
}
