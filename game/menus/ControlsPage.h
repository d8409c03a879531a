#pragma once
// The controls page of the settings screen: how the mouse orbits the camera, and the player's keys
// (a KeyBindingPanel). The keys go into the edited settings like every other value; the screen's
// owner applies and saves them.
#include "game/menus/KeyBindingPanel.h"
#include "settings/Settings.h"

#include <optional>

class ControlsPage {
public:
    /// Starts over from the settings' keys (the screen was opened).
    void Open() { keys.reset(); }
    /// Builds the page's rows into the current frame, editing controls in place; true when a
    /// value changed this frame. controlLeft: the x of the controls column in the panel.
    bool Draw(ControlSettings& controls, float controlLeft);
    /// The keys panel while it waits for a key to bind (it takes the key presses then); null
    /// otherwise.
    KeyBindingPanel* Capturing() { return keys && keys->Capturing() ? &*keys : nullptr; }
    /// The keys panel once the page has been drawn; null before.
    KeyBindingPanel* Keys() { return keys ? &*keys : nullptr; }

private:
    std::optional<KeyBindingPanel> keys; ///< made from the settings' keys on the first Draw
};
