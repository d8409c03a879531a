#pragma once
// The game's command line. Without options the game runs as a player starts it; the options
// serve tests and headless runs.
#include <string>

/// Options of the olmadra executable.
struct GameOptions {
    int frames = 0;         ///< quit after this many rendered frames; 0: run until closed
    bool unpaced = false;   ///< present without waiting for the display (--present immediate)
    std::string screenshot; ///< PNG file that receives the last rendered frame; empty: none

    /// Reads argv[1..argc-1]. False, with *message saying what is wrong, for an unknown option,
    /// a missing or bad value; the fields read so far stay set.
    bool Parse(int argc, const char* const* argv, std::string* message);
    /// One line per option, for the message after a parse failure.
    static const char* Usage();
};
