#include "game/GamepadInput.h"

#include "game/GameApp.h"
#include "platform/window/Gamepads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

/// Stick lean (0..1) below which the stick counts as at rest.
constexpr float kDeadZone = 0.25f;
/// Pixels per tick the orbit's drag moves at full lean: a mouse dragged 360 pixels a second.
constexpr float kOrbitPixelsPerTick = 6.0f;
/// Wheel notches per tick at full lean: the zoom of a wheel turned nine notches a second.
constexpr float kZoomNotchesPerTick = 0.15f;
/// The drag starts again from the middle once it is this many pixels away, so that it never
/// reaches the rim of the camera's arcball, where a drag stops turning.
constexpr float kOrbitRestart = 60.0f;

constexpr std::uint32_t kFireButtons = GamepadBit(GamepadButton::A) | GamepadBit(GamepadButton::RightTrigger);

/// A stick axis outside the dead zone, rescaled to -1..1.
float Lean(float axis) {
    const float lean = std::fabs(axis);
    if (lean < kDeadZone)
        return 0.0f;
    return std::copysign((std::min(lean, 1.0f) - kDeadZone) / (1.0f - kDeadZone), axis);
}

/// The lean along one axis: the d-pad's buttons lean fully, else the stick.
float Lean(const GamepadState& pad, GamepadButton negative, GamepadButton positive, float stick) {
    if ((pad.held & GamepadBit(negative)) != 0)
        return -1.0f;
    if ((pad.held & GamepadBit(positive)) != 0)
        return 1.0f;
    return Lean(stick);
}

/// The next stone after the selected one, going step (1 or -1) around the five, that stands; -1
/// when none does.
std::int32_t NextStandingStone(const Match& match, int step) {
    const Side side = match.SideToPlay();
    for (int i = 1; i <= kStonesPerSide; ++i) {
        const int stone =
            ((match.SelectedStone() + step * i) % kStonesPerSide + kStonesPerSide) % kStonesPerSide;
        if (!match.IsDown(side, stone))
            return stone;
    }
    return -1;
}

/// The middle of the back buffer as a mouse message's lParam, moved dx pixels sideways.
LPARAM Middle(const GameApp& app, long dx = 0) {
    return MAKELPARAM(static_cast<int>(app.backBufferDesc.Width / 2) + static_cast<int>(dx),
                      static_cast<int>(app.backBufferDesc.Height / 2));
}

} // namespace

GamepadInput::~GamepadInput() {
    if (started)
        Gamepads::Stop();
}

void GamepadInput::Tick(GameApp& app) {
    selection = -1;
    if (!enabled)
        return;
    if (!started) {
        std::string message;
        if (!Gamepads::Start(&message)) {
            std::fprintf(stderr, "olmadra: %s; the game goes on without them\n", message.c_str());
            enabled = false;
            return;
        }
        started = true;
    }
    const GamepadState pad = Gamepads::Poll();
    pads = pad.pads;
    if (!app.active || !app.match)
        return;
    if (orbiting && !GameApp::rightDrag)
        orbiting = false; // the mouse's right button took the orbit over and ended it
    const auto pressed = [&pad](GamepadButton button) { return (pad.pressed & GamepadBit(button)) != 0; };

    if (pressed(GamepadButton::Back))
        app.help.Toggle();
    if (pressed(GamepadButton::Y))
        app.RestartMatch();
    if (pressed(GamepadButton::LeftShoulder) != pressed(GamepadButton::RightShoulder)) {
        selection = NextStandingStone(*app.match, pressed(GamepadButton::RightShoulder) ? 1 : -1);
        EndOrbit(app);
    }
    if ((pad.pressed & kFireButtons) != 0)
        app.ChargeMatch();
    if ((pad.released & kFireButtons) != 0 && (pad.held & kFireButtons) == 0) {
        app.ReleaseShot();
        EndOrbit(app);
    }
    if (pressed(GamepadButton::B))
        EndOrbit(app);
    const float sideways = Lean(pad, GamepadButton::DpadLeft, GamepadButton::DpadRight, pad.stickX);
    const float down = Lean(pad, GamepadButton::DpadUp, GamepadButton::DpadDown, pad.stickY);
    if (sideways != 0.0f || down != 0.0f)
        Orbit(app, sideways, down);
    if (pressed(GamepadButton::Start))
        app.OpenMenu();
}

void GamepadInput::Orbit(GameApp& app, float sideways, float down) {
    if (!orbiting) {
        if (GameApp::rightDrag)
            return; // the mouse orbits
        app.GameApp::HandleMessage(app.window, WM_RBUTTONDOWN, MK_RBUTTON, Middle(app));
        orbiting = true;
        orbitOffset = 0;
        zoomNotches = 0;
    }
    // Forward wheel notches bring the eye closer: the stick pushed up zooms in.
    zoomNotches -= down * kZoomNotchesPerTick;
    if (std::fabs(zoomNotches) >= 1.0f) {
        const int notches = static_cast<int>(zoomNotches);
        app.camera.OnMessage(app.window, WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA), Middle(app));
        zoomNotches -= static_cast<float>(notches);
    }
    orbitOffset += sideways * kOrbitPixelsPerTick;
    const long moved = std::lround(orbitOffset);
    app.camera.OnMessage(app.window, WM_MOUSEMOVE, MK_RBUTTON, Middle(app, moved));
    if (std::fabs(orbitOffset) > kOrbitRestart) {
        app.camera.OnMessage(app.window, WM_RBUTTONUP, 0, Middle(app, moved));
        app.camera.OnMessage(app.window, WM_RBUTTONDOWN, MK_RBUTTON, Middle(app));
        orbitOffset -= static_cast<float>(moved);
    }
}

void GamepadInput::EndOrbit(GameApp& app) {
    if (!orbiting)
        return;
    orbiting = false;
    app.GameApp::HandleMessage(app.window, WM_RBUTTONUP, 0, Middle(app));
}
