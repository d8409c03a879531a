#pragma once
// The game as the command line runs it: GameApp with the run around it: frame limit, screenshots,
// a played input file in place of the keyboard and mouse, a recording of the player's input, the
// seats of the match (computer, network), the menus and the player's settings.
//
// Menus (interactive runs, or --menus): the start menu shows over the still board until a match
// is chosen; Esc opens the pause menu, under which a local match stands still while a network
// match goes on (the other game cannot be paused from here). Without menus Esc closes the window.
// Alt+X and closing the window always do.
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/MatchSetup.h"
#include "game/menus/GameMenus.h"
#include "replay/InputPlayer.h"
#include "replay/InputRecorder.h"
#include "replay/MatchResult.h"
#include "settings/Settings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

/// Seconds one frame lasts when the run counts time in fixed frames (GameOptions::FixedFrameTime).
constexpr float kFixedFrameDelta = 1.0f / 60.0f;

class GameSession : public GameApp {
public:
    /// The game with the options' presentation; the frame limit, the screenshots and the
    /// recording act while it runs. With a play script its events replace the keyboard and
    /// mouse: frame k's events reach the game before the k-th UpdateFrame (k from 0).
    /// The menus exist when options.MenusShown(); nothing is shown until OpenStartMenu or
    /// BeginMatch.
    explicit GameSession(const GameOptions& options, const InputScript* playScript = nullptr);

    // --- The match's seats and the menus: one call per way in, whatever the input -------------
    /// Plays setup from the start: a new match on the board (once it is loaded), the computer's
    /// seat and the network's (hosting, or joining: this waits for the host's answer), then the
    /// menus close. False, with *message saying why, when the network seat cannot be made; the
    /// match played before is left then. In an interactive run a joined address goes first in the
    /// recent hosts.
    bool BeginMatch(const MatchSetup& setup, std::string* message);
    /// Leaves the match (its seats go, a host tells its guests) and shows the start menu over a
    /// new board. Nothing without menus.
    void OpenStartMenu();
    /// Shows the pause menu over the match. Nothing without menus or while a menu is shown.
    void OpenPauseMenu();
    /// Shows the options screen over the menu shown. Nothing without menus.
    void OpenOptions();
    /// Esc: backs out of the menu shown, or opens the pause menu during a match; without menus
    /// closes the window.
    void Back();
    /// Opens the device settings dialog (F2, or the options screen's display page) over the
    /// game, which stands still meanwhile; in an interactive run a changed device is kept in the
    /// display settings and saved.
    void RunDeviceDialog();
    /// The list of controls shows once the first match begins (a first start), not over the
    /// start menu.
    void ShowHelpAtFirstMatch() { helpDue = true; }
    /// True while the match stands still: a menu is shown over a match played on this computer
    /// alone (a network match goes on under it).
    bool Paused() const;
    /// The menus; null when the run has none.
    GameMenus* Menus() const { return menus.get(); }

    // --- The player's settings ---------------------------------------------------------------
    /// Takes the player's settings, saved to path (empty: never saved) when the options screen is
    /// left, and applies them (ApplySettings, at start). Call before Create.
    void UseSettings(const Settings& settings, const std::filesystem::path& path);
    const Settings& PlayerSettings() const { return playerSettings; }

    /// Queues the play script's events of frame 0, then runs the shell's loop.
    int Run() override;
    /// In a played or recorded run frameDelta is kFixedFrameDelta, so that the camera moves the
    /// same on every run; then the menus' frame and the game's update.
    HRESULT UpdateFrame() override;
    /// Input the play script did not send is dropped; what reaches the game is recorded; then the
    /// game's input chain, with the key capture of the keys page, the device dialog (F2) and the
    /// menus (Esc goes to Back) before the list of controls and the game.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    /// The game's start-up painting; then, in an interactive run, the device settings the player
    /// kept go into the start-up choice (see ApplyDeviceSettings).
    HRESULT InitScene() override;
    /// The game's picture, then the menu shown over it.
    HRESULT RenderFrame() override;
    /// The menus let go of the device's objects; then the game's.
    HRESULT DeleteDeviceResources() override;
    /// The shell's statistics; then keeps the frame for the screenshot, writes the numbered
    /// screenshot, queues the next frame's played events and closes the window once the frame
    /// limit is reached. Runs after each rendered frame, before it is presented.
    void UpdateFrameStats() override;
    /// Writes the last kept frame, opaque, to the options' screenshot file. False, with *message saying
    /// why, when no frame was kept or the file cannot be written.
    bool WriteScreenshot(std::string* message) const;
    /// Writes the recording to the options' record file. False, with *message saying why, when
    /// it cannot be written.
    bool WriteRecording(std::string* message) const;
    /// The match after the last UpdateFrame: ticks played, the winner, the stones down of each
    /// side and the hash of the 22 bodies' poses (RED stones, BLUE stones, tiles, cubes).
    /// Stays readable after the device resources are gone.
    const MatchResult& Result() const { return result; }

    /// Frames rendered so far, the settings dialog's included. A played or recorded input file
    /// counts its frames in these.
    int FramesRendered() const { return framesRendered; }
    /// True once a numbered screenshot could not be written (each failure is reported on stderr).
    bool NumberedScreenshotFailed() const { return numberedScreenshotFailed; }

private:
    /// True for a message the run lets through (a played run only its script's input); records
    /// what it lets through when recording.
    bool Admit(const Message& message);
    /// The menus' part of the input chain: Esc (Back), and the input of a menu shown; the release
    /// of the right button and F1 go on (the camera must not miss the end of a drag that began
    /// before the menu, and F1 shows the controls over a menu too).
    bool MenusTake(const Message& message);
    /// After each rendered frame (the game's or a dialog's), before it is presented: keeps the
    /// frame for the screenshot, writes the numbered screenshot, queues the next frame's played
    /// events and closes the window once the frame limit is reached.
    void FrameDrawn();
    /// The match as the bodies stand now (joined to a network match: the host's final state once
    /// the host has told it).
    MatchResult MeasureMatch() const;
    /// One menu frame: builds the shown menu and carries out what the player chose.
    void RunMenus();
    /// The frame of the play script due next: the frames rendered, or in a network game the ticks
    /// played (see NetworkLink).
    std::uint32_t ScriptFrame() const;

    GameOptions options;
    MatchResult result;                  ///< the match after the last UpdateFrame
    std::unique_ptr<InputPlayer> player; ///< null unless a script is played
    InputRecorder recorder;              ///< used when options.record is set
    std::unique_ptr<GameMenus> menus;    ///< null when the run has no menus
    MatchSetup playing;                  ///< the seats of the match played
    Settings playerSettings;             ///< the player's settings
    std::filesystem::path settingsPath;  ///< where they are saved; empty: nowhere
    bool helpDue = false;                ///< the next BeginMatch shows the list of controls
    std::uint32_t framesUpdated = 0;     ///< ticks played so far
    std::uint32_t seatTicks = 0;         ///< ticks the network link let this game play
    int framesRendered = 0;
    bool numberedScreenshotFailed = false;
    bool closing = false;                ///< the run's own WM_CLOSE is posted
    std::vector<std::uint8_t> lastFrame; ///< RGBA rows of the last kept frame
    UINT lastWidth = 0;
    UINT lastHeight = 0;
};
