#pragma once
// The game's controls on a gamepad. Any pad plugged in plays the side to play; each tick's presses
// and leans become a PlayerCommand like the keyboard's:
//   left stick or d-pad             orbit the camera: sideways as dragging with the right button
//                                   does, up and down as the wheel zooms; the orbit stays when the
//                                   stick is let go
//   B                               the camera follows the stone again, as releasing the right button
//   left / right shoulder           the previous / next stone of the side to play that stands
//   right trigger or A              held: charge; released: shoot (as the shoot key); the camera
//                                   then follows the stone again
//   Y                               restart after a win (as the restart key)
//   Back                            show or hide the help (as F1)
//   Start                           what Esc does
#include "game/input/PlayerCommand.h"

class Match;

class GamepadInput {
public:
    GamepadInput() = default;
    /// Stops the pads when this object started them.
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    /// Reads the pads: the tick's command for match (whose side to play and standing stones the
    /// shoulders choose from). The first call starts the pads. An empty command while the window
    /// is in the background (active false: what went down or up meanwhile is dropped), without a
    /// match, or when the pads are not read.
    PlayerCommand Poll(bool active, const Match* match);

    /// Game controllers open at the last Poll.
    int Pads() const { return pads; }

    bool enabled = true; ///< false: the pads are not read (played and recorded runs)

private:
    bool started = false;
    int pads = 0;
};
