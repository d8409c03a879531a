#pragma once
// The game's controls on a gamepad. Any pad plugged in drives the side to play, through the same
// calls as the keyboard and the mouse:
//   left stick or d-pad             orbit the camera: sideways as dragging with the right button
//                                   does, up and down as the wheel zooms; the orbit stays when the
//                                   stick is let go
//   B                               the camera follows the stone again, as releasing the right button
//   left / right shoulder           the previous / next stone of the side to play that stands
//   right trigger or A              held: charge; released: shoot (as the shoot key); the camera
//                                   then follows the stone again
//   Y                               restart after a win (as the restart key)
//   Back                            show or hide the help (as F1)
//   Start                           GameApp::OpenMenu (as Esc)
#include <cstdint>

class GameApp;

class GamepadInput {
public:
    GamepadInput() = default;
    /// Stops the pads when this object started them.
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    /// Reads the pads and acts on the game; called by GameApp::Tick once per tick right after
    /// the keys are read, before the match's tick. The first call starts the pads. Nothing while
    /// the shell is inactive (what went down or up meanwhile is dropped) or before the match
    /// exists.
    void Tick(GameApp& app);

    /// The stone a shoulder chose this tick (for TickInput::selectStone); -1 when none did.
    std::int32_t Selection() const { return selection; }
    /// True while the pad orbits the camera.
    bool Orbiting() const { return orbiting; }
    /// Game controllers open at the last tick.
    int Pads() const { return pads; }

    bool enabled = true; ///< false: the pads are not read (played and recorded runs)

private:
    /// Orbits by a sideways lean and zooms by a downward one (each -1..1), starting the orbit.
    void Orbit(GameApp& app, float sideways, float down);
    void EndOrbit(GameApp& app);

    bool started = false;
    bool orbiting = false;
    float orbitOffset = 0; ///< pixels the orbit's drag has moved from the middle of the screen
    float zoomNotches = 0; ///< wheel notches of the zoom not sent yet
    std::int32_t selection = -1;
    int pads = 0;
};
