#pragma once
// The menu Esc opens during a match: resume, restart, settings, back to the start menu, quit.
#include "game/menus/MenuAction.h"

struct ImFont;

class PauseMenu {
public:
    /// The keyboard highlight goes to Resume at the next Draw.
    void Open() { firstFrame = true; }
    /// Builds the menu into the current frame. A network match goes on under it and cannot be
    /// restarted from here (network is true then). Returns Resume, Restart, OpenOptions, MainMenu,
    /// Quit or None.
    MenuAction Draw(ImFont* titleFont, bool network);

private:
    bool firstFrame = true;
};
