#pragma once
// The match's controls on the keyboard, as the player's key bindings say: the stone keys (held,
// polled each tick), the shoot key (down: charge; up: shoot), the restart key, P (the shot
// preview) and H (a suggested shot). Messages between two ticks are kept, in order, for the next
// tick's command. The mouse's part (the camera's orbit and zoom) is the camera's own input.
#include "game/input/KeyBindings.h"
#include "game/input/PlayerCommand.h"
#include "match/Board.h"
#include "platform/window/Messages.h"

#include <array>

class KeyboardMouseInput {
public:
    /// The default keys.
    KeyboardMouseInput();

    /// The rebindable keys read.
    const KeyBindings& Bindings() const { return bindings; }
    /// Reads the keys of these bindings from now on; the device settings' accelerator follows.
    void SetBindings(const KeyBindings& newBindings);

    /// A key message of the match's controls; true when it was one (it is kept for the next tick).
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    /// The tick's command: the acts kept since the last call, in order, and the first stone key held
    /// now (all read as up when active is false: the window is in the background). The kept acts
    /// are gone afterwards.
    PlayerCommand TakeCommand(bool active);
    /// Forgets the acts kept (they were for a match that is no more).
    void Clear() { pending = {}; }
    /// The stone keys as the last TakeCommand read them.
    const std::array<bool, kStonesPerSide>& HeldStoneKeys() const { return stoneKeys; }

private:
    KeyBindings bindings;
    PlayerCommand pending;
    std::array<bool, kStonesPerSide> stoneKeys{};
};
