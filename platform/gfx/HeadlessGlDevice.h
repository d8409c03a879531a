#pragma once
// A hidden SDL window with an OpenGL device on it, for tests, benchmarks and tools that render
// without a display. Owns both: the device goes first, then the window. The SDL video subsystem,
// once started here, stays up for the rest of the process (other windows may share it).
#include "platform/gfx/Direct3DDevice.h"

#include <cstdint>
#include <string>

struct SDL_Window;

class HeadlessGlDevice {
public:
    HeadlessGlDevice() = default;
    HeadlessGlDevice(const HeadlessGlDevice&) = delete;
    HeadlessGlDevice& operator=(const HeadlessGlDevice&) = delete;
    ~HeadlessGlDevice();

    /// The usual headless frame: a width by height X8R8G8B8 back buffer with a D24S8 depth
    /// buffer, presented unpaced.
    static D3DPRESENT_PARAMETERS Parameters(UINT width, UINT height);

    /// Opens a hidden width by height window (with the "offscreen" video driver when
    /// SDL_VIDEODRIVER is unset) and creates the device on it with params and hardware vertex
    /// processing. On failure nothing is kept, the result is D3DERR_NOTAVAILABLE (no video, no
    /// window) or CreateGlDevice's, and *message (when given) says why.
    HRESULT Open(int width, int height, const D3DPRESENT_PARAMETERS& params, std::string* message = nullptr);
    /// Replaces the device with a new one created with params on the same window; on failure
    /// there is no device and *message (when given) says why.
    HRESULT CreateDevice(const D3DPRESENT_PARAMETERS& params, std::string* message = nullptr);
    /// Drops this object's reference on the device; returns the references left (0: the device
    /// is gone, as it must be when every resource has been released).
    std::uint32_t ReleaseDevice();

    /// The device (no reference added), or null.
    Direct3DDevice* Device() const { return device; }
    /// The window, or null.
    SDL_Window* Window() const { return window; }

private:
    SDL_Window* window = nullptr;
    Direct3DDevice* device = nullptr;
};
