#pragma once
// Windows of the program over SDL2, reached through the Win32 functions the shell and the game
// call. A Window is what an HWND points at. Every window is an SDL window made with
// SDL_WINDOW_OPENGL, so the graphics device can make its OpenGL context on it.
//
// Geometry: the window manager draws any frame outside the SDL window, so a window rectangle
// here is its client area in screen coordinates and AdjustWindowRect changes nothing. Styles map
// onto SDL as follows: WS_VISIBLE shows the window; WS_THICKFRAME makes it resizable; WS_POPUP
// without WS_CAPTION makes it a borderless window covering its display (SDL's desktop
// fullscreen), which is how the shell's fullscreen popup style takes the screen.
//
// All functions run on the thread that initialised SDL video, except PostMessageA, PostQuitMessage
// and IsWindow, which any thread may call. An HWND that is not a live window makes a function
// fail the way Win32's would (FALSE, 0 or null), never crash.
#include "platform/window/Accelerators.h"
#include "platform/window/Cursor.h"
#include "platform/window/Keyboard.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/VideoInit.h"
#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

struct SDL_Window;

/// Window procedure: receives every message of a window and returns its result.
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_LEFT = 0x00000000;

// Class styles (accepted and kept; SDL windows need none of them).
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

/// Position or size chosen by the system.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// GetWindowLongA / SetWindowLongA and GetClassLongPtrA indices.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GCL_HCURSOR = -12;
constexpr int GCL_HICON = -14;

// SetWindowPos flags and insert-after handles (the z-order is left to the window manager).
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// GetSystemMetrics indices.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

/// Window class record for RegisterClassA.
struct WNDCLASSA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0; ///< must be 0: no extra class bytes are kept
    int cbWndExtra = 0; ///< must be 0: no extra window bytes are kept
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;     ///< set on the window as its icon; null for none
    HCURSOR hCursor = nullptr; ///< class cursor (GCL_HCURSOR); shown by DefWindowProcA on WM_SETCURSOR
    const char* lpszClassName = nullptr;
};

/// Tracking limits a window procedure fills on WM_GETMINMAXINFO (lParam points at it, zeroed).
/// Only ptMinTrackSize is applied, as the smallest client size the user can drag to.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

/// A top-level window: an SDL window with its procedure, style and menu handle. Created by
/// CreateWindowExA and deleted by DestroyWindow; an HWND is a pointer to one.
class Window {
public:
    /// Takes ownership of the SDL window; the class gives the procedure, cursor and icon.
    Window(SDL_Window* sdlWindow, const WNDCLASSA& windowClass, DWORD style);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The SDL window, owned by this object (the graphics device makes its GL context on it).
    SDL_Window* sdlWindow() const { return sdl; }
    /// The window procedure every message of this window goes to.
    WNDPROC procedure() const { return proc; }
    /// Name of the window class the window was created with.
    const std::string& className() const { return classNameText; }
    /// The class cursor (GCL_HCURSOR); null when the class has none.
    HCURSOR classCursor() const { return cursor; }
    /// The class icon (GCL_HICON); null when the class has none.
    HICON classIcon() const { return icon; }
    /// The Win32 style bits last set (GWL_STYLE).
    DWORD style() const { return styleBits; }
    /// Records the style bits and applies them to the SDL window (visibility, frame, fullscreen).
    void applyStyle(DWORD style);
    /// The menu handle the window carries (GetMenu/SetMenu).
    HMENU menu() const { return menuHandle; }
    /// Replaces the carried menu handle.
    void setMenu(HMENU menu) { menuHandle = menu; }
    /// Sets the client size and remembers it as asked for by the program, not by the user.
    void resize(int width, int height);
    /// True when a size change to width by height came from the program (resize or a style
    /// change) rather than from the user dragging the border.
    bool isProgramSize(int width, int height) const;

    /// The live window whose SDL window has this id; null when there is none.
    static Window* fromSdlId(std::uint32_t windowId);
    /// True while the handle points at a window that has not been destroyed.
    static bool isLive(HWND window);
    /// The live window created last; null when there is none.
    static Window* newest();
    /// Every live window, in creation order.
    static std::vector<Window*> all();

private:
    SDL_Window* sdl;
    WNDPROC proc;
    std::string classNameText;
    HCURSOR cursor;
    HICON icon;
    DWORD styleBits = 0;
    HMENU menuHandle = nullptr;
    POINT programSize;
};

/// Registers a window class by name (a later registration of the same name replaces it).
/// Returns a non-zero atom, or 0 when the record has no name or no procedure.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
/// Removes a window class; FALSE when no class has that name.
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
/// Creates a top-level window of a registered class. Initialises SDL video first when needed
/// (InitVideo). Sends WM_GETMINMAXINFO and, when visible, WM_SIZE to the procedure before it
/// returns. Returns null, and says why on standard error, when the class is unknown, the style
/// asks for a child window, or SDL cannot make the window.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
/// Sends WM_DESTROY, drops the window's queued messages, destroys the SDL window and frees the
/// Window. FALSE for a handle that is not a live window.
BOOL DestroyWindow(HWND window);
/// TRUE while the handle points at a live window.
BOOL IsWindow(HWND window);
/// Shows, hides, minimises, maximises or restores the window; returns whether it was visible.
BOOL ShowWindow(HWND window, int command);
/// Widens a client rectangle to the window rectangle of a style; the frame is the window
/// manager's and outside our rectangles, so the rectangle stays as it is.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
/// Window rectangle in screen coordinates (the client area; see the note at the top).
BOOL GetWindowRect(HWND window, RECT* rect);
/// Client rectangle: (0, 0, client width, client height). On failure the rectangle is zeroed.
BOOL GetClientRect(HWND window, RECT* rect);
/// Moves and sizes the window (client size cx by cy at screen position x, y) unless SWP_NOMOVE or
/// SWP_NOSIZE; shows or hides it on SWP_SHOWWINDOW / SWP_HIDEWINDOW.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
/// GWL_STYLE gives the style bits; GWL_EXSTYLE gives 0. Other indices give 0.
LONG GetWindowLongA(HWND window, int index);
/// GWL_STYLE sets the style bits and applies them (see the note at the top); returns the old bits.
LONG SetWindowLongA(HWND window, int index, LONG value);
/// GCL_HCURSOR and GCL_HICON of the window's class, as integers; 0 for other indices.
ULONG_PTR GetClassLongPtrA(HWND window, int index);
/// The menu the window carries (always null in this program).
HMENU GetMenu(HWND window);
/// Sets the menu handle the window carries.
BOOL SetMenu(HWND window, HMENU menu);
/// Destroys a menu. No menu can exist in this program, so no handle names one: always FALSE.
BOOL DestroyMenu(HMENU menu);
/// Loads a menu resource: the program has none, so the result is always null.
HMENU LoadMenuA(HINSTANCE instance, int resourceId);
/// The window with keyboard focus, else the window created last; null when there is none.
HWND GetForegroundWindow();
/// Converts a point from screen to client coordinates of the window.
BOOL ScreenToClient(HWND window, POINT* point);
/// Converts a point from client coordinates of the window to screen coordinates.
BOOL ClientToScreen(HWND window, POINT* point);
/// SM_CXSCREEN / SM_CYSCREEN: size of the primary display; 0 when unknown.
int GetSystemMetrics(int index);
/// The program's module handle; resources are built in, so any handle finds them.
HINSTANCE GetModuleHandleA(const char* moduleName);
