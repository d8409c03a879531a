#pragma once
// The game's menus and the way between them: the start menu, the pause menu and the options
// screen (the player's settings), one shown at a time over the picture. Each way in is one call
// (OpenStartMenu, OpenPauseMenu, OpenOptions, Back), so any input (Esc, a gamepad's Start or B) reaches them
// the same way. The owner feeds input, runs a frame per drawn frame and carries out what Frame
// returns; it owns the settings and saves them.
#include "game/menus/MenuView.h"
#include "game/menus/OptionsScreen.h"
#include "game/menus/PauseMenu.h"
#include "game/menus/StartMenu.h"

class GameMenus {
public:
    /// What is shown.
    enum class Screen { None, Start, Pause, Options };

    /// The start menu with the computer level offered first (PlaySettings::computerLevel).
    void OpenStartMenu(int computerLevel);
    /// The pause menu of a match.
    void OpenPauseMenu();
    /// The options screen over a copy of settings; Back returns to the menu it was opened from.
    void OpenOptions(const Settings& settings);
    /// Nothing shown: back to the match.
    void Close();
    /// Esc: from a page to the one it was opened from, from the pause menu back to the match.
    /// Returns Back when the options screen was left (the owner saves then), Resume when the
    /// pause menu closed, None otherwise. On the start menu's main page nothing happens.
    MenuAction Back();

    Screen Shown() const { return screen; }
    bool Open() const { return screen != Screen::None; }

    /// Input for the shown menu (see MenuView::HandleInput); false when nothing is shown or the
    /// message is no input.
    bool HandleInput(const Message& message);
    /// Builds the shown menu for a display of width by height pixels, seconds after the last
    /// frame; network tells the pause menu the match goes on under it. Returns what the player
    /// chose; OpenOptions, Back and Play/Resume are already followed here (the options screen opens
    /// or closes, a started match closes the menus only when the owner calls Close). *changed
    /// tells that a value of the options screen changed this frame.
    MenuAction Frame(float width, float height, float seconds, bool network, const Settings& settings,
                     bool* changed);
    /// Draws the last frame over the picture, between BeginScene and EndScene.
    void Draw(Direct3DDevice* device) { view.Draw(device); }
    /// Rectangle of a control of the last frame by name (see MenuView::ItemRect).
    ImVec4 ItemRect(const std::string& name) const { return view.ItemRect(name); }
    /// Before the device is released.
    void ReleaseDeviceObjects() { view.ReleaseDeviceObjects(); }

    StartMenu start;
    PauseMenu pause;
    OptionsScreen options;

private:
    void Show(Screen shown);

    MenuView view;
    Screen screen = Screen::None;
    Screen optionsFrom = Screen::None; ///< the menu the options screen was opened from
};
