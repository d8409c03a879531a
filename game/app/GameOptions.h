#pragma once
// The game's command line. Without options the game runs as a player starts it; the options
// serve tests, recorded matches and headless runs.
#include "ai/ComputerLevel.h"
#include "game/app/MatchSetup.h"

#include <cstdint>
#include <optional>
#include <string>

/// Options of the olmadra executable.
struct GameOptions {
    int frames = 0;       ///< quit after this many rendered frames; 0: run until closed
    bool unpaced = false; ///< present without waiting for the display (--present immediate)
    int maxFps = -1; ///< at most this many rendered frames per second; 0: unpaced; -1: the display's pace
    std::string screenshot;    ///< PNG file that receives the last rendered frame; empty: none
    int screenshotEvery = 0;   ///< write every this many frames a numbered PNG; 0: none
    std::string screenshotDir; ///< folder of the numbered PNG files of screenshotEvery
    std::string play;          ///< input file played in place of the keyboard and mouse; empty: none
    std::string record;        ///< input file that receives everything the player did; empty: none
    bool help = false;         ///< print the usage and exit
    /// The seats --red, --blue, --host and --join give.
    MatchSetup seats;
    std::uint64_t seed = 1;  ///< seeds the computer players (--seed N)
    bool twoPlayers = false; ///< two players share the computer (--two-players)
    bool menus = false;      ///< the start and pause menus also in a played or recorded run (--menus)

    /// Reads argv[1..argc-1]. False, with *message saying what is wrong, for an unknown option,
    /// a missing or bad value; the fields read so far stay set.
    bool Parse(int argc, const char* const* argv, std::string* message);
    /// Makes sure the run can write its outputs before the game starts: screenshotDir is created
    /// when missing, then the folders of record and screenshot (which may be screenshotDir) must
    /// exist and be writable. False, with *message naming the option and the path, when an output
    /// cannot be written.
    bool PrepareOutputs(std::string* message) const;
    /// True when the run counts time in fixed frames (playing or recording), so that a recorded
    /// run replays exactly.
    bool FixedFrameTime() const { return !play.empty() || !record.empty(); }
    /// The match the command line chose: --two-players, --red, --blue, --host or --join; none
    /// when it chose no mode, so that the start menu asks.
    std::optional<MatchSetup> ChosenMatch() const;
    /// True when the run has the start and pause menus: an interactive run (neither played nor
    /// recorded), or any run with --menus. Without them Esc closes the window.
    bool MenusShown() const { return menus || !FixedFrameTime(); }
    /// The help text: usage, one line per option, the input-file format and the result line.
    static std::string Usage();
};
