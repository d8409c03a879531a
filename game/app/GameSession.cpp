/*
 * Runs the game for one command-line session by overriding GameApp's frame, input and device
 * hooks. Each window message first passes Admit, where a played script may drop it and the
 * recorder logs it. It then meets the input layers set in the constructor (key capture, device
 * dialog, menus) before the game sees it. Each UpdateFrame runs the menus' frame, ticks the match
 * unless a local match is paused or a network link holds the tick back, and refreshes result. Each
 * drawn frame, the game's or the settings dialog's, passes through FrameDrawn, which keeps
 * screenshots, queues the script's next events and closes the window at the frame limit.
 */
#include "game/app/GameSession.h"

#include "game/app/ErrorLine.h"
#include "game/app/SettingsApplier.h"
#include "game/links/GuestLink.h"
#include "game/links/HostLink.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/ImageFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

/// The back buffer's alpha (0 where the clear colour is) is not part of the picture.
HRESULT WriteOpaquePng(const std::string& path, std::vector<std::uint8_t> rgba, UINT width, UINT height,
                       std::string* message) {
    // Every fourth byte from index 3 is an alpha byte: for two pixels, bytes 3 and 7 become 0xFF.
    // The vector is taken by value, so the caller's pixels keep their alpha.
    for (std::size_t alpha = 3; alpha < rgba.size(); alpha += 4)
        rgba[alpha] = 0xFF;
    return WritePngFile(path.c_str(), rgba, width, height, message);
}

/// Writes the frame as DIR/frame-NNNNNN.png. False when the file cannot be written: the failure
/// is reported on stderr and the run goes on.
bool WriteNumberedScreenshot(Direct3DDevice* device, const std::string& directory, int frame) {
    std::vector<std::uint8_t> rgba;
    UINT width = 0, height = 0;
    // A frame that cannot be read back is skipped and does not count as a failed write.
    if (!device || FAILED(device->ReadBackBuffer(&rgba, &width, &height)))
        return true;
    std::error_code error;
    // A failure to create the folder is not reported here; the write below then fails and reports
    // it.
    std::filesystem::create_directories(directory, error);
    char name[32];
    // Frame 120 gives "frame-000120.png". Six digits are a minimum width, so larger counts just
    // grow the name.
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    const std::string path = (std::filesystem::path(directory) / name).string();
    std::string message;
    if (SUCCEEDED(WriteOpaquePng(path, std::move(rgba), width, height, &message)))
        return true;
    ReportLine(message);
    return false;
}

} // namespace

GameSession::GameSession(const GameOptions& runOptions, const InputScript* playScript) : options(runOptions) {
    // A cap of 0 frames per second means no pacing. Only a positive cap is copied into
    // frameRateCap.
    unpacedPresentation = options.unpaced || options.maxFps == 0;
    if (options.maxFps > 0)
        frameRateCap = static_cast<UINT>(options.maxFps);
    // Played and recorded runs count time in ticks of one drawn frame each, so they replay exactly.
    SetFixedTicks(options.FixedFrameTime());
    // Input files hold no gamepad: a played or recorded run reads none, so it replays exactly.
    Gamepad().enabled = !options.FixedFrameTime();
    if (playScript)
        player = std::make_unique<InputPlayer>(*playScript);
    if (options.MenusShown())
        menus = std::make_unique<GameMenus>();
    // A key to bind goes to the keys page, Esc included (it cancels there).
    Input().Set(InputLayer::KeyCapture, [this](const Message& message) {
        // Capture applies only while the options screen is shown and its keys page waits for a
        // key; otherwise the message goes on down the chain.
        KeyBindingPanel* keys =
            menus && menus->Shown() == GameMenus::Screen::Options ? menus->options.CapturingKey() : nullptr;
        if (!keys)
            return false;
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
            // The virtual-key code in wParam becomes the binding, so a key held with Alt
            // (WM_SYSKEYDOWN) can be bound too.
            keys->TakeKey(static_cast<int>(message.wParam));
            return true;
        }
        // The Back command reaches the panel as Esc, so it cancels the capture instead of leaving
        // the menu.
        if (message.message == WM_COMMAND && LOWORD(message.wParam) == IDM_BACK) {
            keys->TakeKey(VK_ESCAPE);
            return true;
        }
        return false;
    });
    Input().Set(InputLayer::DeviceDialog, [this](const Message& message) {
        if (message.message != WM_COMMAND || LOWORD(message.wParam) != IDM_CHANGEDEVICE)
            return false;
        RunDeviceDialog();
        return true;
    });
    Input().Set(InputLayer::Menus, [this](const Message& message) { return MenusTake(message); });
    // The settings dialog's frames count like the game's, and its input is played and recorded.
    modalHooks.drawEveryPass = options.FixedFrameTime();
    modalHooks.frameDrawn = [this] { FrameDrawn(); };
    // The dialog's messages go through the same Admit as the game's, so they too are filtered by
    // the script and recorded.
    modalHooks.admit = [this](const MSG& message) {
        return Admit({message.window, message.message, message.wParam, message.lParam});
    };
}

int GameSession::Run() {
    // Frame 0's events are queued before the loop starts, so they reach the first UpdateFrame.
    // Later frames are queued by FrameDrawn.
    if (player)
        player->InjectFrame(0, window);
    return GameApp::Run();
}

HRESULT GameSession::UpdateFrame() {
    // A fixed delta replaces the measured one, so a replayed run moves the camera exactly as the
    // recorded run did.
    if (options.FixedFrameTime())
        frameDelta = kFixedFrameDelta;
    if (menus)
        RunMenus();
    Match* played = CurrentMatch();
    HRESULT updated = S_OK;
    // A played network game ticks when its link says; its script counts those ticks.
    const bool tick = !(Link().Networked() && played && options.FixedFrameTime()) || Link().TickDue(*played);
    SetMenuOver(menus && menus->Open());
    if (!Paused()) {
        updated = tick ? GameApp::UpdateFrame() : S_OK;
        // seatTicks grows only on ticks actually taken while not paused. In a played network game
        // ScriptFrame uses it as the script's frame.
        seatTicks += tick ? 1 : 0;
    } else {
        // While paused the match is not updated at all. Only the view is held.
        HoldView();
    }
    if (played) {
        // The result is refreshed every frame a match exists, so Result stays current after the
        // device is gone.
        framesUpdated = played->Ticks();
        result = MeasureMatch();
    }
    if (Link().Over()) {
        // The link is told the final result before the session leaves the match or closes the
        // window.
        Link().Finish(result);
        if (menus) {
            const std::string note = "The network match is over.";
            OpenStartMenu();
            menus->start.SetNote(note);
        } else {
            // Without menus there is nowhere to go back to, so the run ends.
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
    }
    return updated;
}

bool GameSession::Paused() const {
    // Only a local match stands still under a menu. A networked one keeps running because the
    // other game cannot be paused.
    return menus && menus->Open() && !Link().Networked();
}

LRESULT GameSession::HandleMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning 0 swallows a message the run rejects, so neither the game nor the default handler
    // sees it.
    if (!Admit({target, message, wParam, lParam}))
        return 0;
    return GameApp::HandleMessage(target, message, wParam, lParam);
}

bool GameSession::MenusTake(const Message& message) {
    if (!menus)
        return false;
    // Back is handled here whether or not a menu is open, because Back itself opens the pause menu
    // when none is.
    if (message.message == WM_COMMAND && LOWORD(message.wParam) == IDM_BACK) {
        Back();
        return true;
    }
    if (!menus->HandleInput(message))
        return false;
    // Even when the menu used them, the right button's release and F1 still go on down the chain.
    // Other input the menu took stops here.
    return message.message != WM_RBUTTONUP && !(message.message == WM_KEYDOWN && message.wParam == VK_F1);
}

HRESULT GameSession::InitScene() {
    const HRESULT painted = GameApp::InitScene();
    // Only interactive runs apply the player's device settings. Played and recorded runs keep the
    // start-up choice unchanged.
    if (!options.FixedFrameTime())
        ApplyDeviceSettings(playerSettings.display, &choice);
    return painted;
}

HRESULT GameSession::RenderFrame() {
    const HRESULT rendered = GameApp::RenderFrame();
    // The menu is drawn in a scene of its own after the game's frame. If BeginScene fails, the
    // frame goes out without the menu and the game's result still stands.
    if (menus && menus->Open() && device && SUCCEEDED(device->BeginScene())) {
        menus->Draw(device);
        device->EndScene();
    }
    return rendered;
}

HRESULT GameSession::DeleteDeviceResources() {
    if (menus)
        menus->ReleaseDeviceObjects();
    return GameApp::DeleteDeviceResources();
}

bool GameSession::BeginMatch(const MatchSetup& setup, std::string* message) {
    std::unique_ptr<MatchLink> network;
    // The network seat is made before anything else changes. If both host and join are set,
    // hosting wins.
    if (setup.host)
        network = HostLink::Start(setup.hostPort, message);
    else if (!setup.join.empty())
        network = GuestLink::Join(setup.join, message);
    // Returning here leaves the old match, its seats and playing untouched, as the header
    // promises.
    if (setup.Network() && !network)
        return false;
    if (!setup.join.empty() && !options.FixedFrameTime()) {
        playerSettings.network.RememberHost(setup.join);
        // The joined address is remembered and saved only in interactive runs, so played runs
        // write no settings.
        SaveSettings(playerSettings, settingsPath);
    }
    // The old seats go first: a computer's search ends, a host tells its guests.
    EndSeats();
    NewMatch();
    std::unique_ptr<ComputerSeat> computerSeat;
    if (setup.red || setup.blue)
        computerSeat = std::make_unique<ComputerSeat>(setup.red, setup.blue, options.seed, FixedTicks());
    SeatPlayers(std::move(network), std::move(computerSeat));
    // playing is kept for the Restart action, which calls BeginMatch again with it.
    playing = setup;
    if (menus)
        menus->Close();
    // The help list is shown once, at the first match after ShowHelpAtFirstMatch.
    if (helpDue) {
        Help().Show();
        helpDue = false;
    }
    return true;
}

void GameSession::OpenStartMenu() {
    if (!menus)
        return;
    EndSeats();
    NewMatch();
    // playing is cleared so a later Restart starts an empty setup, not the match just left.
    playing = MatchSetup{};
    menus->OpenStartMenu(playerSettings.play.computerLevel);
}

void GameSession::OpenPauseMenu() {
    if (menus && !menus->Open())
        menus->OpenPauseMenu();
}

void GameSession::OpenOptions() {
    if (menus)
        menus->OpenOptions(playerSettings);
}

void GameSession::Back() {
    if (!menus) {
        // SendMessage closes the window synchronously, before Back returns.
        SendMessageA(window, WM_CLOSE, 0, 0);
        return;
    }
    if (!menus->Open()) {
        OpenPauseMenu();
        return;
    }
    // A Back that leaves a menu screen saves the settings, so edits on the options screen are kept
    // on disk.
    if (menus->Back() == MenuAction::Back)
        SaveSettings(playerSettings, settingsPath);
}

void GameSession::RunMenus() {
    bool changed = false;
    const float width = static_cast<float>(backBufferDesc.Width);
    const float height = static_cast<float>(backBufferDesc.Height);
    // Read before Frame, which may move to another screen. This tells whether this frame's Back
    // left the options screen.
    const bool leavingOptions = menus->Shown() == GameMenus::Screen::Options;
    const MenuAction action =
        menus->Frame(width, height, frameDelta, Link().Networked(), playerSettings, &changed);
    // Settings are taken from the options page on any change, or when that page is left with Back.
    if (changed || (leavingOptions && action == MenuAction::Back)) {
        const bool wasFullscreen = playerSettings.display.fullscreen;
        playerSettings = menus->options.Edited();
        // atStart is false, so key bindings are rebuilt from the edited controls, and the
        // start-only settings (fullscreen preference, shot preview) are left alone.
        ApplySettings(playerSettings, options, false, settingsPath, *this);
        // A switch happens only when the fullscreen flag changed and now equals windowed, meaning
        // the shown mode is the wrong one. For example, windowed true and fullscreen just turned
        // on gives true == true, so the screen mode switches.
        if (playerSettings.display.fullscreen != wasFullscreen &&
            playerSettings.display.fullscreen == windowed && !options.FixedFrameTime()) {
            // The game is paused around the mode switch so no frame runs on a device being reset.
            Pause(true);
            if (FAILED(SwitchScreenMode()))
                ReportError(ShellError::DeviceResetFailed, ReportKind::Fatal);
            Pause(false);
        }
    }
    std::string message;
    switch (action) {
    case MenuAction::Play:
        // A failed start of a match is shown on the start menu, which stays open.
        if (!BeginMatch(menus->start.Setup(), &message))
            menus->start.SetNote(message);
        break;
    case MenuAction::Restart:
        if (!BeginMatch(playing, &message))
            ReportLine(message);
        break;
    case MenuAction::MainMenu:
        OpenStartMenu();
        break;
    case MenuAction::Back:
        SaveSettings(playerSettings, settingsPath);
        break;
    case MenuAction::DeviceDialog:
        RunDeviceDialog();
        // The dialog may have kept a new device, so the options page is refreshed from the display
        // settings.
        menus->options.SetDisplay(playerSettings.display);
        break;
    case MenuAction::Quit:
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void GameSession::RunDeviceDialog() {
    // Kept as a copy so it can be compared byte for byte once the dialog returns.
    const DeviceChoice before = choice;
    Pause(true);
    RunSettingsDialog();
    Pause(false);
    // An unchanged choice, or any played or recorded run, writes nothing.
    if (options.FixedFrameTime() || std::memcmp(&before, &choice, sizeof choice) == 0)
        return;
    KeepDeviceChoice(choice, &playerSettings.display);
    SaveSettings(playerSettings, settingsPath);
}

void GameSession::UseSettings(const Settings& settings, const std::filesystem::path& path) {
    playerSettings = settings;
    settingsPath = path;
    // atStart is true: the fullscreen preference and shot preview are applied now. Key bindings
    // are not rebuilt here.
    ApplySettings(playerSettings, options, true, settingsPath, *this);
}

bool GameSession::Admit(const Message& received) {
    // The player decides first, so a dropped message is never recorded.
    if (player && !player->Admit(received))
        return false;
    // The frame limit's own WM_CLOSE, and whatever follows the last frame, is not the player's.
    const bool pastFrameLimit = options.frames > 0 && framesRendered >= options.frames;
    if (!options.record.empty() && !pastFrameLimit)
        recorder.Record(ScriptFrame(), received);
    return true;
}

void GameSession::UpdateFrameStats() {
    AppShell::UpdateFrameStats();
    FrameDrawn();
}

void GameSession::FrameDrawn() {
    // Counted before anything else, so the checks below and ScriptFrame see this frame's number.
    // Frame 1 is the first drawn.
    ++framesRendered;
    const bool atLimit = options.frames > 0 && framesRendered == options.frames;
    // Without a frame limit any frame may be the last: keep each one.
    if (!options.screenshot.empty() && (options.frames == 0 || atLimit) && device)
        device->ReadBackBuffer(&lastFrame, &lastWidth, &lastHeight);
    // With screenshotEvery 30, frames 30, 60 and so on are written. A failure sets the flag and
    // the run goes on.
    if (options.screenshotEvery > 0 && framesRendered % options.screenshotEvery == 0 &&
        !WriteNumberedScreenshot(device, options.screenshotDir, framesRendered))
        numberedScreenshotFailed = true;
    if (player)
        player->InjectFrame(ScriptFrame(), window);
    // A played run between two computers ends by itself a little after the win.
    const bool computersDone =
        Computer() && CurrentMatch() && options.FixedFrameTime() && Computer()->RunOver(*CurrentMatch());
    // atLimit is true on exactly one frame. closing keeps a computer-only run from posting
    // WM_CLOSE again on each later frame.
    if (atLimit || (computersDone && !closing)) {
        closing = true;
        Link().Finish(result);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

bool GameSession::WriteScreenshot(std::string* message) const {
    // Nothing kept means no frame was drawn, or none was drawn at the frame limit.
    if (lastFrame.empty() || lastWidth == 0 || lastHeight == 0) {
        *message = "no frame was rendered, so there is no screenshot for " + options.screenshot;
        return false;
    }
    // This is a const method, so lastFrame is copied into WriteOpaquePng and the alpha is forced
    // on the copy only.
    return SUCCEEDED(WriteOpaquePng(options.screenshot, lastFrame, lastWidth, lastHeight, message));
}

bool GameSession::WriteRecording(std::string* message) const {
    return recorder.Save(options.record, message);
}

std::uint32_t GameSession::ScriptFrame() const {
    // A played network game counts script frames in the ticks the link allowed, since drawn frames
    // need not match the other side's. Other runs count drawn frames.
    return Link().Networked() && options.FixedFrameTime() ? seatTicks
                                                          : static_cast<std::uint32_t>(framesRendered);
}

MatchResult GameSession::MeasureMatch() const {
    // Once the host has reported its final result, that result is used instead of this side's own
    // measure.
    if (const auto hostResult = Link().HostResult())
        return *hostResult;
    // Only called while a match exists, so played is not null here.
    const Match* played = CurrentMatch();
    MatchResult measured;
    measured.frames = framesUpdated;
    measured.winner = played->GetWinner() == Winner::Red    ? MatchResult::Side::Red
                      : played->GetWinner() == Winner::Blue ? MatchResult::Side::Blue
                                                            : MatchResult::Side::None;
    measured.redDown = played->DownCount(Side::Red);
    measured.blueDown = played->DownCount(Side::Blue);
    measured.hash = played->BodyHash();
    return measured;
}
