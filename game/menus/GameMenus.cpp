/*
 * Keeps which menu is shown and routes input and frames to it. Opening a menu goes through Show,
 * which also makes the view forget held keys and buttons. Frame draws the shown page inside one
 * view frame. Only after that frame ends does it follow OpenOptions, Back and Resume, so the next
 * page begins in a fresh frame.
 */
#include "game/menus/GameMenus.h"

void GameMenus::Show(Screen shown) {
    screen = shown;
    view.PageOpened();
}

void GameMenus::OpenStartMenu(int computerLevel) {
    start.Open(computerLevel);
    Show(Screen::Start);
}

void GameMenus::OpenPauseMenu() {
    pause.Open();
    Show(Screen::Pause);
}

void GameMenus::OpenOptions(const Settings& current) {
    // Only a change of screen records where Options came from. Reopening Options from itself keeps
    // the earlier parent, so Back still leads out.
    if (screen != Screen::Options)
        optionsFrom = screen;
    options.Open(current);
    Show(Screen::Options);
}

void GameMenus::Close() {
    screen = Screen::None;
}

MenuAction GameMenus::Back() {
    switch (screen) {
    case Screen::Options:
        // When no menu was recorded (Options opened while nothing was shown), this leaves nothing
        // shown.
        Show(optionsFrom);
        if (optionsFrom == Screen::Pause)
            pause.Open();
        return MenuAction::Back;
    case Screen::Pause:
        Close();
        return MenuAction::Resume;
    case Screen::Start:
        if (start.Back())
            view.PageOpened();
        return MenuAction::None;
    case Screen::None:
        break;
    }
    return MenuAction::None;
}

bool GameMenus::HandleInput(const Message& message) {
    // Short-circuits: with nothing shown, the view is not touched.
    return Open() && view.HandleInput(message);
}

MenuAction GameMenus::Frame(float width, float height, float seconds, bool network, const Settings& current,
                            bool* changed) {
    *changed = false;
    if (!Open())
        return MenuAction::None;
    view.BeginFrame(width, height, seconds);
    MenuAction action = MenuAction::None;
    switch (screen) {
    case Screen::Start:
        action = start.Draw(view.TitleFont(), current.network.recentHosts);
        break;
    case Screen::Pause:
        action = pause.Draw(view.TitleFont(), network);
        break;
    case Screen::Options:
        action = options.Draw(view.TitleFont(), changed);
        break;
    case Screen::None:
        break;
    }
    view.EndFrame();
    switch (action) {
    case MenuAction::OpenOptions:
        OpenOptions(current);
        break;
    case MenuAction::Back:
        Back();
        break;
    case MenuAction::Resume:
        Close();
        break;
    default:
        break;
    }
    return action;
}
