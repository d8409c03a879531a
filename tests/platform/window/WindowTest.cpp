/*
 * Exercises the window layer through the Win32-style calls, each backed by an SDL window reached
 * through sdlWindow(). It covers creation size, style and SDL flags, the messages sent during
 * creation, and the rules for registering a class. It also covers destruction, moving and
 * resizing, and switching between popup and overlapped styles for desktop fullscreen. Coordinate
 * conversion and the class cursor and icon are checked too. Most tests use the fixture's visible
 * recording window, whose creation messages are kept aside and whose queue is drained before each
 * test body.
 */
#include "platform/window/Window.h"

#include "WindowFixture.h"

#include <gmock/gmock.h>

namespace {

using WindowTest = WindowFixture;

// Sets a 100 by 100 minimum tracking size before the default handling, so the test below can see
// that value carried into SDL's minimum window size.
LRESULT minimumSizeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{100, 100};
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WindowTest, OpensWithTheRequestedClientSizeAndStyle) {
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client, (RECT{0, 0, clientWidth, clientHeight}));
    RECT bounds;
    ASSERT_TRUE(GetWindowRect(window, &bounds));
    // The window bounds equal the client size, so no frame is added around the client area;
    // AdjustWindowRect below agrees.
    EXPECT_EQ(bounds.right - bounds.left, clientWidth);
    EXPECT_EQ(bounds.bottom - bounds.top, clientHeight);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The backing SDL window is created for OpenGL, resizable and shown, the last matching
    // WS_VISIBLE in the style.
    const Uint32 flags = SDL_GetWindowFlags(window->sdlWindow());
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);
}

TEST_F(WindowTest, CreationSendsMinMaxInfoThenSize) {
    // CreateWindowExA sends exactly two messages: the min/max query, then WM_SIZE with
    // SIZE_RESTORED and an lParam packing width in the low word and height in the high word, 700
    // and 575 here.
    ASSERT_EQ(creationMessages.size(), 2u);
    EXPECT_EQ(creationMessages[0].message, WM_GETMINMAXINFO);
    EXPECT_EQ(creationMessages[1].message, WM_SIZE);
    EXPECT_EQ(creationMessages[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(creationMessages[1].lParam, MAKELPARAM(clientWidth, clientHeight));
    EXPECT_EQ(creationMessages[1].window, window);
}

TEST_F(WindowTest, MinimumTrackSizeFromTheProcedureLimitsTheWindow) {
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &minimumSizeProcedure;
    windowClass.lpszClassName = "Minimum Size";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    // Created without WS_VISIBLE, so its SDL window stays hidden, as the flag check below expects.
    HWND limited = CreateWindowExA(0, "Minimum Size", "limited", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(limited, nullptr);
    int w = 0;
    int h = 0;
    SDL_GetWindowMinimumSize(limited->sdlWindow(), &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(SDL_GetWindowFlags(limited->sdlWindow()) & SDL_WINDOW_SHOWN, 0u);
    EXPECT_TRUE(DestroyWindow(limited));
}

TEST_F(WindowTest, UnknownClassGivesNullAndSaysWhy) {
    // The failure reason goes to stderr, captured here to check that it names the class.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateWindowExA(0, "No Such Class", "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("no window class \"No Such Class\""));
}

// A record needs both a class name and a procedure, and a null record fails too; a class whose
// registration failed cannot be unregistered.
TEST_F(WindowTest, RegisterClassRejectsIncompleteRecords) {
    WNDCLASSA noName;
    noName.lpfnWndProc = &recordingProcedure;
    EXPECT_EQ(RegisterClassA(&noName), 0);
    WNDCLASSA noProcedure;
    noProcedure.lpszClassName = "No Procedure";
    EXPECT_EQ(RegisterClassA(&noProcedure), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    EXPECT_FALSE(UnregisterClassA("No Procedure", nullptr));
}

TEST_F(WindowTest, DestroyWindowSendsDestroyAndInvalidatesTheHandle) {
    // The posted message lets the queue check show that destruction also drops messages queued for
    // the window.
    PostMessageA(window, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(window));
    ASSERT_FALSE(received().empty());
    EXPECT_EQ(received().back().message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(MessageQueue::instance().size(), 0u) << "messages of a destroyed window are dropped";
    // The rectangle starts non-zero so the check below shows that the failed call clears it.
    RECT rect{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(window, &rect));
    EXPECT_EQ(rect, RECT{});
    EXPECT_FALSE(GetWindowRect(window, &rect));
    EXPECT_FALSE(SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 10, 10, 0));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), 0);
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowTest, SetWindowPosResizesAndMoves) {
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 40, 30, 320, 240, SWP_SHOWWINDOW));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client, (RECT{0, 0, 320, 240}));
    // With SWP_NOSIZE and SWP_NOMOVE the 999 by 999 size is ignored and the client stays 320 by
    // 240.
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 999, 999, SWP_NOSIZE | SWP_NOMOVE));
    GetClientRect(window, &client);
    EXPECT_EQ(client, (RECT{0, 0, 320, 240}));
}

TEST_F(WindowTest, PopupStyleTakesTheScreenAndOverlappedStyleGivesItBack) {
    constexpr DWORD fullscreenStyle = WS_POPUP | WS_SYSMENU | WS_VISIBLE;
    static_assert(fullscreenStyle == 0x90080000u);
    // Switching to the popup style returns the old style and turns on SDL desktop fullscreen;
    // switching back turns it off, and SetWindowPos then restores the client size.
    const LONG previous = SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(fullscreenStyle));
    EXPECT_EQ(static_cast<DWORD>(previous), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), fullscreenStyle);
    EXPECT_EQ(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));

    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    EXPECT_EQ(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 10, 10, clientWidth, clientHeight, SWP_SHOWWINDOW));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client, (RECT{0, 0, clientWidth, clientHeight}));
}

TEST_F(WindowTest, AdjustWindowRectKeepsTheClientRectangle) {
    RECT rect{0, 0, 700, 575};
    EXPECT_TRUE(AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE));
    EXPECT_EQ(rect, (RECT{0, 0, 700, 575}));
}

TEST_F(WindowTest, ClassCursorAndIconAreReachable) {
    // The cursor and icon the fixture registered come back through the class.
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCL_HCURSOR)),
              LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(window, GCL_HICON)), LoadIconA(nullptr, IDI_OLMADRA));
}

TEST_F(WindowTest, MenusAreCarriedButNeverLoaded) {
    // Loading a menu gives null and the window has none; setting a null menu succeeds while
    // destroying a null menu fails.
    EXPECT_EQ(LoadMenuA(GetModuleHandleA(nullptr), 141), nullptr);
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_TRUE(SetMenu(window, nullptr));
    EXPECT_FALSE(DestroyMenu(nullptr));
}

TEST_F(WindowTest, ScreenAndClientCoordinatesRoundTrip) {
    // Conversion offsets by SDL's window position: if SDL reports 50, 60, client point 5, 7
    // becomes 55, 67 on screen and converts back to 5, 7.
    SetWindowPos(window, HWND_NOTOPMOST, 50, 60, 0, 0, SWP_NOSIZE);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window->sdlWindow(), &x, &y);
    POINT point{5, 7};
    ASSERT_TRUE(ClientToScreen(window, &point));
    EXPECT_EQ(point, (POINT{x + 5, y + 7}));
    ASSERT_TRUE(ScreenToClient(window, &point));
    EXPECT_EQ(point, (POINT{5, 7}));
}

TEST_F(WindowTest, ForegroundWindowIsALiveWindow) {
    // The fixture's window is the foreground window, and the screen metrics report a positive
    // size.
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

} // namespace
