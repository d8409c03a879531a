#pragma once
// What a player asked for in a menu; the game carries it out (GameSession::RunMenus).

enum class MenuAction {
    None,         ///< nothing this frame
    Play,         ///< start the match the start menu set up
    Resume,       ///< back to the match
    Restart,      ///< the same match again from the start
    MainMenu,     ///< leave the match for the start menu
    OpenOptions,  ///< open the options screen (the player's settings)
    DeviceDialog, ///< open the device settings dialog (F2)
    Back,         ///< leave the page for the one it was opened from
    Quit,         ///< close the window
};
