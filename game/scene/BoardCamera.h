#pragma once
// The game's camera over the board: it follows the selected stone of the side to play from high
// above the board's centre, orbits around it while the right mouse button (or a gamepad's stick)
// turns it, and looks along the computer's aim while the computer aims. The one place the device's
// view and projection are set (ApplyTo): the game applies them once the camera has moved for a
// tick, for the board under a menu, and for a frame drawn between ticks.
#include "camera/OrbitCamera.h"
#include "game/input/OrbitControl.h"
#include "game/input/PlayerCommand.h"
#include "platform/window/Messages.h"

class Direct3DDevice;

class BoardCamera {
public:
    /// The camera looks at this far above the stone's frame, scene units.
    static constexpr float kLookAbove = 5.0f;
    /// The height of the eye over the board's centre while the camera follows a stone.
    static constexpr float kFollowHeight = 100.0f;

    /// The camera's set-up for a back buffer of width by height pixels: eye (0, 50, 0) at the
    /// board's centre, lens (pi/4, near 1, far 300), speeds, movement keys, the arcball's screen,
    /// distance 15 (5 to 50) and bounds of +-2000.
    void Restore(UINT width, UINT height);
    /// The camera sees every window message first: its movement keys, the wheel, and the drag of
    /// the right button (scaled and mirrored as the player's mouse settings say). The right button
    /// going down starts an orbit (the follow stops); going up ends it and resets the view, so the
    /// follow resumes.
    void HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// One tick of the camera (1/60 s): movement keys, wheel and arcball.
    void Advance();
    /// Rebuilds the view where the camera stands, without moving it (while the game stands still).
    void Hold();

    /// Looks from high above the board's centre at kLookAbove over stone (a point of the board).
    void Follow(const D3DXVECTOR3& stone);
    /// Looks from aim's eye at kLookAbove over its stone.
    void LookAlong(const CameraAim& aim);
    /// A pad's stick leans: the orbit turns by pixels of drag sideways and zooms by wheel notches
    /// (fractions add up). Starts the orbit unless the mouse orbits; the orbit stays when the
    /// stick is let go.
    void PadOrbit(float pixels, float zoomNotches);
    /// Ends an orbit the pad started (nothing otherwise): the camera follows the stone again.
    void StopPadOrbit();

    /// True while the camera orbits instead of following: the right button is held or a pad turned it.
    bool Orbiting() const { return orbiting; }
    /// True while a pad's orbit runs.
    bool PadOrbiting() const { return padOrbiting; }
    D3DXVECTOR3 Eye() const { return camera.Eye(); }
    D3DXVECTOR3 Target() const { return camera.Target(); }
    /// The player's mouse settings on the orbit.
    OrbitControl& MouseSettings() { return mouse; }

    /// Sets the device's view and projection to the camera's.
    void ApplyTo(Direct3DDevice* device) const;

private:
    /// Ends the orbit and puts the view back, as the right button going up.
    void EndOrbit();
    /// Client pixels of the middle of the screen, dx to the right.
    int MiddleX(long dx = 0) const { return static_cast<int>(width / 2) + static_cast<int>(dx); }
    int MiddleY() const { return static_cast<int>(height / 2); }

    OrbitCamera camera;
    OrbitControl mouse;
    bool orbiting = false;    ///< the follow is suspended
    bool padOrbiting = false; ///< a pad started the orbit running
    float padOffset = 0;      ///< pixels the pad's drag has moved from the middle of the screen
    float padZoom = 0;        ///< wheel notches of the pad's zoom not given yet
    UINT width = 0;           ///< the back buffer's
    UINT height = 0;
};
