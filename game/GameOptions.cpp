#include "game/GameOptions.h"

#include <charconv>
#include <cstring>

bool GameOptions::Parse(int argc, const char* const* argv, std::string* message) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option != "--frames" && option != "--present" && option != "--screenshot") {
            *message = "unknown option " + option;
            return false;
        }
        if (!value) {
            *message = option + " needs a value";
            return false;
        }
        ++i;
        if (option == "--frames") {
            const char* end = value + std::strlen(value);
            const auto [last, error] = std::from_chars(value, end, frames);
            if (error != std::errc() || last != end || frames <= 0) {
                *message = std::string("--frames needs a positive number of frames, not ") + value;
                return false;
            }
        } else if (option == "--present") {
            if (std::strcmp(value, "immediate") != 0) {
                *message = std::string("--present knows only immediate, not ") + value;
                return false;
            }
            unpaced = true;
        } else {
            screenshot = value;
        }
    }
    return true;
}

const char* GameOptions::Usage() {
    return "usage: olmadra [--frames N] [--present immediate] [--screenshot FILE.png]\n"
           "  --frames N              quit after N rendered frames\n"
           "  --present immediate     present without waiting for the display\n"
           "  --screenshot FILE.png   write the last rendered frame as a PNG image\n";
}
