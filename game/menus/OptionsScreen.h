#pragma once
// The options screen (the player's settings), reached from both menus: display, audio, controls and play
// pages over a copy of the player's settings. Changes show at once (the caller applies Edited() when Draw
// says so); the caller saves them when the screen is left.
#include "game/menus/ControlsPage.h"
#include "game/menus/MenuAction.h"
#include "settings/Settings.h"

struct ImFont;

class OptionsScreen {
public:
    /// The pages, in the order of their buttons.
    enum class Page { Display, Audio, Controls, Play };

    /// Starts editing a copy of settings on the display page.
    void Open(const Settings& settings);
    /// Builds the screen into the current frame. Returns Back (leave the screen), DeviceDialog
    /// or None; *changed tells whether a value changed this frame.
    MenuAction Draw(ImFont* titleFont, bool* changed);
    /// The settings as edited so far.
    const Settings& Edited() const { return edited; }
    /// Replaces the edited display settings (after the device dialog changed the device).
    void SetDisplay(const DisplaySettings& display) { edited.display = display; }

    Page Shown() const { return page; }
    /// The keys panel while it waits for a key (on the controls page); null otherwise.
    KeyBindingPanel* CapturingKey() { return page == Page::Controls ? controlsPage.Capturing() : nullptr; }
    /// The keys panel of the controls page once it has been shown; null before.
    KeyBindingPanel* Keys() { return controlsPage.Keys(); }

private:
    bool DrawDisplay(bool* deviceDialog);
    bool DrawAudio();
    bool DrawPlay();

    Settings edited;
    Page page = Page::Display;
    bool firstFrame = true;
    ControlsPage controlsPage;
    char redName[33] = "";
    char blueName[33] = "";
};
