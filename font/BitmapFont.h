#pragma once
// Text drawn through the graphics device from a glyph atlas: every printable ASCII character of
// one typeface is painted once into an alpha texture, and each string becomes a run of textured
// quads, batched in one dynamic vertex buffer. The caller's device states are captured before and
// given back after every draw.
#include "platform/gfx/Direct3DDevice.h"
#include "platform/window/WinTypes.h"

/// Construction flags.
constexpr DWORD FontBold = 1;      ///< weight 700 instead of 400
constexpr DWORD FontItalic = 2;    ///< italic face
constexpr DWORD FontDepthTest = 4; ///< depth test on while drawing (off otherwise)

/// Draw flags.
constexpr DWORD TextCenterX = 1;      ///< centre the first line horizontally
constexpr DWORD TextCenterY = 2;      ///< centre one line's height vertically
constexpr DWORD TextTwoSided = 4;     ///< world-space text only: no back-face culling
constexpr DWORD TextLinearFilter = 8; ///< linear instead of point sampling

/// Pre-transformed text vertex (FVF 0x144, 28 bytes).
struct GlyphVertex2D {
    float x, y, z, rhw; ///< pixels, depth 0..1, 1
    D3DCOLOR colour;
    float u, v;
};

/// Model-space text vertex (FVF 0x112, 32 bytes).
struct GlyphVertex3D {
    float x, y, z;    ///< model units
    float nx, ny, nz; ///< normal, (0, 0, -1)
    float u, v;
};

/// Character codes 32 to 126 have glyphs. Character 127 (DEL) has none and, like control
/// characters and bytes 128 to 255, is drawn and measured as nothing, without advancing.
class BitmapFont {
public:
    static constexpr DWORD GlyphVertex2DFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    static constexpr DWORD GlyphVertex3DFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    /// Vertices the draw buffer holds; a batch is drawn once 50 glyphs (300 vertices) are in it.
    static constexpr UINT MaxVertices = 300;

    /// Keeps the typeface name (at most 79 characters, null as empty), the height in points and
    /// the construction flags (Font*). No device is bound.
    BitmapFont(const char* faceName, DWORD pointSize, DWORD styleFlags);
    /// ReleaseDrawBuffers, then ReleaseGlyphTexture.
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    /// Binds the device (without taking a reference: it must outlive the binding) and builds the
    /// atlas texture (A4R4G4B4, managed pool, survives resets). The texture's creation code on
    /// failure; E_FAIL when no typeface can be opened, with the reason on standard error.
    HRESULT InitDeviceObjects(Direct3DDevice* device);
    /// Creates the dynamic vertex buffer (default pool) and records the two state blocks; call
    /// after InitDeviceObjects and after every reset. The buffer's creation code on failure.
    HRESULT CreateDrawBuffers();
    /// Releases the vertex buffer and the state blocks (before a reset). Always S_OK.
    HRESULT ReleaseDrawBuffers();
    /// Releases the atlas and unbinds the device. Always S_OK.
    HRESULT ReleaseGlyphTexture();

    /// Draws text with its first cell's top left at (x, y) in back-buffer pixels, in colour
    /// (0xAARRGGBB); '\n' starts a new line. Flags: TextCenterX, TextCenterY, TextLinearFilter.
    /// Between BeginScene and EndScene. E_FAIL when no device is bound, the draw buffers are
    /// missing or text is null; the vertex buffer's lock code when it cannot be filled.
    HRESULT DrawTextAt(float x, float y, D3DCOLOR colour, const char* text, DWORD flags = 0);
    /// Size in pixels that DrawTextAt gives the text: the widest line and the line height times
    /// the number of lines, truncated. E_FAIL when a pointer is null.
    HRESULT MeasureText(const char* text, SIZE* size) const;
    /// Draws text placed in viewport terms: (x, y) from -1 to 1 across the viewport, glyph
    /// width and height (xScale, yScale) as fractions of the viewport height, depth z. Results
    /// as DrawTextAt.
    HRESULT DrawTextStretched(float x, float y, float z, float xScale, float yScale, D3DCOLOR colour,
                              const char* text, DWORD flags = 0);
    /// Draws text in the z = 0 plane of model space, facing -z, ten pixels of DrawTextAt per
    /// unit, with the current world, view and projection. Flags: TextCenterX, TextCenterY,
    /// TextTwoSided, TextLinearFilter. Results as DrawTextAt.
    HRESULT DrawTextInWorld(const char* text, DWORD flags = 0);

    /// Atlas width in texels (equal to its height); 0 before InitDeviceObjects.
    DWORD AtlasWidth() const { return atlasWidth; }
    /// Atlas height in texels.
    DWORD AtlasHeight() const { return atlasHeight; }
    /// 1, or the fraction the atlas was shrunk by to fit the device's largest texture.
    float AtlasScale() const { return atlasScale; }
    /// Pixels of padding left and right of every glyph cell in the atlas; 0 before the atlas.
    DWORD GlyphPadding() const { return glyphPadding; }
    /// Rectangle of a character's cell in texture coordinates: left, top, right, bottom.
    const float* GlyphRect(unsigned char character) const;
    /// The atlas texture, or null.
    Direct3DTexture* GlyphTexture() const { return glyphTexture; }

private:
    /// Which layout a glyph run is emitted in.
    enum class Space { Screen, Stretched, World };
    /// Pen position, sizes and spacing of one glyph run, all in the run's own units.
    struct Layout;

    /// Paints the characters into a coverage image and fills glyphRects; false when no face opens.
    bool PaintAtlas();
    /// Records one state block with the text-drawing states.
    Direct3DStateBlock* RecordStates();
    /// Runs the glyph loop for a string between the common preamble and epilogue.
    HRESULT DrawRun(Space space, const Layout& layout, const char* text, DWORD flags);
    /// Height of a line in atlas texels.
    float LineHeight() const;
    /// Width of the first line in atlas texels, without the outer padding of each glyph.
    float FirstLineWidth(const char* text) const;

    char faceName[80];
    DWORD pointSize;
    DWORD styleFlags;
    Direct3DDevice* boundDevice = nullptr;
    Direct3DTexture* glyphTexture = nullptr;
    Direct3DVertexBuffer* quadBuffer = nullptr;
    DWORD atlasWidth = 0;
    DWORD atlasHeight = 0;
    float atlasScale = 1.0f;
    float glyphRects[96][4] = {};
    DWORD glyphPadding = 0;
    Direct3DStateBlock* savedStates = nullptr;
    Direct3DStateBlock* drawStates = nullptr;
};
