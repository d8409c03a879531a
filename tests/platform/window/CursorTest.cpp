/*
 * Tests the cursor and icon emulation: the bitmaps behind the built-in arrow and the program icon,
 * argument checks on the bitmap calls, and how SetCursor hands back the previous cursor while
 * switching SDL's cursor visibility. It also covers mouse capture, cursor position and clipping.
 * Bitmaps come out of GetIconInfo and are read with GetObjectA and GetDIBits, and each test
 * deletes the bitmaps it was handed.
 */
#include "platform/window/Cursor.h"

#include "WindowFixture.h"

#include <string>

namespace {

using CursorTest = WindowFixture;

/// The bitmaps of an image read back as a cursor converter reads them.
struct ReadBack {
    ICONINFO info;
    BITMAP mask;
    std::vector<std::uint32_t> maskBits;
};

ReadBack readBack(HCURSOR cursor) {
    ReadBack result;
    EXPECT_TRUE(GetIconInfo(cursor, &result.info));
    EXPECT_EQ(GetObjectA(result.info.hbmMask, sizeof(BITMAP), &result.mask),
              static_cast<int>(sizeof(BITMAP)));
    // One uint32 per pixel, because the mask is read at 32 bits per pixel; for the arrow that is
    // 32 x 64 = 2048 values.
    result.maskBits.resize(static_cast<std::size_t>(result.mask.bmWidth) * result.mask.bmHeight);
    // GetDIBits returns the number of lines it copied, so a full read returns the height.
    EXPECT_EQ(GetDIBits(result.info.hbmMask, 0, result.mask.bmHeight, result.maskBits.data()),
              result.mask.bmHeight);
    return result;
}

TEST_F(CursorTest, ArrowIsAMonochrome32By32CursorWithItsMasksStackedBottomUp) {
    ReadBack arrow = readBack(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_FALSE(arrow.info.fIcon);
    EXPECT_EQ(arrow.info.xHotspot, 0u);
    EXPECT_EQ(arrow.info.yHotspot, 0u);
    EXPECT_EQ(arrow.info.hbmColor, nullptr);
    ASSERT_EQ(arrow.mask.bmWidth, 32);
    // 64 rows hold the AND mask and the XOR mask stacked in one monochrome bitmap, since there is
    // no colour bitmap.
    ASSERT_EQ(arrow.mask.bmHeight, 64);
    EXPECT_EQ(arrow.mask.bmBitsPixel, 32);

    // Image pixel (x, y), top-down: its AND bit sits at bottom-up row 63 - y, its XOR bit at 31 - y.
    const int w = 32;
    // Example: pixel (1, 3) has its AND bit at index 60 * 32 + 1 = 1921 and its XOR bit at 28 * 32
    // + 1 = 897.
    const auto andBit = [&](int x, int y) { return arrow.maskBits[(63 - y) * w + x]; };
    const auto xorBit = [&](int x, int y) { return arrow.maskBits[(31 - y) * w + x]; };
    EXPECT_EQ(andBit(0, 0), 0u) << "the tip is opaque";
    EXPECT_EQ(xorBit(0, 0), 0u) << "and black";
    EXPECT_EQ(andBit(1, 3), 0u);
    EXPECT_EQ(xorBit(1, 3), 0x00FFFFFFu) << "the body is white";
    EXPECT_EQ(andBit(31, 31), 0x00FFFFFFu) << "the far corner is transparent";
    EXPECT_EQ(andBit(5, 0), 0x00FFFFFFu);

    // Counts the opaque pixels; the bounds only check that the arrow is neither nearly empty nor
    // filling the whole square.
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            opaque += andBit(x, y) == 0 ? 1 : 0;
            if (andBit(x, y) != 0) {
                EXPECT_EQ(xorBit(x, y), 0u) << "transparent pixels leave the screen as it is";
            }
        }
    }
    EXPECT_GT(opaque, 60);
    EXPECT_LT(opaque, 200);
    // The arrow has no colour bitmap, so only the mask is deleted.
    EXPECT_TRUE(DeleteObject(arrow.info.hbmMask));
}

TEST_F(CursorTest, IconHasAColourBitmap) {
    ICONINFO info;
    // Unlike the cursor, an icon carries a 32 x 32 colour bitmap beside its mask, and both bitmaps
    // handed out are deleted.
    ASSERT_TRUE(GetIconInfo(LoadIconA(nullptr, IDI_OLMADRA), &info));
    EXPECT_TRUE(info.fIcon);
    ASSERT_NE(info.hbmColor, nullptr);
    BITMAP colour;
    ASSERT_NE(GetObjectA(info.hbmColor, sizeof(BITMAP), &colour), 0);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    EXPECT_TRUE(DeleteObject(info.hbmColor));
}

TEST_F(CursorTest, BadArgumentsFail) {
    ICONINFO info;
    EXPECT_FALSE(GetIconInfo(nullptr, &info));
    EXPECT_EQ(LoadCursorA(nullptr, 1), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, 102), nullptr);
    BITMAP small;
    EXPECT_EQ(GetObjectA(nullptr, sizeof(BITMAP), &small), 0);
    ASSERT_TRUE(GetIconInfo(LoadCursorA(nullptr, IDC_ARROW), &info));
    // A buffer one byte short of a BITMAP is refused.
    EXPECT_EQ(GetObjectA(info.hbmMask, sizeof(BITMAP) - 1, &small), 0);
    std::uint32_t row[32];
    EXPECT_EQ(GetDIBits(info.hbmMask, 64, 1, row), 0);
    EXPECT_EQ(GetDIBits(info.hbmMask, 63, 5, row), 1) << "copies only the lines there are";
    EXPECT_FALSE(DeleteObject(nullptr));
    DeleteObject(info.hbmMask);
}

TEST_F(CursorTest, SetCursorReturnsThePreviousCursor) {
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    // Setting null returns the arrow and hides SDL's cursor; setting the arrow again returns null,
    // the previous cursor, and shows it.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(CursorTest, DefaultSetCursorShowsTheClassCursor) {
    SetCursor(nullptr);
    // lParam packs HTCLIENT in the low word and the mouse message in the high word. The default
    // handling sets the class cursor and returns TRUE, which the next SetCursor confirms by
    // handing back the arrow.
    EXPECT_EQ(SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                           MAKELPARAM(static_cast<int>(HTCLIENT), WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(CursorTest, CaptureFollowsTheWindow) {
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SetCapture(window), nullptr);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(window);
    DestroyWindow(window);
    EXPECT_EQ(GetCapture(), nullptr) << "a destroyed window holds no capture";
}

TEST_F(CursorTest, SetCursorPosIsReadBack) {
    POINT target{20, 25};
    // SetCursorPos takes screen coordinates, so the client point is converted first.
    ClientToScreen(window, &target);
    ASSERT_TRUE(SetCursorPos(target.x, target.y));
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor, target);
}

TEST_F(CursorTest, ClipCursorConfinesToTheWindowAndFrees) {
    RECT bounds;
    GetWindowRect(window, &bounds);
    EXPECT_TRUE(ClipCursor(&bounds));
    const SDL_Rect* area = SDL_GetWindowMouseRect(window->sdlWindow());
    ASSERT_NE(area, nullptr);
    // The rectangle handed over is in screen coordinates, yet SDL's mouse rect has exactly the
    // client size.
    EXPECT_EQ(area->w, clientWidth);
    EXPECT_EQ(area->h, clientHeight);
    EXPECT_TRUE(ClipCursor(nullptr));
    EXPECT_EQ(SDL_GetWindowMouseRect(window->sdlWindow()), nullptr);
}

} // namespace
