#include "game/LoadingText.h"

#include "font/PaintCenteredText.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

bool PaintLoadingText(HWND window, const char* text) {
    if (!IsWindow(window)) {
        std::fprintf(stderr, "loading text: no window to paint on\n");
        return false;
    }
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    std::vector<std::uint32_t> argb;
    std::string message;
    if (!PaintCenteredText(text, width, height, &argb, &message)) {
        std::fprintf(stderr, "loading text: %s\n", message.c_str());
        return false;
    }
    // A plain software framebuffer: the accelerated one would put a renderer with its own
    // OpenGL context on the window that the graphics device is about to draw into.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* target = SDL_GetWindowSurface(window->sdlWindow());
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
    const bool painted = target && image && SDL_BlitSurface(image, nullptr, target, nullptr) == 0 &&
                         SDL_UpdateWindowSurface(window->sdlWindow()) == 0;
    if (!painted)
        std::fprintf(stderr, "loading text: cannot paint the window: %s\n", SDL_GetError());
    SDL_FreeSurface(image);
    return painted;
}
