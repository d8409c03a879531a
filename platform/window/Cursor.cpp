/*
 * Implements the cursor, icon and mouse calls over SDL. The built-in images are built once into
 * function-local statics, and their addresses serve as handles. GetIconInfo instead hands out
 * freshly allocated DibBitmap copies, which DeleteObject frees. The current cursor and the capture
 * window live in function-local statics. SDL is only touched once its video subsystem is
 * initialised. Cursor position prefers the last mouse event recorded by SdlEventTranslator, which
 * holds client coordinates, and falls back to SDL's global mouse state.
 */
#include "platform/window/Cursor.h"

#include "platform/window/SdlEventTranslator.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Both built-in images are 32 by 32, and their masks are indexed row * imageSize + x.
constexpr int imageSize = 32;

/// The arrow: 'X' black outline, '.' white body, anything else (or past a row's end) transparent.
constexpr const char* arrowArt[] = {
    "X",         "XX",        "X.X",        "X..X",        "X...X",        "X....X",      "X.....X",
    "X......X",  "X.......X", "X........X", "X.........X", "X......XXXXX", "X...X..X",    "X..XX..X",
    "X.X  X..X", "XX   X..X", "X     X..X", "      X..X",  "       X..X",  "       X..X", "        XX",
};

CursorImage makeArrow() {
    // AND true means transparent, so the columns past each art row, and the rows below the art,
    // stay transparent.
    std::vector<bool> andMask(imageSize * imageSize, true);
    std::vector<bool> xorMask(imageSize * imageSize, false);
    int row = 0;
    for (const char* line : arrowArt) {
        for (int x = 0; line[x] != '\0'; ++x) {
            const std::size_t i = static_cast<std::size_t>(row) * imageSize + x;
            // For row 3, "X..X" gives black outline pixels at x 0 and 3 (AND false, XOR false) and
            // a white body at x 1 and 2 (XOR true).
            if (line[x] == 'X' || line[x] == '.') {
                andMask[i] = false;
                xorMask[i] = line[x] == '.';
            }
        }
        ++row;
    }
    // The hot spot (0, 0) is the arrow's tip, the first 'X'.
    return CursorImage::monochrome(imageSize, imageSize, std::move(andMask), std::move(xorMask), 0, 0, false);
}

/// The program's icon: a green slime drop with two eyes on a transparent ground.
CursorImage makeIcon() {
    std::vector<std::uint32_t> argb(imageSize * imageSize, 0);
    for (int y = 0; y < imageSize; ++y) {
        for (int x = 0; x < imageSize; ++x) {
            const float dx = static_cast<float>(x) - 15.5f;
            const float dy = static_cast<float>(y) - 18.0f;
            // Vertical distance is weighted 0.6 above the centre and 1.6 below it. At dx 0, dy -13
            // gives 10.1, inside the 13 radius, while dy +13 gives 16.4, outside: the drop reaches
            // up to row 5 but ends well before row 31.
            const float distance = std::sqrt(dx * dx + dy * dy * (dy < 0 ? 0.6f : 1.6f));
            if (distance > 13.0f) {
                continue;
            }
            // Green runs from 220 at the centre to 120 at the rim; at distance 6.5 it is 170.
            const auto shade = static_cast<std::uint32_t>(120 + 100 * (1.0f - distance / 13.0f));
            std::uint32_t pixel = 0xFF000000u | (40u << 16) | (shade << 8) | 60u;
            // The eyes are two 3 by 5 blocks at columns 10–12 and 19–21, rows 15–19. They are only
            // drawn where the drop is, because outside pixels were skipped above.
            const bool eye = (y >= 15 && y <= 19) && ((x >= 10 && x <= 12) || (x >= 19 && x <= 21));
            if (eye) {
                pixel = 0xFF101010u;
            }
            argb[static_cast<std::size_t>(y) * imageSize + x] = pixel;
        }
    }
    // The hot spot is the centre, (16, 16), and the image is marked as an icon.
    return CursorImage::colour(imageSize, imageSize, std::move(argb), imageSize / 2, imageSize / 2, true);
}

HCURSOR& currentCursor() {
    static HCURSOR cursor = nullptr;
    return cursor;
}

HWND& captureWindow() {
    static HWND window = nullptr;
    return window;
}

bool videoReady() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE, int resourceId) {
    // The image is built on the first call, so every call returns the same address as its handle.
    static const CursorImage arrow = makeArrow();
    return resourceId == IDC_ARROW ? &arrow : nullptr;
}

HICON LoadIconA(HINSTANCE, int resourceId) {
    static const CursorImage icon = makeIcon();
    // All three icon ids share one image.
    return resourceId == IDI_OLMADRA || resourceId == IDI_APPLICATION || resourceId == IDI_WINLOGO ? &icon
                                                                                                   : nullptr;
}

BOOL GetIconInfo(HICON image, ICONINFO* info) {
    if (image == nullptr || info == nullptr) {
        return FALSE;
    }
    info->fIcon = image->isIcon() ? TRUE : FALSE;
    info->xHotspot = static_cast<DWORD>(image->hotSpot().x);
    info->yHotspot = static_cast<DWORD>(image->hotSpot().y);
    // Each call allocates new bitmaps. The image itself is not handed out.
    info->hbmMask = image->makeMaskBitmap();
    info->hbmColor = image->makeColourBitmap();
    return TRUE;
}

int GetObjectA(HBITMAP bitmap, int size, void* out) {
    if (bitmap == nullptr || out == nullptr || size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    BITMAP description;
    description.bmWidth = bitmap->width();
    description.bmHeight = bitmap->height();
    // Rows have no padding: 4 bytes per pixel, 128 bytes for a 32-wide bitmap.
    description.bmWidthBytes = bitmap->width() * 4;
    description.bmPlanes = 1;
    description.bmBitsPixel = 32;
    std::memcpy(out, &description, sizeof(BITMAP));
    return static_cast<int>(sizeof(BITMAP));
}

int GetDIBits(HBITMAP bitmap, UINT startScan, UINT lines, std::uint32_t* bits) {
    if (bitmap == nullptr || bits == nullptr || startScan >= static_cast<UINT>(bitmap->height())) {
        return 0;
    }
    const UINT copied = std::min(lines, static_cast<UINT>(bitmap->height()) - startScan);
    const std::size_t width = static_cast<std::size_t>(bitmap->width());
    // Pixels are stored bottom-up, so starting startScan rows from the bottom is just an offset of
    // startScan * width.
    std::copy_n(bitmap->pixels().begin() + static_cast<std::ptrdiff_t>(startScan * width), copied * width,
                bits);
    return static_cast<int>(copied);
}

BOOL DeleteObject(HBITMAP bitmap) {
    if (bitmap == nullptr) {
        return FALSE;
    }
    delete bitmap;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = currentCursor();
    currentCursor() = cursor;
    // Without video only the stored handle changes.
    if (videoReady()) {
        if (cursor == nullptr) {
            SDL_ShowCursor(SDL_DISABLE);
        } else {
            SDL_Cursor* shape = cursor->sdlCursor();
            // When the image's SDL cursor can't be built, SDL's default cursor is shown rather
            // than none.
            SDL_SetCursor(shape != nullptr ? shape : SDL_GetDefaultCursor());
            SDL_ShowCursor(SDL_ENABLE);
        }
    }
    return previous;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) {
        return FALSE;
    }
    HWND window = nullptr;
    POINT client;
    // The recorded position is client-relative, so it is converted through the window it came
    // from.
    if (SdlEventTranslator::lastMouse(&window, &client)) {
        *point = client;
        return ClientToScreen(window, point);
    }
    if (!videoReady()) {
        *point = POINT{};
        return FALSE;
    }
    int x = 0;
    int y = 0;
    // The global mouse state is already in screen coordinates.
    SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    HWND window = nullptr;
    POINT client;
    // Before any mouse event has been seen, the foreground window is used.
    if (!SdlEventTranslator::lastMouse(&window, &client)) {
        window = GetForegroundWindow();
    }
    if (window == nullptr) {
        return FALSE;
    }
    POINT target{x, y};
    ScreenToClient(window, &target);
    SDL_WarpMouseInWindow(window->sdlWindow(), target.x, target.y);
    // The recorded position is updated so that GetCursorPos reports the new position at once.
    SdlEventTranslator::setLastMouse(window, target);
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    if (!videoReady()) {
        return FALSE;
    }
    if (rect == nullptr) {
        // Null lifts the confinement on every window, not only the foreground one.
        for (Window* window : Window::all()) {
            SDL_SetWindowMouseRect(window->sdlWindow(), nullptr);
        }
        return TRUE;
    }
    HWND window = GetForegroundWindow();
    if (window == nullptr) {
        return FALSE;
    }
    POINT topLeft{rect->left, rect->top};
    ScreenToClient(window, &topLeft);
    // Only the corner is converted; width and height carry over. A screen rect from (100, 50) to
    // (740, 530) becomes 640 by 480 at the converted corner.
    const SDL_Rect area{topLeft.x, topLeft.y, rect->right - rect->left, rect->bottom - rect->top};
    return SDL_SetWindowMouseRect(window->sdlWindow(), &area) == 0 ? TRUE : FALSE;
}

HWND SetCapture(HWND window) {
    const HWND previous = GetCapture();
    // A window that is not live clears the capture, and the previous holder is still returned.
    captureWindow() = Window::isLive(window) ? window : nullptr;
    if (captureWindow() != nullptr && videoReady()) {
        SDL_CaptureMouse(SDL_TRUE);
    }
    return previous;
}

BOOL ReleaseCapture() {
    captureWindow() = nullptr;
    if (videoReady()) {
        SDL_CaptureMouse(SDL_FALSE);
    }
    return TRUE;
}

HWND GetCapture() {
    // A capture window destroyed since SetCapture is reported as null, though the stored handle is
    // not cleared.
    return Window::isLive(captureWindow()) ? captureWindow() : nullptr;
}
