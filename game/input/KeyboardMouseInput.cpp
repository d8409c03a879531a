/*
 * Turns the keyboard into PlayerCommands. HandleMessage queues acts from window key messages into
 * pending. TakeCommand, once per tick, hands that queue over, clears it and adds the stone
 * selection read from the live key state. SetBindings also moves the device-settings accelerator
 * to the bound key.
 */
#include "game/input/KeyboardMouseInput.h"

#include "platform/window/Accelerators.h"
#include "platform/window/Keyboard.h"

namespace {

constexpr ControlAction kSelectActions[kStonesPerSide] = {ControlAction::Select1, ControlAction::Select2,
                                                          ControlAction::Select3, ControlAction::Select4,
                                                          ControlAction::Select5};

/// True for the first WM_KEYDOWN of a press, not its auto-repeats.
bool FirstPress(LPARAM lParam) {
    // Bit 30 of a WM_KEYDOWN lParam is set when the key was already down, as it is on
    // auto-repeats.
    return (lParam & (1 << 30)) == 0;
}

} // namespace

KeyboardMouseInput::KeyboardMouseInput() {
    SetBindings(KeyBindings());
}

void KeyboardMouseInput::SetBindings(const KeyBindings& newBindings) {
    bindings = newBindings;
    SetAcceleratorKey(LoadAcceleratorsA(nullptr, IDR_ACCELERATORS), static_cast<WORD>(IDM_CHANGEDEVICE),
                      bindings.Key(ControlAction::Settings));
}

bool KeyboardMouseInput::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto is = [wParam, this](ControlAction action) {
        return wParam == static_cast<WPARAM>(bindings.Key(action));
    };
    if (message == WM_KEYDOWN) {
        // Shoot and Restart are not filtered for repeats, so holding Shoot adds Charge again on
        // every auto-repeat.
        if (is(ControlAction::Shoot))
            pending.Add(PlayerAct::Charge);
        else if (is(ControlAction::Restart))
            pending.Add(PlayerAct::Restart);
        else if (wParam == 'P' && FirstPress(lParam))
            pending.Add(PlayerAct::TogglePreview);
        else if (wParam == 'H' && FirstPress(lParam))
            pending.Add(PlayerAct::AskHint);
        else
            return false;
        return true;
    }
    if (message == WM_KEYUP && is(ControlAction::Shoot)) {
        pending.Add(PlayerAct::Fire);
        return true;
    }
    return false;
}

PlayerCommand KeyboardMouseInput::TakeCommand(bool active) {
    PlayerCommand command = pending;
    pending = {};
    // The select keys are read with GetAsyncKeyState rather than from messages and are forced
    // false while inactive, so keys held while the window is in the background select nothing.
    for (int i = 0; i < kStonesPerSide; ++i)
        stoneKeys[static_cast<std::size_t>(i)] =
            active && (GetAsyncKeyState(bindings.Key(kSelectActions[i])) & KEY_HELD) != 0;
    // The lowest held stone wins: holding 2 and 4 selects index 1.
    for (int i = 0; i < kStonesPerSide; ++i)
        if (stoneKeys[static_cast<std::size_t>(i)]) {
            command.selectStone = i;
            break;
        }
    return command;
}
