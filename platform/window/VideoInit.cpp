/*
 * Starts SDL's video and event subsystems once and reports the driver in use. When no driver is
 * named and no display variable is set, it picks the offscreen driver first; on failure it returns
 * E_FAIL with a message naming the driver and a remedy.
 */
#include "platform/window/VideoInit.h"

#include <SDL.h>

#include <cstdlib>

namespace {

// A variable that is set but empty counts as unset.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

VideoStatus InitVideo() {
    VideoStatus status;
    // When video is already running, the hints and start-up are skipped and only the current
    // driver is reported.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        const bool driverChosen = isSet("SDL_VIDEODRIVER");
        if (!driverChosen && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        }
        // The program decides when to end; closing its last window is a WM_CLOSE like any other.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            const char* driver = std::getenv("SDL_VIDEODRIVER");
            status.message =
                std::string("cannot start SDL video") +
                (driver != nullptr ? std::string(" with SDL_VIDEODRIVER=") + driver : std::string()) + ": " +
                SDL_GetError() +
                "; set SDL_VIDEODRIVER=offscreen to run without a display, or point DISPLAY at "
                "a running X server";
            return status;
        }
    }
    // A null driver name is reported as an empty string.
    const char* driver = SDL_GetCurrentVideoDriver();
    status.driver = driver != nullptr ? driver : "";
    status.result = S_OK;
    return status;
}
