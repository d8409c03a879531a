/*
 * Paints a one-line loading message on a window before the graphics device takes it over.
 * PaintCenteredText lays the text out for the window's client size and returns its ARGB pixels and
 * position. SDL then fills the window's software surface with white, copies the text onto it and
 * shows it at once. Each failure prints a reason to standard error and returns false.
 */
#include "game/app/LoadingText.h"

#include "font/PaintCenteredText.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>

bool PaintLoadingText(HWND window, const char* text) {
    if (!IsWindow(window)) {
        std::fprintf(stderr, "loading text: no window to paint on\n");
        return false;
    }
    RECT client;
    GetClientRect(window, &client);
    CenteredText box;
    std::string message;
    // The layout fills box with the pixels and the top-left position that centre the text in the
    // client area.
    if (!PaintCenteredText(text, client.right - client.left, client.bottom - client.top, &box, &message)) {
        std::fprintf(stderr, "loading text: %s\n", message.c_str());
        return false;
    }
    // A plain software framebuffer: the accelerated one would put a renderer with its own
    // OpenGL context on the window that the graphics device is about to draw into.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* target = SDL_GetWindowSurface(window->sdlWindow());
    // The surface wraps box.argb without copying it, so box must outlive image. The row pitch is
    // four bytes per pixel.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(box.argb.data(), box.width, box.height, 32,
                                                            box.width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect where{box.x, box.y, box.width, box.height};
    // The chain stops at the first failure, so nothing is shown unless the fill, the copy and the
    // update all succeed.
    const bool painted = target && image &&
                         SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 255, 255, 255)) == 0 &&
                         SDL_BlitSurface(image, nullptr, target, &where) == 0 &&
                         SDL_UpdateWindowSurface(window->sdlWindow()) == 0;
    if (!painted)
        std::fprintf(stderr, "loading text: cannot paint the window: %s\n", SDL_GetError());
    // The wrapper is freed here; the pixels stay owned by box. Freeing a null surface does nothing
    // in SDL.
    SDL_FreeSurface(image);
    return painted;
}
