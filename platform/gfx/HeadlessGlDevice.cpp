/*
 * Owns a hidden SDL window and the GL device created on it, opening the window before the device
 * and tearing down the device before the window. Open starts SDL video if needed, makes the window
 * and then the device, and drops the window again if the device fails. CreateDevice replaces only
 * the device.
 */
#include "platform/gfx/HeadlessGlDevice.h"

#include "platform/gfx/GlDevice.h"

#include <SDL.h>

HeadlessGlDevice::~HeadlessGlDevice() {
    // The device is released while its window still exists.
    ReleaseDevice();
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
}

D3DPRESENT_PARAMETERS HeadlessGlDevice::Parameters(UINT width, UINT height) {
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
}

HRESULT HeadlessGlDevice::Open(int width, int height, const D3DPRESENT_PARAMETERS& params,
                               std::string* message) {
    ReleaseDevice();
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // An overwrite flag of 0 keeps an SDL_VIDEODRIVER the user has already set; only an unset
        // variable becomes offscreen.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (message != nullptr) {
                *message = std::string("cannot start video: ") + SDL_GetError() +
                           " (set SDL_VIDEODRIVER to a driver that works here; offscreen needs no display)";
            }
            return D3DERR_NOTAVAILABLE;
        }
    }
    window = SDL_CreateWindow("headless", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        if (message != nullptr) {
            *message = std::string("cannot create a hidden OpenGL window: ") + SDL_GetError();
        }
        return D3DERR_NOTAVAILABLE;
    }
    const HRESULT hr = CreateDevice(params, message);
    if (FAILED(hr)) {
        // The window is dropped too, so a failed Open leaves neither window nor device.
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    return hr;
}

HRESULT HeadlessGlDevice::CreateDevice(const D3DPRESENT_PARAMETERS& params, std::string* message) {
    // The old device is released first, so a failed creation leaves no device rather than the old
    // one.
    ReleaseDevice();
    if (window == nullptr) {
        if (message != nullptr) {
            *message = "no window to create the device on (call Open first)";
        }
        return D3DERR_INVALIDCALL;
    }
    return CreateGlDevice(window, params, D3DCREATE_HARDWARE_VERTEXPROCESSING, &device, message);
}

std::uint32_t HeadlessGlDevice::ReleaseDevice() {
    if (device == nullptr) {
        return 0;
    }
    const std::uint32_t left = device->Release();
    // The pointer is cleared even when references remain, because this object no longer holds one.
    device = nullptr;
    return left;
}
