/*
 * Builds the pause panel for one frame and returns the button pressed as a MenuAction, which the
 * caller acts on; nothing here changes the match.
 */
#include "game/menus/PauseMenu.h"

#include "game/menus/MenuStyle.h"

MenuAction PauseMenu::Draw(ImFont* titleFont, bool network) {
    // firstFrame is passed once and then cleared, so the panel's first-frame set-up runs only on
    // the first Draw after Open.
    menu_style::BeginPanel("##pause", network ? "MENU" : "PAUSED", titleFont, firstFrame);
    firstFrame = false;
    MenuAction action = MenuAction::None;
    if (network)
        menu_style::Note("The network match goes on while this menu is open.");
    if (menu_style::Button("Resume"))
        action = MenuAction::Resume;
    ImGui::SetItemDefaultFocus();
    // In a network match Restart is drawn disabled, so it cannot yield Restart.
    if (menu_style::Button("Restart", !network))
        action = MenuAction::Restart;
    if (menu_style::Button("Settings"))
        action = MenuAction::OpenOptions;
    if (menu_style::Button(network ? "Leave the match" : "Main menu"))
        action = MenuAction::MainMenu;
    if (menu_style::Button("Quit"))
        action = MenuAction::Quit;
    menu_style::EndPanel();
    return action;
}
