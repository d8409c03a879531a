#pragma once
// Start-up of SDL's video, choosing a driver that works where the program runs.
#include "platform/Result.h"

#include <string>

/// Outcome of InitVideo.
struct VideoStatus {
    HRESULT result = E_FAIL; ///< S_OK when SDL video is initialised
    std::string driver;      ///< the SDL video driver in use ("x11", "wayland", "offscreen", ...)
    std::string message;     ///< on failure: what went wrong and what to do
};

/// Initialises SDL's video and events subsystems once (later calls report the same driver).
/// With no display reachable (DISPLAY and WAYLAND_DISPLAY unset) and SDL_VIDEODRIVER unset, the
/// offscreen driver is chosen. Never waits for a display.
VideoStatus InitVideo();
