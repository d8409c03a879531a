#pragma once
// The game as the command line runs it: GameApp with the run options on top.
#include "game/GameApp.h"
#include "game/GameOptions.h"

#include <cstdint>
#include <string>
#include <vector>

class GameSession : public GameApp {
public:
    /// The game with the options' presentation; the frame limit and the screenshot act while
    /// it runs.
    explicit GameSession(const GameOptions& options);

    /// The shell's statistics; then keeps the frame for the screenshot and closes the window
    /// once the frame limit is reached. Runs after each rendered frame, before it is presented.
    void UpdateFrameStats() override;
    /// Writes the last kept frame, opaque, to the options' screenshot file. False, with *message saying
    /// why, when no frame was kept or the file cannot be written.
    bool WriteScreenshot(std::string* message) const;

    /// Frames rendered so far.
    int FramesRendered() const { return framesRendered; }

private:
    GameOptions options;
    int framesRendered = 0;
    std::vector<std::uint8_t> lastFrame; ///< RGBA rows of the last kept frame
    UINT lastWidth = 0;
    UINT lastHeight = 0;
};
