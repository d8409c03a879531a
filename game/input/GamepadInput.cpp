#include "game/input/GamepadInput.h"

#include "game/app/ErrorLine.h"
#include "match/Match.h"
#include "platform/window/Gamepads.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

/// Stick lean (0..1) below which the stick counts as at rest.
constexpr float kDeadZone = 0.25f;
/// Pixels per tick the orbit's drag moves at full lean: a mouse dragged 360 pixels a second.
constexpr float kOrbitPixelsPerTick = 6.0f;
/// Wheel notches per tick at full lean: the zoom of a wheel turned nine notches a second.
constexpr float kZoomNotchesPerTick = 0.15f;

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

} // namespace

GamepadInput::~GamepadInput() {
    if (started)
        Gamepads::Stop();
}

PlayerCommand GamepadInput::Poll(bool active, const Match* match) {
    PlayerCommand command;
    if (!enabled)
        return command;
    if (!started) {
        std::string message;
        if (!Gamepads::Start(&message)) {
            ReportLine(message + "; the game goes on without them");
            enabled = false;
            return command;
        }
        started = true;
    }
    const GamepadState pad = Gamepads::Poll();
    pads = pad.pads;
    if (!active || !match)
        return command;
    const auto pressed = [&pad](GamepadButton button) { return (pad.pressed & GamepadBit(button)) != 0; };

    if (pressed(GamepadButton::Back))
        command.Add(PlayerAct::ToggleHelp);
    if (pressed(GamepadButton::Y))
        command.Add(PlayerAct::Restart);
    if (pressed(GamepadButton::LeftShoulder) != pressed(GamepadButton::RightShoulder)) {
        command.selectStone = NextStandingStone(*match, pressed(GamepadButton::RightShoulder) ? 1 : -1);
        command.Add(PlayerAct::StopOrbit);
    }
    if ((pad.pressed & kFireButtons) != 0)
        command.Add(PlayerAct::Charge);
    if ((pad.released & kFireButtons) != 0 && (pad.held & kFireButtons) == 0) {
        command.Add(PlayerAct::Fire);
        command.Add(PlayerAct::StopOrbit);
    }
    if (pressed(GamepadButton::B))
        command.Add(PlayerAct::StopOrbit);
    const float sideways = Lean(pad, GamepadButton::DpadLeft, GamepadButton::DpadRight, pad.stickX);
    const float down = Lean(pad, GamepadButton::DpadUp, GamepadButton::DpadDown, pad.stickY);
    if (sideways != 0.0f || down != 0.0f) {
        command.orbit = true;
        command.orbitPixels = sideways * kOrbitPixelsPerTick;
        // Forward wheel notches bring the eye closer: the stick pushed up zooms in.
        command.zoomNotches = -down * kZoomNotchesPerTick;
    }
    if (pressed(GamepadButton::Start))
        command.Add(PlayerAct::OpenMenu);
    return command;
}
