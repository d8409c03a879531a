/*
 * Tests BitmapFont, which paints printable ASCII glyphs into a 4-bit-alpha atlas texture and draws
 * text as textured quads in screen, world or viewport-scaled space. BitmapFontTest runs it on a
 * RecordingDevice, so the exact device calls, vertex contents and live resource counts can be
 * checked; TearDown fails any test that leaves device objects behind. The calls must come in
 * order: InitDeviceObjects builds the atlas, CreateDrawBuffers adds a vertex buffer and two state
 * blocks, and drawing needs both. ReleaseDrawBuffers and ReleaseGlyphTexture undo those two steps
 * in reverse. BitmapFontRenderTest draws on the headless OpenGL device and compares real pixels
 * with atlas texels.
 */
#include "font/BitmapFont.h"

#include "platform/gfx/HeadlessGlDevice.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/font/NoFonts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

/// A font on a recording device (640 by 480), atlas and draw buffers built.
class BitmapFontTest : public ::testing::Test {
protected:
    // Each test gets a fresh recording device, and the font made in each test binds to it.
    void SetUp() override { device = new RecordingDevice(); }
    void TearDown() override {
        // The font is destroyed first so that its device objects are released before the leak
        // count is read.
        font.reset();
        EXPECT_EQ(device->LiveResources(), 0) << "the font leaked device objects";
        device->Release();
    }

    /// Builds `font` with the given height and flags and readies it for drawing inside a scene.
    void Build(DWORD points = 20, DWORD flags = FontBold) {
        font = std::make_unique<BitmapFont>("Arial", points, flags);
        ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
        ASSERT_EQ(font->CreateDrawBuffers(), S_OK);
        // Drawing must happen inside a scene, and ClearCalls drops the setup calls so each test
        // sees only its own.
        device->BeginScene();
        device->ClearCalls();
    }

    /// The calls whose names start with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : device->Calls()) {
            // rfind(prefix, 0) can only match at position 0, so this is a starts-with test.
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    /// The vertices of the last batch drawn (the buffer bound to stream 0).
    template <class Vertex>
    std::vector<Vertex> LastBatch() {
        Direct3DVertexBuffer* buffer = nullptr;
        UINT offset = 0, stride = 0;
        // The returned buffer is released on every path below, because Direct3D's Get calls add a
        // reference.
        device->GetStreamSource(0, &buffer, &offset, &stride);
        EXPECT_EQ(stride, sizeof(Vertex));
        std::vector<Vertex> vertices;
        const std::vector<std::string> draws = CallsStartingWith("DrawPrimitive(");
        if (buffer == nullptr || draws.empty()) {
            if (buffer != nullptr) {
                buffer->Release();
            }
            return vertices;
        }
        // The triangle count is the last argument of the last DrawPrimitive. For example,
        // "DrawPrimitive(D3DPT_TRIANGLELIST, 0, 18)" gives 18 triangles, so 54 vertices are read.
        const int triangles = std::stoi(draws.back().substr(draws.back().rfind(',') + 1));
        void* data = nullptr;
        // The read starts at offset 0, so it returns whatever batch the buffer held last.
        buffer->Lock(0, 0, &data, D3DLOCK_READONLY);
        const auto* first = static_cast<const Vertex*>(data);
        vertices.assign(first, first + triangles * 3);
        buffer->Unlock();
        buffer->Release();
        return vertices;
    }

    /// Left edge (without the half-pixel shift) of each quad of the last batch.
    std::vector<float> QuadLefts() {
        std::vector<float> lefts;
        const auto vertices = LastBatch<GlyphVertex2D>();
        // Each quad has six vertices, and vertex 0 of each is on its left edge; adding 0.5 undoes
        // the half-pixel shift.
        for (std::size_t i = 0; i < vertices.size(); i += 6) {
            lefts.push_back(vertices[i].x + 0.5f);
        }
        return lefts;
    }

    /// Width in atlas texels of a character's cell, padding included.
    float CellWidth(char c) const {
        // GlyphRect returns normalised (left, top, right, bottom) texture coordinates, so
        // multiplying by the atlas width gives texels.
        const float* r = font->GlyphRect(static_cast<unsigned char>(c));
        return (r[2] - r[0]) * float(font->AtlasWidth());
    }
    float LineHeight() const {
        // Every cell has the same height, so the space's cell gives the line height.
        const float* r = font->GlyphRect(' ');
        return (r[3] - r[1]) * float(font->AtlasHeight());
    }

    RecordingDevice* device = nullptr;
    std::unique_ptr<BitmapFont> font;
};

TEST_F(BitmapFontTest, AtlasSizeFollowsPointSize) {
    const struct {
        DWORD points;
        DWORD side;
    } cases[] = {{1, 256}, {15, 256}, {16, 512}, {20, 512}, {30, 512}, {31, 1024}, {60, 1024}, {61, 2048}};
    for (const auto& c : cases) {
        BitmapFont sized("Arial", c.points, FontBold);
        device->ClearCalls();
        ASSERT_EQ(sized.InitDeviceObjects(device), S_OK) << c.points;
        EXPECT_EQ(sized.AtlasWidth(), c.side) << c.points << " points";
        EXPECT_EQ(sized.AtlasHeight(), c.side) << c.points << " points";
        EXPECT_EQ(sized.AtlasScale(), 1.0f) << c.points << " points";
        const std::string side = std::to_string(c.side);
        // Exactly one CreateTexture call is made per InitDeviceObjects: square, one level,
        // A4R4G4B4.
        EXPECT_THAT(CallsStartingWith("CreateTexture"),
                    ElementsAre("CreateTexture(" + side + ", " + side + ", 1, 0x0, D3DFMT_A4R4G4B4, 1)"));
    }
}

TEST_F(BitmapFontTest, GlyphCellsArePaddedRowsInsideTheAtlas) {
    Build();
    const DWORD padding = font->GlyphPadding();
    // The padding is 30% of the line height rounded up; a 33-pixel line, for example, would give
    // ceil(9.9) = 10.
    EXPECT_EQ(padding, DWORD(std::ceil(LineHeight() * 0.3f)));
    for (int c = 32; c <= 126; ++c) {
        const float* r = font->GlyphRect(static_cast<unsigned char>(c));
        EXPECT_GE(r[0], 0.0f) << char(c);
        EXPECT_LE(r[2], 1.0f) << char(c);
        EXPECT_LE(r[3], 1.0f) << char(c);
        // Every cell is wider than its padding on both sides, so each printable character has room
        // for ink.
        EXPECT_GT(CellWidth(char(c)), float(2 * padding)) << char(c);
        EXPECT_FLOAT_EQ((r[3] - r[1]) * float(font->AtlasHeight()), LineHeight()) << char(c);
    }
    // The first cell starts at the left edge; a row follows the previous one a pixel lower.
    EXPECT_EQ(font->GlyphRect(' ')[0], 0.0f);
    EXPECT_EQ(font->GlyphRect(' ')[1], 0.0f);
    // Character 127 is outside the painted range, and its rectangle has zero width at 0.
    const float* del = font->GlyphRect(127);
    EXPECT_EQ(del[0], 0.0f);
    EXPECT_EQ(del[2], 0.0f);
}

TEST_F(BitmapFontTest, AtlasTexelsAreWhiteWithFourBitCoverageAlpha) {
    Build();
    Direct3DTexture* texture = font->GlyphTexture();
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    const auto texel = [&](int x, int y) {
        return reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                      y * locked.Pitch)[x];
    };
    int inked = 0, solid = 0;
    for (int y = 0; y < int(font->AtlasHeight()); ++y) {
        for (int x = 0; x < int(font->AtlasWidth()); ++x) {
            const std::uint16_t t = texel(x, y);
            // Every texel is either 0 or white in its low 12 bits, with the coverage held in the
            // top 4 bits.
            ASSERT_TRUE(t == 0 || (t & 0x0FFF) == 0x0FFF) << x << "," << y << ": " << t;
            inked += t != 0;
            // A top nibble of 15 marks a fully covered texel.
            solid += (t >> 12) == 15;
        }
    }
    // The space cell is blank; the cell of 'I' holds a solid vertical bar.
    const float* space = font->GlyphRect(' ');
    // Multiplying by 512 relies on the 20-point atlas side from the size table.
    for (int y = int(space[1] * 512); y < int(space[3] * 512); ++y) {
        for (int x = int(space[0] * 512); x < int(space[2] * 512); ++x) {
            ASSERT_EQ(texel(x, y), 0) << x << "," << y;
        }
    }
    const float* bar = font->GlyphRect('I');
    const int middle = int((bar[1] + bar[3]) / 2 * 512);
    int barTexels = 0;
    for (int x = int(bar[0] * 512); x < int(bar[2] * 512); ++x) {
        // 0xFFFF is white at full alpha, which is a solid texel of the bar.
        barTexels += texel(x, middle) == 0xFFFF;
    }
    texture->UnlockRect(0);
    EXPECT_GE(barTexels, 2);
    EXPECT_GT(inked, 2000);
    EXPECT_GT(solid, 1000);
}

TEST_F(BitmapFontTest, SmallTextureLimitShrinksTheAtlasButNotTheText) {
    Build();
    const std::vector<float> fullLefts = [&] {
        font->DrawTextAt(10, 10, 0xFFFFFFFF, "WWW");
        return QuadLefts();
    }();
    const float fullWidth = CellWidth('W');
    const float fullLine = LineHeight();
    font.reset();

    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);
    // Only the width limit is lowered to 256, yet the atlas still comes out square at 256.
    caps.MaxTextureWidth = 256;
    device->SetCaps(caps);
    Build();
    EXPECT_EQ(font->AtlasWidth(), 256u);
    EXPECT_EQ(font->AtlasHeight(), 256u);
    EXPECT_EQ(font->AtlasScale(), 0.5f);
    // Painted at half size (a 13-pixel em instead of 27)...
    EXPECT_NEAR(CellWidth('W'), fullWidth / 2, 3.0f);
    EXPECT_NEAR(LineHeight(), fullLine / 2, 1.0f);
    // ...and drawn at full size, with the same spacing.
    font->DrawTextAt(10, 10, 0xFFFFFFFF, "WWW");
    const auto vertices = LastBatch<GlyphVertex2D>();
    ASSERT_EQ(vertices.size(), 18u);
    // vertices[2] is a right corner and vertices[0] a left one, so their difference is the drawn
    // cell width; the tolerance allows for the rounding of the half-size painting.
    EXPECT_NEAR(vertices[2].x - vertices[0].x, fullWidth, 6.0f);
    // Vertex 0 is at the bottom and vertex 1 at the top, so their difference is the drawn line
    // height.
    EXPECT_NEAR(vertices[0].y - vertices[1].y, fullLine, 2.0f);
    const std::vector<float> lefts = QuadLefts();
    EXPECT_NEAR(lefts[1] - lefts[0], fullLefts[1] - fullLefts[0], 3.0f);
    EXPECT_NEAR(lefts[2] - lefts[1], fullLefts[2] - fullLefts[1], 3.0f);
}

TEST_F(BitmapFontTest, VeryLargeFontsShrinkUntilTheGlyphsFit) {
    // At 200 points the table's 2048 side is not enough, so the scale drops below 1 until every
    // cell fits.
    Build(200);
    EXPECT_EQ(font->AtlasWidth(), 2048u);
    EXPECT_LT(font->AtlasScale(), 1.0f);
    for (int c = 32; c <= 126; ++c) {
        EXPECT_LE(font->GlyphRect(static_cast<unsigned char>(c))[3], 1.0f) << char(c);
    }
    // Drawn at about 200 points: 267 pixels of em, about 300 of line height.
    EXPECT_NEAR(LineHeight() / font->AtlasScale(), 300.0f, 15.0f);
}

TEST_F(BitmapFontTest, DrawBuffersRecordTheTextStatesTwice) {
    // Build is not used here: ClearCalls comes straight after InitDeviceObjects, so only the calls
    // of CreateDrawBuffers are recorded.
    font = std::make_unique<BitmapFont>("Arial", 20, FontBold);
    ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
    device->ClearCalls();
    ASSERT_EQ(font->CreateDrawBuffers(), S_OK);
    const std::vector<std::string> block = {
        "BeginStateBlock()",
        "SetTexture(0, texture#1)",
        "SetRenderState(D3DRS_ZENABLE, 0)",
        "SetRenderState(D3DRS_ALPHABLENDENABLE, 1)",
        "SetRenderState(D3DRS_SRCBLEND, 5)",
        "SetRenderState(D3DRS_DESTBLEND, 6)",
        "SetRenderState(D3DRS_ALPHATESTENABLE, 1)",
        "SetRenderState(D3DRS_ALPHAREF, 8)",
        "SetRenderState(D3DRS_ALPHAFUNC, 7)",
        "SetRenderState(D3DRS_FILLMODE, 3)",
        "SetRenderState(D3DRS_CULLMODE, 3)",
        "SetRenderState(D3DRS_STENCILENABLE, 0)",
        "SetRenderState(D3DRS_CLIPPING, 1)",
        "SetRenderState(D3DRS_CLIPPLANEENABLE, 0)",
        "SetRenderState(D3DRS_VERTEXBLEND, 0)",
        "SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0)",
        "SetRenderState(D3DRS_FOGENABLE, 0)",
        "SetRenderState(D3DRS_COLORWRITEENABLE, 15)",
        "SetTextureStageState(0, D3DTSS_COLOROP, 4)",
        "SetTextureStageState(0, D3DTSS_COLORARG1, 2)",
        "SetTextureStageState(0, D3DTSS_COLORARG2, 0)",
        "SetTextureStageState(0, D3DTSS_ALPHAOP, 4)",
        "SetTextureStageState(0, D3DTSS_ALPHAARG1, 2)",
        "SetTextureStageState(0, D3DTSS_ALPHAARG2, 0)",
        "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0)",
        "SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0)",
        "SetTextureStageState(1, D3DTSS_COLOROP, 1)",
        "SetTextureStageState(1, D3DTSS_ALPHAOP, 1)",
        "SetSamplerState(0, D3DSAMP_MINFILTER, 1)",
        "SetSamplerState(0, D3DSAMP_MAGFILTER, 1)",
        "SetSamplerState(0, D3DSAMP_MIPFILTER, 0)",
        "EndStateBlock()",
    };
    // 9600 bytes is 300 vertices, which is 50 glyphs of six, at the 32-byte size of the world
    // vertex; usage 0x208 is dynamic plus write-only. Both state blocks record the same states:
    // one is applied to draw, the other is captured over the caller's states.
    std::vector<std::string> expected = {"CreateVertexBuffer(9600, 0x208, 0x0, 0)"};
    expected.insert(expected.end(), block.begin(), block.end());
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(device->Calls(), expected);
}

TEST_F(BitmapFontTest, DepthTestFlagTurnsTheDepthTestOn) {
    // FontDepthTest is passed alone, without FontBold.
    font = std::make_unique<BitmapFont>("Arial", 20, FontDepthTest);
    ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
    device->ClearCalls();
    ASSERT_EQ(font->CreateDrawBuffers(), S_OK);
    // Both blocks now set ZENABLE to 1 instead of 0.
    EXPECT_THAT(CallsStartingWith("SetRenderState(D3DRS_ZENABLE"),
                ElementsAre("SetRenderState(D3DRS_ZENABLE, 1)", "SetRenderState(D3DRS_ZENABLE, 1)"));
}

TEST_F(BitmapFontTest, DrawTextAtBracketsTheDrawWithTheStateBlocks) {
    Build();
    ASSERT_EQ(font->DrawTextAt(4, 535, 0xFFFF0000, "TURN IS RED"), S_OK);
    // Capture saves the caller's states into block 3, Apply of block 4 sets the text states, and
    // the final Apply of block 3 restores the caller's states. Lock flag 8192 is D3DLOCK_DISCARD,
    // and 18 triangles are nine glyphs because the two spaces draw nothing.
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{
                                   "StateBlock::Capture(stateblock#3)",
                                   "StateBlock::Apply(stateblock#4)",
                                   "SetFVF(0x144)",
                                   "SetPixelShader(null)",
                                   "SetStreamSource(0, vertexbuffer#2, 0, 28)",
                                   "VertexBuffer::Lock(vertexbuffer#2, 0, 0, 8192)",
                                   "VertexBuffer::Unlock(vertexbuffer#2)",
                                   "DrawPrimitive(D3DPT_TRIANGLELIST, 0, 18)",
                                   "StateBlock::Apply(stateblock#3)",
                               }));
}

TEST_F(BitmapFontTest, LongTextDrawsInBatchesOfFiftyGlyphs) {
    Build();
    const struct {
        std::string text;
        std::vector<std::string> draws;
        std::size_t locks; ///< one at the start and one after each full batch
    } cases[] = {
        {std::string(120, 'x'),
         {"DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100)", "DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100)",
          "DrawPrimitive(D3DPT_TRIANGLELIST, 0, 40)"},
         3},
        {std::string(50, 'x'), {"DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100)"}, 2},
        {std::string(49, 'x'), {"DrawPrimitive(D3DPT_TRIANGLELIST, 0, 98)"}, 1},
        // Spaces and skipped characters do not fill the buffer.
        {std::string(60, ' ') + std::string(30, '\x01') + "ab",
         {"DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4)"},
         1},
        {"", {}, 1},
    };
    for (const auto& c : cases) {
        device->ClearCalls();
        EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, c.text.c_str()), S_OK);
        EXPECT_EQ(CallsStartingWith("DrawPrimitive"), c.draws) << c.text.size() << " characters";
        EXPECT_EQ(CallsStartingWith("VertexBuffer::Lock").size(), c.locks) << c.text.size() << " characters";
    }
}

TEST_F(BitmapFontTest, GlyphQuadsSitAtThePenWithTheirCellsTexture) {
    Build();
    ASSERT_EQ(font->DrawTextAt(100, 50, 0x80FF0000, "A"), S_OK);
    const auto v = LastBatch<GlyphVertex2D>();
    ASSERT_EQ(v.size(), 6u);
    const float* r = font->GlyphRect('A');
    // A quad starts padding pixels left of the pen so its ink sits at the pen, and every position
    // carries a -0.5 half-pixel shift.
    const float left = 100 - float(font->GlyphPadding()) - 0.5f;
    const float right = left + CellWidth('A');
    const float top = 50 - 0.5f;
    const float bottom = top + LineHeight();
    // The two triangles run bottom-left, top-left, bottom-right, then top-right, bottom-right,
    // top-left.
    const float expected[6][4] = {{left, bottom, r[0], r[3]},  {left, top, r[0], r[1]},
                                  {right, bottom, r[2], r[3]}, {right, top, r[2], r[1]},
                                  {right, bottom, r[2], r[3]}, {left, top, r[0], r[1]}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        // Screen text is drawn at depth 0.9 with rhw 1.
        EXPECT_FLOAT_EQ(v[i].z, 0.9f);
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].colour, 0x80FF0000u);
    }
}

TEST_F(BitmapFontTest, PenSkipsControlAndHighBytesAndStartsNewLines) {
    Build();
    const float padding = float(font->GlyphPadding());
    font->DrawTextAt(10, 20, 0xFFFFFFFF, "AB");
    const std::vector<float> plain = QuadLefts();
    // \x01, \x7f, \x80, \xff, tab and carriage return all leave the pen where it was, so the quads
    // match those of plain "AB".
    font->DrawTextAt(10, 20, 0xFFFFFFFF,
                     "\x01"
                     "A\x7f\x80\xff\tB\r");
    EXPECT_EQ(QuadLefts(), plain);

    font->DrawTextAt(10, 20, 0xFFFFFFFF, "A B");
    const std::vector<float> spaced = QuadLefts();
    ASSERT_EQ(spaced.size(), 2u);
    // A space moves the pen by its cell less both paddings but draws no quad.
    EXPECT_FLOAT_EQ(spaced[1] - plain[1], CellWidth(' ') - 2 * padding);

    font->DrawTextAt(10, 20, 0xFFFFFFFF, "AB\nB");
    const auto v = LastBatch<GlyphVertex2D>();
    ASSERT_EQ(v.size(), 18u);
    // v[12] starts the third quad, the B after the newline. It is back at x 10 less the padding,
    // and its top (v[13]) is one line height down.
    EXPECT_FLOAT_EQ(v[12].x + 0.5f, 10 - padding);
    EXPECT_FLOAT_EQ(v[13].y + 0.5f, 20 + LineHeight());
}

TEST_F(BitmapFontTest, CentringUsesTheViewportAndTheFirstLine) {
    Build();
    const float padding = float(font->GlyphPadding());
    // Only the first line, "Hi", sets the centring width, with each glyph advancing by its cell
    // less two paddings.
    const float width = CellWidth('H') + CellWidth('i') - 4 * padding;
    font->DrawTextAt(0, 0, 0xFFFFFFFF, "Hi\nWWWWWWWW", TextCenterX | TextCenterY);
    const std::vector<float> lefts = QuadLefts();
    ASSERT_EQ(lefts.size(), 10u);
    // The text is centred on the 640 by 480 viewport, and only one line height is used for the
    // vertical offset, not the height of both lines.
    EXPECT_FLOAT_EQ(lefts[0] + padding, (640 - width) / 2);
    EXPECT_FLOAT_EQ(LastBatch<GlyphVertex2D>()[1].y + 0.5f, (480 - LineHeight()) / 2);
}

TEST_F(BitmapFontTest, CallersStatesComeBackAfterDrawing) {
    Build();
    Direct3DTexture* own = nullptr;
    // The caller's own texture and states all differ from what the font sets, so the test can
    // check that each one is restored.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own, nullptr), S_OK);
    device->SetTexture(0, own);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_ALPHAREF, 0x40);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

    EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, "states", TextLinearFilter), S_OK);
    EXPECT_EQ(font->DrawTextInWorld("states", TextTwoSided), S_OK);
    EXPECT_EQ(font->DrawTextStretched(0, 0, 0.5f, 0.1f, 0.1f, 0xFFFFFFFF, "states"), S_OK);

    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CW));
    device->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 0x40u);
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG1));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_ANISOTROPIC));
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    Direct3DTexture* bound = nullptr;
    device->GetTexture(0, &bound);
    // GetTexture added a reference, which is released next.
    EXPECT_EQ(bound, own);
    bound->Release();
    device->SetTexture(0, nullptr);
    own->Release();
}

TEST_F(BitmapFontTest, FlagsSetFilteringAndCullingForOneDraw) {
    Build();
    font->DrawTextAt(0, 0, 0xFFFFFFFF, "a", TextLinearFilter);
    EXPECT_THAT(
        CallsStartingWith("SetSamplerState"),
        ElementsAre("SetSamplerState(0, D3DSAMP_MINFILTER, 2)", "SetSamplerState(0, D3DSAMP_MAGFILTER, 2)"));
    device->ClearCalls();
    font->DrawTextInWorld("a", TextTwoSided);
    // For world text, TextTwoSided sets cull mode 1 (none).
    EXPECT_THAT(CallsStartingWith("SetRenderState"), ElementsAre("SetRenderState(D3DRS_CULLMODE, 1)"));
    device->ClearCalls();
    font->DrawTextAt(0, 0, 0xFFFFFFFF, "a", TextTwoSided);
    // For screen text, the flag changes no render state.
    EXPECT_THAT(CallsStartingWith("SetRenderState"), ::testing::IsEmpty());
}

TEST_F(BitmapFontTest, MeasureTextGivesTheWidestLineAndAllLines) {
    Build();
    const float padding = float(font->GlyphPadding());
    SIZE size;
    // \x01 and \x80 add no width. The width is the widest line's advance truncated to LONG, and
    // the height is the line count times the line height.
    ASSERT_EQ(font->MeasureText("AB\n\x01Wide line\x80", &size), S_OK);
    float wide = 0;
    for (char c : std::string("Wide line")) {
        wide += CellWidth(c) - 2 * padding;
    }
    EXPECT_EQ(size.cx, LONG(wide));
    EXPECT_EQ(size.cy, LONG(2 * LineHeight()));
    // Empty text still counts as one line.
    ASSERT_EQ(font->MeasureText("", &size), S_OK);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, LONG(LineHeight()));
    EXPECT_EQ(font->MeasureText(nullptr, &size), E_FAIL);
    EXPECT_EQ(font->MeasureText("x", nullptr), E_FAIL);
}

TEST_F(BitmapFontTest, WorldTextLiesInTheXyPlaneAtTenPixelsPerUnit) {
    Build();
    // World text uses ten pixels per unit with y up, so the second line lies one line height
    // lower, at negative y.
    ASSERT_EQ(font->DrawTextInWorld("AB\nA", TextCenterX), S_OK);
    EXPECT_THAT(CallsStartingWith("SetFVF"), ElementsAre("SetFVF(0x112)"));
    const auto v = LastBatch<GlyphVertex3D>();
    ASSERT_EQ(v.size(), 18u);
    SIZE size;
    font->MeasureText("AB\nA", &size);
    const float padding = float(font->GlyphPadding()) / 10;
    // TextCenterX puts the middle of the widest line at x = 0, and half of size.cx in units is cx
    // / 20.
    const float left = -float(size.cx) / 20 - padding;
    EXPECT_FLOAT_EQ(v[0].x, left);
    EXPECT_FLOAT_EQ(v[0].y, 0);
    EXPECT_FLOAT_EQ(v[1].y, LineHeight() / 10);
    EXPECT_FLOAT_EQ(v[2].x, left + CellWidth('A') / 10);
    EXPECT_FLOAT_EQ(v[12].x, left);
    EXPECT_FLOAT_EQ(v[12].y, -LineHeight() / 10);
    for (const GlyphVertex3D& vertex : v) {
        EXPECT_EQ(vertex.z, 0);
        // The normal (0, 0, -1) makes the text face -z.
        EXPECT_EQ(vertex.nz, -1);
    }
}

TEST_F(BitmapFontTest, StretchedTextIsSizedByTheViewportHeight) {
    Build();
    // This draws at depth 0.25 with a line height of 0.1 of the 480-pixel viewport, which is 48
    // pixels; (-1, -1) lands at the viewport's top-left corner.
    ASSERT_EQ(font->DrawTextStretched(-1, -1, 0.25f, 0.1f, 0.1f, 0xFFFFFFFF, "AA\nA"), S_OK);
    const auto v = LastBatch<GlyphVertex2D>();
    ASSERT_EQ(v.size(), 18u);
    // k scales atlas texels to screen pixels; with a 32-texel line, for example, it would be 48 /
    // 32 = 1.5.
    const float k = 0.1f * 480 / LineHeight();
    const float padding = float(font->GlyphPadding()) * k;
    EXPECT_FLOAT_EQ(v[1].x + 0.5f, -padding);
    EXPECT_FLOAT_EQ(v[1].y + 0.5f, 0);
    EXPECT_FLOAT_EQ(v[0].y - v[1].y, 48);
    EXPECT_FLOAT_EQ(v[2].x - v[0].x, CellWidth('A') * k);
    EXPECT_FLOAT_EQ(v[6].x - v[0].x, (CellWidth('A') - 2 * float(font->GlyphPadding())) * k);
    EXPECT_FLOAT_EQ(v[13].y + 0.5f, 48);
    EXPECT_FLOAT_EQ(v[0].z, 0.25f);

    // Centred: the first line's middle at the viewport's middle, its glyphs' middle too.
    ASSERT_EQ(font->DrawTextStretched(0, 0, 0, 0.1f, 0.1f, 0xFFFFFFFF, "AA", TextCenterX | TextCenterY),
              S_OK);
    const auto c = LastBatch<GlyphVertex2D>();
    const float firstLine = 2 * (CellWidth('A') - 2 * float(font->GlyphPadding())) * k;
    EXPECT_NEAR(c[1].x + 0.5f + padding, 320 - firstLine / 2, 0.01f);
    // The text is centred vertically on half of a 48-pixel line, which gives 240 - 24.
    EXPECT_FLOAT_EQ(c[1].y + 0.5f, 240 - 24);
}

TEST_F(BitmapFontTest, DrawingNeedsABoundDeviceAndDrawBuffers) {
    font = std::make_unique<BitmapFont>("Arial", 20, FontBold);
    // Without InitDeviceObjects every draw fails, and CreateDrawBuffers fails too.
    EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    EXPECT_EQ(font->DrawTextInWorld("x"), E_FAIL);
    EXPECT_EQ(font->DrawTextStretched(0, 0, 0, 0.1f, 0.1f, 0xFFFFFFFF, "x"), E_FAIL);
    EXPECT_EQ(font->CreateDrawBuffers(), E_FAIL);
    ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
    device->ClearCalls();
    EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    ASSERT_EQ(font->CreateDrawBuffers(), S_OK);
    device->ClearCalls();
    // Null text fails before any device call is made.
    EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, nullptr), E_FAIL);
    EXPECT_TRUE(device->Calls().empty());
}

TEST_F(BitmapFontTest, ResetAndReleaseFollowTheDeviceLifecycle) {
    Build();
    EXPECT_EQ(device->LiveResources(), 4); // atlas, vertex buffer, two state blocks
    EXPECT_EQ(font->ReleaseDrawBuffers(), S_OK);
    // Only the atlas remains after ReleaseDrawBuffers.
    EXPECT_EQ(device->LiveResources(), 1);
    EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    EXPECT_EQ(font->CreateDrawBuffers(), S_OK);
    EXPECT_EQ(device->LiveResources(), 4);
    // Drawing leaves the buffer bound to stream 0; releasing still frees it.
    EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, "x"), S_OK);
    EXPECT_EQ(font->ReleaseDrawBuffers(), S_OK);
    EXPECT_EQ(device->LiveResources(), 1);
    EXPECT_EQ(font->ReleaseGlyphTexture(), S_OK);
    EXPECT_EQ(device->LiveResources(), 0);
    EXPECT_EQ(font->GlyphTexture(), nullptr);
    // CreateDrawBuffers needs the atlas, so it fails once the atlas is released.
    EXPECT_EQ(font->CreateDrawBuffers(), E_FAIL);
    // A second InitDeviceObjects replaces the atlas instead of leaking it.
    ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
    ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
    EXPECT_EQ(device->LiveResources(), 1);
}

TEST_F(BitmapFontTest, DeviceFailuresComeBackAsTheirCodes) {
    font = std::make_unique<BitmapFont>("Arial", 20, FontBold);
    // A null device is an argument error, not E_FAIL.
    EXPECT_EQ(font->InitDeviceObjects(nullptr), E_INVALIDARG);
    device->FailCall("CreateTexture", E_OUTOFMEMORY);
    EXPECT_EQ(font->InitDeviceObjects(device), E_OUTOFMEMORY);
    EXPECT_EQ(font->GlyphTexture(), nullptr);
    EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    device->FailCall("CreateTexture", S_OK);
    ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
    device->FailCall("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(font->CreateDrawBuffers(), D3DERR_OUTOFVIDEOMEMORY);
    // A failed vertex buffer leaves only the atlas, with nothing half-built.
    EXPECT_EQ(device->LiveResources(), 1);
    device->FailCall("CreateVertexBuffer", S_OK);
    ASSERT_EQ(font->CreateDrawBuffers(), S_OK);

    // A buffer that cannot be locked draws nothing, reports it and still gives the states back.
    device->BeginScene();
    device->FailCall("VertexBuffer::Lock", D3DERR_INVALIDCALL);
    device->ClearCalls();
    EXPECT_EQ(font->DrawTextAt(0, 0, 0xFFFFFFFF, "locked out"), D3DERR_INVALIDCALL);
    EXPECT_TRUE(CallsStartingWith("DrawPrimitive").empty());
    // The argument text of the first call names the captured block, and the last call must apply
    // that same block.
    const std::string saved = device->Calls().front().substr(device->Calls().front().find('('));
    EXPECT_EQ(device->Calls().front(), "StateBlock::Capture" + saved);
    EXPECT_EQ(device->Calls().back(), "StateBlock::Apply" + saved);
}

TEST_F(BitmapFontTest, MissingTypefaceFallsBackToASansSerifFace) {
    ::testing::internal::CaptureStderr();
    font = std::make_unique<BitmapFont>("No Such Typeface 7", 20, FontBold);
    const HRESULT hr = font->InitDeviceObjects(device);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(hr, S_OK);
    EXPECT_THAT(errors, HasSubstr("\"No Such Typeface 7\" is not installed"));
    // The fallback face still gets the 20-point atlas side.
    EXPECT_EQ(font->AtlasWidth(), 512u);
    EXPECT_GT(font->GlyphRect('W')[2] - font->GlyphRect('W')[0], 0.0f);
}

TEST_F(BitmapFontTest, NoTypefaceAtAllFailsWithoutLeaking) {
    // The death test runs in a child process, so UseNoFonts cannot affect other tests. Exit code 0
    // means both the failure and the clean state held, and the pattern is matched against the
    // child's stderr.
    EXPECT_EXIT(
        {
            UseNoFonts();
            BitmapFont bare("Arial", 20, FontBold);
            const bool failed = bare.InitDeviceObjects(device) == E_FAIL;
            const bool clean = bare.GlyphTexture() == nullptr && device->LiveResources() == 0 &&
                               bare.CreateDrawBuffers() == E_FAIL;
            std::exit(failed && clean ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "cannot build the glyph atlas of \"Arial\": no font found");
}

TEST_F(BitmapFontTest, LongFaceNamesAreCutToSeventyNineCharacters) {
    const std::string longName = "Arial" + std::string(200, 'x');
    ::testing::internal::CaptureStderr();
    font = std::make_unique<BitmapFont>(longName.c_str(), 20, 0);
    EXPECT_EQ(font->InitDeviceObjects(device), S_OK);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // "Arial" followed by 74 x's is 79 characters.
    EXPECT_THAT(errors, HasSubstr("\"Arial" + std::string(74, 'x') + "\" is not installed"));
}

/// The font on the OpenGL device, drawing into a hidden 700 by 575 window as the game does.
class BitmapFontRenderTest : public ::testing::Test {
protected:
    static constexpr UINT Width = 700;
    static constexpr UINT Height = 575;

    void SetUp() override {
        std::string message;
        ASSERT_EQ(
            headless.Open(int(Width), int(Height), HeadlessGlDevice::Parameters(Width, Height), &message),
            S_OK)
            << message;
        device = headless.Device();
        font = std::make_unique<BitmapFont>("Arial", 20, FontBold);
        ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
        ASSERT_EQ(font->CreateDrawBuffers(), S_OK);
        // The clear colour is blue, so red text blends to predictable channel values.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        device->BeginScene();
    }

    void TearDown() override {
        font.reset();
        if (device != nullptr) {
            // The test expects ReleaseDevice to return 0 once the font is gone.
            EXPECT_EQ(headless.ReleaseDevice(), 0u);
        }
    }

    void ReadFrame() {
        // The scene is ended before the read-back, and callers begin a new scene if they draw
        // again.
        device->EndScene();
        UINT w = 0, h = 0;
        ASSERT_EQ(device->ReadBackBuffer(&frame, &w, &h), S_OK);
        ASSERT_EQ(w, Width);
        ASSERT_EQ(h, Height);
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return &frame[(std::size_t(y) * Width + std::size_t(x)) * 4];
    }

    /// The 4-bit alpha of an atlas texel.
    int AtlasAlpha(int x, int y) {
        D3DLOCKED_RECT locked;
        font->GlyphTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        const int alpha = reinterpret_cast<const std::uint16_t*>(
                              static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] >>
                          12;
        font->GlyphTexture()->UnlockRect(0);
        return alpha;
    }

    HeadlessGlDevice headless;
    Direct3DDevice* device = nullptr;
    std::unique_ptr<BitmapFont> font;
    std::vector<std::uint8_t> frame;
};

TEST_F(BitmapFontRenderTest, TextIsDrawnTexelForTexelWhereItIsPlaced) {
    const float y = float(Height) - 40;
    ASSERT_EQ(font->DrawTextAt(4, y, 0xFFFF0000, "TURN IS RED"), S_OK);
    ReadFrame();

    // Every pixel of the T's cell, up to where the U's cell begins, is the atlas texel blended
    // red over the blue background: nothing is shifted, filtered or scaled.
    const int padding = int(font->GlyphPadding());
    const float* r = font->GlyphRect('T');
    // lround turns the normalised coordinates back into texels of the 512 atlas.
    const int cellLeft = int(std::lround(r[0] * 512)), cellTop = int(std::lround(r[1] * 512));
    const int cellWidth = int(std::lround((r[2] - r[0]) * 512)),
              cellHeight = int(std::lround((r[3] - r[1]) * 512));
    // The advance is the cell width less both paddings.
    const int advance = cellWidth - 2 * padding;
    int inkTop = cellHeight;
    for (int dy = 0; dy < cellHeight; ++dy) {
        for (int dx = 0; dx < advance; ++dx) {
            const int alpha = AtlasAlpha(cellLeft + dx, cellTop + dy);
            if (alpha > 0) {
                inkTop = std::min(inkTop, dy);
            }
            // The screen pixel is at pen x 4, minus the padding, plus dx, because the quad starts
            // padding pixels left of the pen.
            const std::uint8_t* p = Pixel(4 - padding + dx, int(y) + dy);
            // The expected red is alpha * 255 / 15, so alpha 8, for example, gives 136, and blue
            // takes the rest, 119.
            ASSERT_NEAR(p[0], alpha * 255 / 15, 3) << "red at cell pixel " << dx << "," << dy;
            ASSERT_NEAR(p[1], 0, 3);
            ASSERT_NEAR(p[2], 255 - alpha * 255 / 15, 3) << "blue at cell pixel " << dx << "," << dy;
        }
    }
    // The line's ink starts on the cell's top row plus the capital's offset, at x = 4 or just after.
    int top = int(Height), left = int(Width);
    for (int py = 0; py < int(Height); ++py) {
        for (int px = 0; px < int(Width); ++px) {
            // A red value above 128 counts as ink.
            if (Pixel(px, py)[0] > 128) {
                top = std::min(top, py);
                left = std::min(left, px);
            }
        }
    }
    ASSERT_LT(inkTop, cellHeight);
    EXPECT_EQ(top, int(y) + inkTop);
    EXPECT_GE(left, 4);
    EXPECT_LE(left, 6);
}

TEST_F(BitmapFontRenderTest, TheAtlasSurvivesAResetAndTheTextDrawsAgain) {
    ASSERT_EQ(font->DrawTextAt(100, 100, 0xFFFF0000, "I"), S_OK);
    device->EndScene();
    // The draw buffers are released before Reset and rebuilt after it, while the atlas is kept
    // throughout.
    ASSERT_EQ(font->ReleaseDrawBuffers(), S_OK);
    D3DPRESENT_PARAMETERS params = HeadlessGlDevice::Parameters(Width, Height);
    ASSERT_EQ(device->Reset(&params), S_OK);
    ASSERT_EQ(font->CreateDrawBuffers(), S_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(font->DrawTextAt(100, 100, 0xFFFF0000, "I"), S_OK);
    ReadFrame();
    int red = 0;
    for (int y = 100; y < 140; ++y) {
        for (int x = 90; x < 120; ++x) {
            // Only nearly pure red pixels, from the I's bar, are counted.
            red += Pixel(x, y)[0] > 250 && Pixel(x, y)[2] < 5;
        }
    }
    EXPECT_GT(red, 40);
}

TEST_F(BitmapFontRenderTest, WorldTextFacesMinusZAndTwoSidedShowsItsBack) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3DXMATRIX identity, view, projection;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    // The projection is left-handed with a 45-degree field of view; an eye at z = -10 looks along
    // +z at the text's front.
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4, float(Width) / float(Height), 1.0f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    const auto drawFrom = [&](float eyeZ, DWORD flags) {
        const D3DXVECTOR3 eye(0, 0, eyeZ), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        device->SetTransform(D3DTS_VIEW, &view);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        EXPECT_EQ(font->DrawTextInWorld("I", TextCenterX | TextCenterY | flags), S_OK);
        ReadFrame();
        device->BeginScene();
        // The centre pixel's red channel is high for white ink and 0 for the blue background.
        return Pixel(int(Width) / 2, int(Height) / 2)[0];
    };
    EXPECT_GT(drawFrom(-10, 0), 200) << "front: white ink at the centre";
    // From +z the back of the text faces the eye, so it is culled.
    EXPECT_LT(drawFrom(10, 0), 50) << "back: culled";
    EXPECT_GT(drawFrom(10, TextTwoSided), 200) << "back, two-sided";
}

} // namespace
