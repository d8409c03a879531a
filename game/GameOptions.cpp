/*
 * Reads the game's command line into GameOptions. Each argument is looked up in valueCount for how
 * many values follow it, and those values are consumed from the next arguments. The option's field
 * is then set, with whole numbers checked by parsePositive. Parsing stops at the first bad
 * argument and leaves a message; Usage supplies the text shown alongside it.
 */
#include "game/GameOptions.h"

#include <charconv>
#include <cstring>

namespace {

/// Reads a positive whole number; false for anything else.
bool parsePositive(const char* value, int* out) {
    // from_chars accepts no leading '+' or whitespace, and it fails on an empty or out-of-range
    // value. The last == end test rejects trailing text, so "12" gives 12, while "12x" and "0"
    // give false.
    const char* end = value + std::strlen(value);
    const auto [last, error] = std::from_chars(value, end, *out);
    return error == std::errc() && last == end && *out > 0;
}

/// Number of values an option takes; -1 for an unknown option.
int valueCount(const std::string& option) {
    // Names match exactly, so a form such as --frames=5 counts as unknown.
    if (option == "--help")
        return 0;
    if (option == "--frames" || option == "--max-fps" || option == "--present" || option == "--screenshot" ||
        option == "--play" || option == "--record")
        return 1;
    if (option == "--screenshot-every")
        return 2;
    return -1;
}

} // namespace

bool GameOptions::Parse(int argc, const char* const* argv, std::string* message) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const int count = valueCount(option);
        if (count < 0) {
            *message = "unknown option " + option;
            return false;
        }
        // All values must be present: with argv {prog, --frames}, i is 1 and count is 1, so 2 >=
        // argc 2 fails. Whatever follows is taken as the value, even text that looks like an
        // option.
        if (i + count >= argc) {
            *message = count == 2 ? option + " needs two values" : option + " needs a value";
            return false;
        }
        const char* value = count > 0 ? argv[i + 1] : nullptr;
        // Skips past the consumed values so the loop's next step lands on the next option.
        i += count;
        if (option == "--help") {
            help = true;
        } else if (option == "--frames") {
            if (!parsePositive(value, &frames)) {
                *message = std::string("--frames needs a positive number of frames, not ") + value;
                return false;
            }
        } else if (option == "--max-fps") {
            // parsePositive refuses "0", so "0" is let through separately and means unpaced; "00"
            // still fails.
            if (!parsePositive(value, &maxFps) && std::strcmp(value, "0") != 0) {
                *message =
                    std::string("--max-fps needs a number of frames per second (0: unpaced), not ") + value;
                return false;
            }
            if (std::strcmp(value, "0") == 0)
                maxFps = 0;
        } else if (option == "--present") {
            if (std::strcmp(value, "immediate") != 0) {
                *message = std::string("--present knows only immediate, not ") + value;
                return false;
            }
            unpaced = true;
        } else if (option == "--screenshot") {
            screenshot = value;
        } else if (option == "--screenshot-every") {
            if (!parsePositive(value, &screenshotEvery)) {
                *message = std::string("--screenshot-every needs a positive number of frames, not ") + value;
                return false;
            }
            // After the i += count above, i points at the second value, the directory; the first
            // value was the count.
            screenshotDir = argv[i];
        } else if (option == "--play") {
            play = value;
        } else {
            // Only --record can reach this branch, because valueCount rejected every other name.
            record = value;
        }
    }
    return true;
}

const char* GameOptions::Usage() {
    return "usage: olmadra [--play FILE] [--record FILE] [--frames N] [--present immediate]\n"
           "               [--screenshot FILE.png] [--screenshot-every N DIR] [--help]\n"
           "  --play FILE                 play an input file instead of the keyboard and mouse\n"
           "  --record FILE               write everything the player did as an input file\n"
           "  --frames N                  quit after N rendered frames\n"
           "  --present immediate         present without waiting for the display\n"
           "  --screenshot FILE.png       write the last rendered frame as a PNG image\n"
           "  --screenshot-every N DIR    write every Nth frame as DIR/frame-NNNNNN.png\n"
           "  --help                      print this and exit\n"
           "Playing or recording counts time in fixed frames of 1/60 s, so a recording replays\n"
           "exactly. The last line printed is: frames N winner RED|BLUE|none red_down K\n"
           "blue_down K hash H (H: 16 hex digits over the 22 bodies' world matrices).\n";
}
