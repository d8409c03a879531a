// The HUD: its textures and quads on the recording device, and what it puts on the screen in
// frames rendered headless on Mesa and read back.
#include "tests/game/GameFixture.h"

#include "font/BitmapFont.h"

#include <algorithm>
#include <cstdint>

namespace {

/// Bounds of the pixels that differ between two frames (inclusive), and whether they are red.
struct Change {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int pixels = 0;
    int redPixels = 0;  ///< changed pixels that are red in the second frame
    int bluePixels = 0; ///< changed pixels that are blue in the second frame
};

Change Compare(const Frame& a, const Frame& b) {
    Change change;
    for (UINT y = 0; y < a.height; ++y)
        for (UINT x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.At(x, y);
            const std::uint8_t* q = b.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 24)
                continue;
            change.left = std::min(change.left, static_cast<int>(x));
            change.right = std::max(change.right, static_cast<int>(x));
            change.top = std::min(change.top, static_cast<int>(y));
            change.bottom = std::max(change.bottom, static_cast<int>(y));
            ++change.pixels;
            if (q[0] > 128 && q[1] < 64 && q[2] < 64)
                ++change.redPixels;
            if (q[2] > 128 && q[0] < 64 && q[1] < 64)
                ++change.bluePixels;
        }
    return change;
}

} // namespace

class HudTest : public GameFixture {};

TEST_F(HudTest, QuadsAreBuiltFromTheTexturesSizes) {
    ASSERT_EQ(Start(), S_OK);
    const SIZE frame = Hud::TextureSize(app->Interface().GaugeFrame().textures[0]);
    ASSERT_GT(frame.cx, 0);
    EXPECT_EQ(app->Interface().GaugeFrame().quad.vertices[1].x, 0.0f);
    EXPECT_EQ(app->Interface().GaugeFrame().quad.vertices[1].y, 420.0f);
    EXPECT_EQ(app->Interface().GaugeFrame().quad.vertices[2].x, static_cast<float>(frame.cx));
    EXPECT_EQ(app->Interface().GaugeFrame().quad.vertices[2].y, 420.0f + static_cast<float>(frame.cy));
    const SIZE bar = Hud::TextureSize(app->Interface().GaugeBar().textures[0]);
    EXPECT_FLOAT_EQ(app->Interface().GaugeBar().quad.vertices[3].x, static_cast<float>(bar.cx) * 0.01f)
        << "1 % at the start";
    EXPECT_FLOAT_EQ(app->Interface().GaugeBar().quad.vertices[3].tu, 0.01f);
    EXPECT_EQ(app->Interface().FistImages().rect.width, 100);
    EXPECT_EQ(app->Interface().ResultImages().rect.x, 200);
    EXPECT_EQ(app->Interface().ResultImages().rect.width,
              Hud::TextureSize(app->Interface().ResultImages().textures[0]).cx);

    SetRules([](MatchSnapshot& s) { s.gauge = 0.605f; });
    app->RenderFrame();
    EXPECT_FLOAT_EQ(app->Interface().GaugeBar().quad.vertices[3].x, static_cast<float>(bar.cx) * 0.605f);
    EXPECT_FLOAT_EQ(app->Interface().GaugeBar().quad.vertices[2].tu, 0.605f);
    EXPECT_EQ(app->Interface().ResultFade(), 0) << "reset every frame the result is not shown";
}

TEST_F(HudTest, TextureSizeIsZeroForNullOrAnUnlockableTexture) {
    ASSERT_EQ(Start(), S_OK);
    EXPECT_EQ(Hud::TextureSize(nullptr), SIZE{});
    Recording()->FailCall("Surface::LockRect", D3DERR_INVALIDCALL);
    EXPECT_EQ(Hud::TextureSize(app->Interface().GaugeBar().textures[0]), SIZE{});
    Recording()->FailCall("Surface::LockRect", S_OK);
    EXPECT_NE(Hud::TextureSize(app->Interface().GaugeBar().textures[0]), SIZE{});
}

TEST_F(HudTest, ScreenShowsGaugeTurnLineAndBanners) {
    ASSERT_EQ(Start(Device::OpenGL), S_OK);
    ASSERT_EQ(app->backBufferDesc.Height, 575u);
    Frames(2);
    const Frame start = Render();

    // The fill shows the left 60.5 % of its image under the frame, from y = 420.
    SetRules([](MatchSnapshot& s) { s.gauge = 0.605f; });
    const Change gauge = Compare(start, Render());
    const LONG barWidth = Hud::TextureSize(app->Interface().GaugeBar().textures[0]).cx;
    EXPECT_GE(gauge.top, 420);
    EXPECT_LE(gauge.bottom, 420 + Hud::TextureSize(app->Interface().GaugeBar().textures[0]).cy);
    // The image's own slot ends just short of 60.5 % and the frame's rim covers its last pixels.
    EXPECT_LE(gauge.right, barWidth * 0.605);
    EXPECT_GT(gauge.right, barWidth * 0.58);
    SetRules([](MatchSnapshot& s) { s.gauge = 0.01f; });

    // "TURN IS RED" in red, top at 575 - 40, left near 4: what changes when BLUE is to play.
    SetRules([](MatchSnapshot& s) { s.blueTurn = true; });
    const Frame blue = Render();
    SetRules([](MatchSnapshot& s) { s.blueTurn = false; });
    const Change red = Compare(blue, start);
    EXPECT_GE(red.top, 535);
    EXPECT_LE(red.top, 542);
    EXPECT_GE(red.left, 4);
    EXPECT_LE(red.left, 8);
    EXPECT_GT(red.redPixels, red.pixels / 4);
    EXPECT_GT(Compare(start, blue).bluePixels, 0) << "TURN IS BLUE is blue";

    // "DEAD STONE!!" alone at y = 20; its black rim reaches two pixels beyond the glyphs.
    constexpr int rim = 2;
    SetRules([](MatchSnapshot& s) { s.deadStone = true; });
    const Change dead = Compare(start, Render());
    EXPECT_GE(dead.top, 20);
    EXPECT_LE(dead.top, 27);
    EXPECT_LT(dead.bottom, 45 + rim);
    EXPECT_GE(dead.left, 50 - rim);
    EXPECT_GT(dead.redPixels, dead.pixels / 4);

    // With "RED WIN!!" the two lines are at 20 and 0.
    SetRules([](MatchSnapshot& s) { s.winner = Winner::Red; });
    const Change both = Compare(start, Render());
    EXPECT_LE(both.top, 7);
    EXPECT_LT(both.bottom, 45 + rim);

    // "BLUE WIN!!" alone is drawn at 20, in red.
    SetRules([](MatchSnapshot& s) { s.deadStone = false; });
    SetRules([](MatchSnapshot& s) { s.winner = Winner::Blue; });
    const Change blueWin = Compare(start, Render());
    EXPECT_GE(blueWin.top, 20);
    EXPECT_GT(blueWin.redPixels, blueWin.pixels / 4);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HudTest, StatusLinesHaveADarkRimAndKeepTheirColour) {
    ASSERT_EQ(Start(Device::OpenGL), S_OK);
    Frames(2);
    const Frame red = Render();
    // BLUE to play with its stone far beyond the board: the camera that follows the stone looks
    // away from the board, so the blue turn line lies on the blue clear colour.
    SetRules([](MatchSnapshot& s) { s.blueTurn = true; });
    Blue(0).actor->setGlobalPosition(NxVec3(0, 40, 300));
    Frames(2);
    SetRules([](MatchSnapshot& s) {
        s.deadStone = true;
        s.winner = Winner::Blue;
    });
    Frame blue = Render();

    // "TURN IS " is drawn at the same place in both frames. Where RED's line is pure red is a glyph
    // pixel; its neighbours that RED's line leaves dark are the rim.
    SIZE prefix;
    ASSERT_EQ(app->Font()->MeasureText("TURN IS ", &prefix), S_OK);
    const UINT top = 535, bottom = top + static_cast<UINT>(prefix.cy);
    const UINT left = 4, right = left + static_cast<UINT>(prefix.cx) - 4; // clear of B and R
    auto pure = [](const std::uint8_t* p, int channel) {
        return p[channel] > 240 && p[(channel + 1) % 3] < 16 && p[(channel + 2) % 3] < 16;
    };
    auto glyph = [&](UINT x, UINT y) { return pure(red.At(x, y), 0); };
    auto dark = [](const std::uint8_t* p) { return std::max({p[0], p[1], p[2]}) < 80; };
    for (UINT x = left; x < right; ++x)
        ASSERT_TRUE(pure(blue.At(x, top - 2), 2)) << "clear colour above the line at x " << x;
    int glyphs = 0, blueGlyphs = 0, rim = 0, darkRim = 0;
    for (UINT y = top; y < bottom; ++y)
        for (UINT x = left; x < right; ++x) {
            if (glyph(x, y)) {
                ++glyphs;
                blueGlyphs += pure(blue.At(x, y), 2) ? 1 : 0;
                continue;
            }
            bool nextToGlyph = false;
            for (UINT ny = y - 1; ny <= y + 1; ++ny)
                for (UINT nx = x - 1; nx <= x + 1; ++nx)
                    nextToGlyph = nextToGlyph || glyph(nx, ny);
            if (nextToGlyph && dark(red.At(x, y))) {
                ++rim;
                darkRim += dark(blue.At(x, y)) ? 1 : 0;
            }
        }
    EXPECT_GT(glyphs, 200) << "TURN IS is drawn";
    EXPECT_EQ(blueGlyphs, glyphs) << "the glyphs stay opaque blue";
    EXPECT_GT(rim, glyphs / 2);
    EXPECT_EQ(darkRim, rim) << "a dark rim around every glyph";

    // Left beside the test program for people to look at: the blue turn line and both banners.
    KeepForPeople(blue, "game_hud_status.png");
    EXPECT_TRUE(boxes.empty());
}
