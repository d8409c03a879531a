/*
 * Implements the Win32 window calls on top of SDL2 windows, where an HWND is a pointer to a Window
 * object. Window classes sit in a name-keyed registry that CreateWindowExA copies from. Every
 * Window adds itself to a mutex-guarded list of live windows and removes itself when destroyed,
 * and each exported function checks its handle against that list before using it. Style bits are
 * stored on the Window and turned by applyStyle into SDL fullscreen, border, resizable and shown
 * states. Window procedures run through SendMessageA during creation and destruction and may
 * destroy the window, so callers recheck liveness afterwards.
 */
#include "platform/window/Window.h"

#include "platform/window/SdlEventTranslator.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace {

/// Registered classes by name.
std::map<std::string, WNDCLASSA>& classes() {
    // Function-local static, so the map exists from first use. It stores a copy of each record,
    // but the pointers inside the record are kept as given.
    static std::map<std::string, WNDCLASSA> registry;
    return registry;
}

/// Live windows in creation order. Guarded, because a thread that posts a message checks its
/// window while the user-interface thread may create or destroy one.
struct LiveWindows {
    std::mutex lock;
    std::vector<Window*> windows;
};

LiveWindows& liveWindows() {
    static LiveWindows live;
    return live;
}

// Returns the handle itself when it is in the live list, null otherwise. The handle is only
// compared as a pointer until this check passes.
Window* live(HWND window) {
    return Window::isLive(window) ? window : nullptr;
}

/// Screen position of the client area's top-left corner.
POINT originOf(HWND window) {
    POINT origin;
    SDL_GetWindowPosition(window->sdlWindow(), &origin.x, &origin.y);
    return origin;
}

/// Client size in pixels.
POINT sizeOf(HWND window) {
    POINT size;
    SDL_GetWindowSize(window->sdlWindow(), &size.x, &size.y);
    return size;
}

// Any bit of WS_CAPTION rules fullscreen out. WS_POPUP | WS_BORDER gives false, since WS_BORDER is
// one of WS_CAPTION's bits, while a bare WS_POPUP gives true.
bool isFullscreenStyle(DWORD style) {
    return (style & WS_POPUP) != 0 && (style & WS_CAPTION) == 0;
}

constexpr int defaultWidth = 640;
constexpr int defaultHeight = 480;

} // namespace

Window::Window(SDL_Window* sdlWindow, const WNDCLASSA& windowClass, DWORD style)
    : sdl(sdlWindow), proc(windowClass.lpfnWndProc), classNameText(windowClass.lpszClassName),
      cursor(windowClass.hCursor), icon(windowClass.hIcon) {
    // Seeds programSize with the size SDL created, so isProgramSize matches the creation size
    // before any resize or style change.
    SDL_GetWindowSize(sdl, &programSize.x, &programSize.y);
    {
        std::lock_guard<std::mutex> guard(liveWindows().lock);
        liveWindows().windows.push_back(this);
    }
    applyStyle(style);
}

Window::~Window() {
    {
        // Leaves the live list under the lock before the SDL window is destroyed, so isLive on
        // another thread stops reporting it first.
        std::lock_guard<std::mutex> guard(liveWindows().lock);
        std::erase(liveWindows().windows, this);
    }
    SDL_DestroyWindow(sdl);
}

void Window::applyStyle(DWORD style) {
    styleBits = style;
    const Uint32 flags = SDL_GetWindowFlags(sdl);
    const bool fullscreen = isFullscreenStyle(style);
    // Fullscreen and visibility change only when they differ from SDL's current flags. Border and
    // resizability are set on every call.
    if (fullscreen != ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)) {
        SDL_SetWindowFullscreen(sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    SDL_SetWindowBordered(sdl, (style & WS_CAPTION) != 0 ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(sdl, (style & WS_THICKFRAME) != 0 ? SDL_TRUE : SDL_FALSE);
    const bool visible = (style & WS_VISIBLE) != 0;
    if (visible != ((flags & SDL_WINDOW_SHOWN) != 0)) {
        if (visible) {
            SDL_ShowWindow(sdl);
        } else {
            SDL_HideWindow(sdl);
        }
    }
    // Re-read because a fullscreen or show change can alter the size, so the size that results
    // from a style change counts as the program's.
    SDL_GetWindowSize(sdl, &programSize.x, &programSize.y);
}

// Recorded before asking SDL. If the window manager grants a different size, that size will not
// match isProgramSize.
void Window::resize(int width, int height) {
    programSize = POINT{width, height};
    SDL_SetWindowSize(sdl, width, height);
}

bool Window::isProgramSize(int width, int height) const {
    return programSize.x == width && programSize.y == height;
}

// Linear scan of the live list under its lock; returns the first window whose SDL id matches.
Window* Window::fromSdlId(std::uint32_t windowId) {
    std::lock_guard<std::mutex> guard(liveWindows().lock);
    for (Window* window : liveWindows().windows) {
        if (SDL_GetWindowID(window->sdl) == windowId) {
            return window;
        }
    }
    return nullptr;
}

bool Window::isLive(HWND window) {
    std::lock_guard<std::mutex> guard(liveWindows().lock);
    const auto& windows = liveWindows().windows;
    // Null is rejected first. Otherwise the answer is pointer membership in the list, so an
    // address that is not live gives false without being read.
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

std::vector<Window*> Window::all() {
    std::lock_guard<std::mutex> guard(liveWindows().lock);
    // Returns a copy taken under the lock, so callers can iterate while windows come and go. An
    // entry may be destroyed after the copy is taken.
    return liveWindows().windows;
}

Window* Window::newest() {
    std::lock_guard<std::mutex> guard(liveWindows().lock);
    return liveWindows().windows.empty() ? nullptr : liveWindows().windows.back();
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    // A null record, a missing or empty name, or a missing procedure gives 0. Any other record
    // replaces one of the same name.
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName[0] == '\0') {
        return 0;
    }
    auto& registry = classes();
    registry[windowClass->lpszClassName] = *windowClass;
    // The atom is 0xC000 plus the class's index in the name-sorted registry, so it is never 0. For
    // example, with "Game" and "Shell" registered, registering "Main" gives 0xC001.
    const auto position = std::distance(registry.begin(), registry.find(windowClass->lpszClassName));
    return static_cast<ATOM>(0xC000 + position);
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
    // FALSE for a null or unknown name. Existing windows keep their procedure, cursor and icon,
    // which they copied at creation.
    return className != nullptr && classes().erase(className) > 0 ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU menu, HINSTANCE, void*) {
    // A null class name is looked up as the empty string, which RegisterClassA never stores, so
    // the lookup fails with the message below.
    const char* name = className != nullptr ? className : "";
    const auto found = classes().find(name);
    if (found == classes().end()) {
        std::fprintf(stderr,
                     "cannot create window: no window class \"%s\" is registered; register it first\n", name);
        return nullptr;
    }
    if ((style & WS_CHILD) != 0) {
        std::fprintf(stderr, "cannot create window of class \"%s\": child windows are not supported\n", name);
        return nullptr;
    }
    const VideoStatus video = InitVideo();
    if (FAILED(video.result)) {
        std::fprintf(stderr, "cannot create window of class \"%s\": %s\n", name, video.message.c_str());
        return nullptr;
    }
    // CW_USEDEFAULT lets SDL place the window. A default or non-positive size becomes 640 by 480
    // per axis, so width 0 and height 300 give 640 by 300.
    const int left = x == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : x;
    const int top = y == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : y;
    const int w = width == CW_USEDEFAULT || width <= 0 ? defaultWidth : width;
    const int h = height == CW_USEDEFAULT || height <= 0 ? defaultHeight : height;
    // Always created hidden and resizable; applyStyle later sets the real visibility and
    // resizability from the style.
    SDL_Window* sdl = SDL_CreateWindow(title != nullptr ? title : "", left, top, w, h,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (sdl == nullptr) {
        std::fprintf(stderr, "cannot create window of class \"%s\" (%s driver): %s\n", name,
                     video.driver.c_str(), SDL_GetError());
        return nullptr;
    }
    const WNDCLASSA windowClass = found->second;
    // Constructed without WS_VISIBLE, so the window stays hidden until the procedure has answered
    // WM_GETMINMAXINFO.
    auto* window = new Window(sdl, windowClass, style & ~WS_VISIBLE);
    window->setMenu(menu);
    if (windowClass.hIcon != nullptr && windowClass.hIcon->surface() != nullptr) {
        SDL_SetWindowIcon(sdl, windowClass.hIcon->surface());
    }

    MINMAXINFO limits{};
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The procedure may have destroyed the window while handling the message. The pointer is then
    // freed, so creation reports null.
    if (!Window::isLive(window)) {
        return nullptr;
    }
    // Applied only when the procedure set a positive minimum. Each axis is raised to at least 1,
    // so (320, 0) becomes a minimum of 320 by 1.
    if (limits.ptMinTrackSize.x > 0 || limits.ptMinTrackSize.y > 0) {
        SDL_SetWindowMinimumSize(sdl, std::max<LONG>(limits.ptMinTrackSize.x, 1),
                                 std::max<LONG>(limits.ptMinTrackSize.y, 1));
    }
    // Only a visible style shows the window now and sends WM_SIZE, with width in the low word and
    // height in the high word. A hidden window gets no WM_SIZE here.
    if ((style & WS_VISIBLE) != 0) {
        window->applyStyle(style);
        int clientWidth = 0;
        int clientHeight = 0;
        SDL_GetWindowSize(sdl, &clientWidth, &clientHeight);
        SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth, clientHeight));
    }
    // Rechecked because the WM_SIZE handler may also have destroyed the window.
    return Window::isLive(window) ? window : nullptr;
}

BOOL DestroyWindow(HWND window) {
    // An unknown handle is refused before any message is sent.
    if (live(window) == nullptr) {
        return FALSE;
    }
    SendMessageA(window, WM_DESTROY, 0, 0);
    // If the WM_DESTROY handler already destroyed this window, the object is gone and only TRUE is
    // left to return.
    if (!Window::isLive(window)) {
        return TRUE;
    }
    // Both cleanups run before delete, while the pointer still names the object being removed.
    MessageQueue::instance().purge(window);
    SdlEventTranslator::forgetWindow(window);
    delete window;
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return Window::isLive(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    if (live(window) == nullptr) {
        return FALSE;
    }
    SDL_Window* sdl = window->sdlWindow();
    // The result reflects SDL's shown flag before the command, not the stored style bits.
    const bool wasVisible = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
    switch (command) {
    case SW_HIDE:
        window->applyStyle(window->style() & ~WS_VISIBLE);
        break;
    // Each showing command first makes the window visible through applyStyle, then asks SDL to
    // minimise, maximise or restore it.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        window->applyStyle(window->style() | WS_VISIBLE);
        SDL_MinimizeWindow(sdl);
        break;
    case SW_SHOWMAXIMIZED:
        window->applyStyle(window->style() | WS_VISIBLE);
        SDL_MaximizeWindow(sdl);
        break;
    case SW_RESTORE:
        window->applyStyle(window->style() | WS_VISIBLE);
        SDL_RestoreWindow(sdl);
        break;
    // Any other command, SW_SHOW and SW_SHOWNORMAL included, only shows the window.
    default:
        window->applyStyle(window->style() | WS_VISIBLE);
        break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL) {
    // The rectangle is left untouched; only a null pointer fails.
    return rect != nullptr ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    if (live(window) == nullptr) {
        *rect = RECT{};
        return FALSE;
    }
    // The rectangle is the client area placed at its screen origin. Origin (100, 50) and size 640
    // by 480 give (100, 50, 740, 530).
    const POINT origin = originOf(window);
    const POINT size = sizeOf(window);
    *rect = RECT{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    if (live(window) == nullptr) {
        *rect = RECT{};
        return FALSE;
    }
    const POINT size = sizeOf(window);
    *rect = RECT{0, 0, size.x, size.y};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
    if (live(window) == nullptr) {
        return FALSE;
    }
    if ((flags & SWP_NOMOVE) == 0) {
        SDL_SetWindowPosition(window->sdlWindow(), x, y);
    }
    // The size changes only when both cx and cy are positive, so cx 0 leaves the size unchanged.
    // The insert-after handle is ignored.
    if ((flags & SWP_NOSIZE) == 0 && cx > 0 && cy > 0) {
        window->resize(cx, cy);
    }
    // SWP_SHOWWINDOW wins when both show and hide flags are set.
    if ((flags & SWP_SHOWWINDOW) != 0) {
        window->applyStyle(window->style() | WS_VISIBLE);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        window->applyStyle(window->style() & ~WS_VISIBLE);
    }
    return TRUE;
}

LONG GetWindowLongA(HWND window, int index) {
    // Only GWL_STYLE is answered; GWL_EXSTYLE, every other index and a dead handle give 0.
    if (live(window) == nullptr || index != GWL_STYLE) {
        return 0;
    }
    return static_cast<LONG>(window->style());
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    if (live(window) == nullptr || index != GWL_STYLE) {
        return 0;
    }
    const DWORD previous = window->style();
    window->applyStyle(static_cast<DWORD>(value));
    return static_cast<LONG>(previous);
}

ULONG_PTR GetClassLongPtrA(HWND window, int index) {
    if (live(window) == nullptr) {
        return 0;
    }
    if (index == GCL_HCURSOR) {
        return reinterpret_cast<ULONG_PTR>(window->classCursor());
    }
    if (index == GCL_HICON) {
        return reinterpret_cast<ULONG_PTR>(window->classIcon());
    }
    return 0;
}

HMENU GetMenu(HWND window) {
    return live(window) != nullptr ? window->menu() : nullptr;
}

BOOL SetMenu(HWND window, HMENU menu) {
    if (live(window) == nullptr) {
        return FALSE;
    }
    window->setMenu(menu);
    return TRUE;
}

BOOL DestroyMenu(HMENU) {
    return FALSE;
}

HMENU LoadMenuA(HINSTANCE, int) {
    return nullptr;
}

HWND GetForegroundWindow() {
    // Keyboard focus is queried only once video is initialised. No focus, or a focused SDL window
    // that is not in the live list, falls back to the newest live window.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_Window* focus = SDL_GetKeyboardFocus()) {
            if (Window* window = Window::fromSdlId(SDL_GetWindowID(focus))) {
                return window;
            }
        }
    }
    return Window::newest();
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (live(window) == nullptr || point == nullptr) {
        return FALSE;
    }
    // Subtracts the client origin: screen (300, 200) in a window at (100, 50) becomes (200, 150).
    // ClientToScreen below adds it back.
    const POINT origin = originOf(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (live(window) == nullptr || point == nullptr) {
        return FALSE;
    }
    const POINT origin = originOf(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

int GetSystemMetrics(int index) {
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return 0;
    }
    SDL_DisplayMode mode;
    // Reads the desktop mode of display 0; a failed query gives 0, like an unsupported index.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return 0;
    }
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

HINSTANCE GetModuleHandleA(const char*) {
    // The address of a function-local static is the same non-null value on every call.
    static char module;
    return reinterpret_cast<HINSTANCE>(&module);
}
