#pragma once
// The controls page of the settings screen: how the mouse orbits the camera.
#include "settings/Settings.h"

class ControlsPage {
public:
    /// Builds the page's rows into the current frame, editing controls in place; true when a
    /// value changed this frame. controlLeft: the x of the controls column in the panel.
    bool Draw(ControlSettings& controls, float controlLeft);
};
