/*
 * Runs GameApp under the command-line options, the menus, a network or computer seat, and played
 * or recorded input. Every message passes Admit first, where a played script may drop it and a
 * recording stores it; key capture, the menus and then GameApp see it after that. UpdateFrame runs
 * the menus, lets a network seat decide whether a fixed-time tick is due, holds a local match
 * still while paused and measures the result. FrameDrawn counts each shown frame, including the
 * settings dialog's, keeps screenshots, injects the next frame's played input and closes the
 * window at the frame limit.
 */
#include "game/GameSession.h"

#include "game/DeviceSettings.h"
#include "game/PlayerSettings.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/ImageFile.h"
#include "settings/SettingsFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

/// The back buffer's alpha (0 where the clear colour is) is not part of the picture.
HRESULT writeOpaquePng(const std::string& path, std::vector<std::uint8_t> rgba, UINT width, UINT height,
                       std::string* message) {
    // Bytes are RGBA, so every fourth byte from index 3 is alpha: for two pixels, bytes 3 and 7
    // become 0xFF. rgba is a by-value parameter, so the caller's buffer keeps its own alpha.
    for (std::size_t alpha = 3; alpha < rgba.size(); alpha += 4)
        rgba[alpha] = 0xFF;
    return WritePngFile(path.c_str(), rgba, width, height, message);
}

/// Writes the frame as DIR/frame-NNNNNN.png. False when the file cannot be written: the failure
/// is reported on stderr and the run goes on.
bool writeNumberedScreenshot(Direct3DDevice* device, const std::string& directory, int frame) {
    std::vector<std::uint8_t> rgba;
    UINT width = 0, height = 0;
    // A missing device or a failed read counts as success, so the caller flags a failure only when
    // a file could not be written.
    if (!device || FAILED(device->ReadBackBuffer(&rgba, &width, &height)))
        return true;
    std::error_code error;
    // The error_code overload keeps a failure from throwing; its result is not checked, and the
    // write below decides the outcome.
    std::filesystem::create_directories(directory, error);
    char name[32];
    // Six zero-padded digits: frame 42 becomes frame-000042.png.
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    const std::string path = (std::filesystem::path(directory) / name).string();
    std::string message;
    if (SUCCEEDED(writeOpaquePng(path, std::move(rgba), width, height, &message)))
        return true;
    std::fprintf(stderr, "olmadra: %s\n", message.c_str());
    return false;
}

} // namespace

GameSession::GameSession(const GameOptions& runOptions, const InputScript* playScript) : options(runOptions) {
    // A cap of 0 also means unpaced presentation. A positive cap is frames per second, and a
    // negative one leaves the cap to ApplySettings.
    unpacedPresentation = options.unpaced || options.maxFps == 0;
    if (options.maxFps > 0)
        frameRateCap = static_cast<UINT>(options.maxFps);
    // Played and recorded runs count time in ticks of one drawn frame each, so they replay exactly.
    fixedTicks = options.FixedFrameTime();
    // Input files hold no gamepad: a played or recorded run reads none, so it replays exactly.
    gamepad.enabled = !options.FixedFrameTime();
    if (playScript)
        player = std::make_unique<InputPlayer>(*playScript);
    if (options.MenusShown())
        menus = std::make_unique<GameMenus>();
    // The settings dialog's frames count like the game's, and its input is played and recorded.
    modalHooks.drawEveryPass = options.FixedFrameTime();
    // While the settings dialog runs its own loop, its frames are counted through FrameDrawn and
    // its messages pass Admit, just like the game's.
    modalHooks.frameDrawn = [this] { FrameDrawn(); };
    modalHooks.admit = [this](const MSG& message) {
        return Admit({message.window, message.message, message.wParam, message.lParam});
    };
}

int GameSession::Run() {
    // Frame 0's input is injected before the loop starts; each later frame's input is injected
    // from FrameDrawn.
    if (player)
        player->InjectFrame(0, window);
    return GameApp::Run();
}

HRESULT GameSession::UpdateFrame() {
    if (options.FixedFrameTime())
        frameDelta = kFixedFrameDelta;
    // The menus run before the tick, so a match and seat begun from them this frame decide the
    // tick below.
    if (menus)
        RunMenus();
    HRESULT updated = S_OK;
    // A played network game ticks when its seat says; its script counts those ticks.
    const bool tick = !(seat && match && options.FixedFrameTime()) || seat->TickDue(*match);
    if (!Paused()) {
        updated = tick ? GameApp::UpdateFrame() : S_OK;
        // seatTicks counts the updates actually run; ScriptFrame uses it as the script frame in a
        // played network game.
        seatTicks += tick ? 1 : 0;
    } else if (match && device) {
        // The board stands under the menu, seen from where the camera follows the stone.
        if (!rightDrag)
            FollowSelectedStone();
        camera.Advance(0.0f);
        device->SetTransform(D3DTS_VIEW, camera.ViewMatrix());
        device->SetTransform(D3DTS_PROJECTION, camera.ProjMatrix());
    }
    if (match) {
        // The result is measured every frame, so it always holds the newest frame's state when the
        // run or the seat finishes.
        framesUpdated = match->Ticks();
        result = MeasureMatch();
    }
    // A finished network match returns to the start menu when there are menus; that call also
    // drops the seat. Without menus, the window is asked to close.
    if (seat && seat->Over()) {
        seat->Finish(result);
        if (menus) {
            const std::string note = "The network match is over.";
            OpenStartMenu();
            menus->start.SetNote(note);
        } else {
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
    }
    return updated;
}

bool GameSession::Paused() const {
    // A network game never pauses: its menu opens over a match that keeps ticking.
    return menus && menus->Open() && !seat;
}

LRESULT GameSession::HandleMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    // Admit runs before any handling, so a script can hold a message back and a recording stores
    // every admitted message, even those the menus take.
    if (!Admit({target, message, wParam, lParam}))
        return 0;
    // A key to bind goes to the keys page, Esc included (it cancels there).
    if (KeyBindingPanel* keys = menus && menus->Shown() == GameMenus::Screen::Settings
                                    ? menus->settings.CapturingKey()
                                    : nullptr) {
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
            keys->TakeKey(static_cast<int>(wParam));
            return 0;
        }
        // IDM_BACK, which OpenMenu posts, is turned into VK_ESCAPE so the panel can cancel the
        // capture.
        if (message == WM_COMMAND && LOWORD(wParam) == IDM_BACK) {
            keys->TakeKey(VK_ESCAPE);
            return 0;
        }
    }
    if (menus && message == WM_COMMAND && LOWORD(wParam) == IDM_BACK) {
        Back();
        return 0;
    }
    // Handled in every run, so GameApp never receives this command.
    if (message == WM_COMMAND && LOWORD(wParam) == IDM_CHANGEDEVICE) {
        RunDeviceDialog();
        return 0;
    }
    // Messages the menus take stop here, except the right button's release and F1.
    if (menus && menus->HandleInput({target, message, wParam, lParam})) {
        // The camera must not miss the end of a drag that began before the menu, and F1 shows
        // the controls over a menu too.
        if (message == WM_RBUTTONUP || (message == WM_KEYDOWN && wParam == VK_F1))
            return GameApp::HandleMessage(target, message, wParam, lParam);
        return 0;
    }
    return GameApp::HandleMessage(target, message, wParam, lParam);
}

HRESULT GameSession::InitScene() {
    const HRESULT painted = GameApp::InitScene();
    // Saved display settings apply only in live runs; the loading paint's result is what gets
    // returned.
    if (!options.FixedFrameTime())
        ApplyDeviceSettings(settings.display, &choice);
    return painted;
}

HRESULT GameSession::RenderFrame() {
    const HRESULT rendered = GameApp::RenderFrame();
    // The menus get a scene of their own after the game's frame. If BeginScene fails, they are
    // skipped for that frame.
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
    std::unique_ptr<NetworkSeat> network;
    if (setup.host)
        network = NetworkSeat::Host(setup.hostPort, *message);
    else if (!setup.join.empty())
        network = NetworkSeat::Join(setup.join, *message);
    // The factories write the reason into *message. A network setup without a seat returns here,
    // before anything is reset, so the current match goes on.
    if (setup.Network() && !network)
        return false;
    // A joined address is remembered and saved at once, in live runs only.
    if (!setup.join.empty() && !options.FixedFrameTime()) {
        settings.network.RememberHost(setup.join);
        SaveSettings();
    }
    // The old seats go first: a computer's search ends, a host tells its guests.
    computer.reset();
    // The fresh match is made with no seat in place. The new seat then takes it over, and a
    // computer seat, if any, comes last with the run's seed and tick mode.
    seat.reset();
    NewMatch();
    seat = std::move(network);
    if (setup.red || setup.blue)
        computer = std::make_unique<ComputerSeat>(setup.red, setup.blue, options.seed, fixedTicks);
    // Kept so that Restart can begin the same setup again.
    playing = setup;
    if (menus)
        menus->Close();
    // Shows the controls once, at the first match begun after helpDue was set.
    if (helpDue) {
        help.Show();
        helpDue = false;
    }
    return true;
}

void GameSession::OpenStartMenu() {
    if (!menus)
        return;
    computer.reset();
    seat.reset();
    NewMatch();
    // Clearing playing leaves no earlier setup to restart.
    playing = MatchSetup{};
    menus->OpenStartMenu(settings.play.computerLevel);
}

void GameSession::OpenPauseMenu() {
    // The pause menu opens only when no menu is open, so a back press inside a menu never turns
    // into a new pause menu.
    if (menus && !menus->Open())
        menus->OpenPauseMenu();
}

void GameSession::OpenSettings() {
    if (menus)
        menus->OpenSettings(settings);
}

void GameSession::Back() {
    if (!menus) {
        // SendMessage closes the window before Back returns. When menus exist but are closed, Back
        // opens the pause menu; otherwise it steps back and saves if the menus report Back.
        SendMessageA(window, WM_CLOSE, 0, 0);
        return;
    }
    if (!menus->Open()) {
        OpenPauseMenu();
        return;
    }
    if (menus->Back() == MenuAction::Back)
        SaveSettings();
}

void GameSession::RunMenus() {
    bool changed = false;
    const float width = static_cast<float>(backBufferDesc.Width);
    const float height = static_cast<float>(backBufferDesc.Height);
    // Read before Frame, which may leave the settings page; leaving that page with Back applies
    // the edits even when nothing was flagged as changed.
    const bool leavingSettings = menus->Shown() == GameMenus::Screen::Settings;
    const MenuAction action = menus->Frame(width, height, frameDelta, seat != nullptr, settings, &changed);
    if (changed || (leavingSettings && action == MenuAction::Back)) {
        const bool wasFullscreen = settings.display.fullscreen;
        settings = menus->settings.Edited();
        ApplySettings(false);
        // The mode switches only when the fullscreen choice changed and now differs from the
        // shell's current mode, and never in fixed-time runs. A failure is fatal.
        if (settings.display.fullscreen != wasFullscreen && settings.display.fullscreen == windowed &&
            !options.FixedFrameTime()) {
            Pause(true);
            if (FAILED(SwitchScreenMode()))
                ReportError(ShellError::DeviceResetFailed, ReportKind::Fatal);
            Pause(false);
        }
    }
    std::string message;
    switch (action) {
    case MenuAction::Play:
        // Play reports a failure on the start page; Restart replays the current setup and reports
        // on stderr.
        if (!BeginMatch(menus->start.Setup(), &message))
            menus->start.SetNote(message);
        break;
    case MenuAction::Restart:
        if (!BeginMatch(playing, &message))
            std::fprintf(stderr, "olmadra: %s\n", message.c_str());
        break;
    case MenuAction::MainMenu:
        OpenStartMenu();
        break;
    case MenuAction::Back:
        SaveSettings();
        break;
    case MenuAction::DeviceDialog:
        RunDeviceDialog();
        // The dialog may have changed the display, so the settings page is given the current one.
        menus->settings.SetDisplay(settings.display);
        break;
    case MenuAction::Quit:
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void GameSession::RunDeviceDialog() {
    const DeviceChoice before = choice;
    Pause(true);
    RunSettingsDialog();
    Pause(false);
    // memcmp compares the whole choice byte for byte. An unchanged choice, or any fixed-time run,
    // is neither kept nor saved.
    if (options.FixedFrameTime() || std::memcmp(&before, &choice, sizeof choice) == 0)
        return;
    KeepDeviceChoice(choice, &settings.display);
    SaveSettings();
}

void GameSession::UseSettings(const Settings& playerSettings, const std::filesystem::path& path) {
    settings = playerSettings;
    settingsPath = path;
    ApplySettings(true);
}

void GameSession::ApplySettings(bool atStart) {
    ApplyAudioSettings(settings.audio, &sound);
    redName = settings.play.redName;
    blueName = settings.play.blueName;
    // Fixed-time runs take only the sound and the names from the settings; mouse, keys and frame
    // cap stay as the run began.
    if (options.FixedFrameTime())
        return;
    orbit.sensitivity = settings.controls.mouseSensitivity;
    orbit.invert = settings.controls.invertOrbit;
    if (!atStart) {
        std::vector<std::string> checked; // the keys page makes only bindings it has checked
        SetKeyBindings(KeyBindings::FromSettings(settings.controls, settingsPath.string(), &checked));
    }
    // The settings' cap applies only when the command line gave a negative maxFps and no --present
    // immediate.
    if (options.maxFps < 0 && !options.unpaced)
        frameRateCap = static_cast<UINT>(settings.display.fpsCap);
    if (atStart) {
        preferFullscreen = settings.display.fullscreen;
        // TogglePreview flips the preview, so it is called only when the preview's state differs
        // from the setting.
        if (settings.play.shotPreview != (preview != nullptr))
            TogglePreview();
    }
}

void GameSession::SaveSettings() const {
    if (settingsPath.empty())
        return;
    std::string message;
    // A failed save is reported on stderr and the run goes on.
    if (!SettingsFile::Save(settings, settingsPath, &message))
        std::fprintf(stderr, "olmadra: %s\n", message.c_str());
}

bool GameSession::Admit(const Message& received) {
    if (player && !player->Admit(received))
        return false;
    // The frame limit's own WM_CLOSE, and whatever follows the last frame, is not the player's.
    const bool pastFrameLimit = options.frames > 0 && framesRendered >= options.frames;
    // Each message is stored under ScriptFrame, the frame at which a played run injects it again.
    if (!options.record.empty() && !pastFrameLimit)
        recorder.Record(ScriptFrame(), received);
    return true;
}

void GameSession::UpdateFrameStats() {
    AppShell::UpdateFrameStats();
    FrameDrawn();
}

void GameSession::FrameDrawn() {
    ++framesRendered;
    // The == test means the limit is met on exactly one frame.
    const bool atLimit = options.frames > 0 && framesRendered == options.frames;
    // Without a frame limit any frame may be the last: keep each one.
    if (!options.screenshot.empty() && (options.frames == 0 || atLimit) && device)
        device->ReadBackBuffer(&lastFrame, &lastWidth, &lastHeight);
    // With N = 30, frames 30, 60 and so on are written. A failure is remembered and the run
    // continues.
    if (options.screenshotEvery > 0 && framesRendered % options.screenshotEvery == 0 &&
        !writeNumberedScreenshot(device, options.screenshotDir, framesRendered))
        numberedScreenshotFailed = true;
    if (player)
        player->InjectFrame(ScriptFrame(), window);
    // A played run between two computers ends by itself a little after the win.
    const bool computersDone = computer && match && options.FixedFrameTime() && computer->RunOver(*match);
    // closing keeps a finished computer game from posting WM_CLOSE and finishing its seat again on
    // later frames.
    if (atLimit || (computersDone && !closing)) {
        closing = true;
        if (seat)
            seat->Finish(result);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

bool GameSession::WriteScreenshot(std::string* message) const {
    // If nothing was read back, a message is returned instead of a file being written.
    if (lastFrame.empty() || lastWidth == 0 || lastHeight == 0) {
        *message = "no frame was rendered, so there is no screenshot for " + options.screenshot;
        return false;
    }
    return SUCCEEDED(writeOpaquePng(options.screenshot, lastFrame, lastWidth, lastHeight, message));
}

bool GameSession::WriteRecording(std::string* message) const {
    return recorder.Save(options.record, message);
}

void GameSession::TickMatch(const TickInput& input) {
    if (seat)
        seat->Tick(*match, menus && menus->Open() ? TickInput{-1, input.follow} : input);
    else
        GameApp::TickMatch(input);
}

void GameSession::ChargeMatch() {
    if (seat)
        seat->StartCharging(*match);
    else
        GameApp::ChargeMatch();
}

bool GameSession::FireMatch(const NxVec3& eye) {
    return seat ? seat->Fire(*match, eye) : GameApp::FireMatch(eye);
}

bool GameSession::PlayerToPlay() const {
    return seat ? seat->LocalSide() == match->SideToPlay() : GameApp::PlayerToPlay();
}

void GameSession::RestartMatch() {
    if (seat)
        seat->Restart(*match);
    else
        GameApp::RestartMatch();
}

std::string GameSession::NetworkStatus() const {
    return seat ? seat->Status() : std::string();
}

std::uint32_t GameSession::ScriptFrame() const {
    // A played network game numbers script frames by ticks run; every other run numbers them by
    // frames drawn.
    return seat && options.FixedFrameTime() ? seatTicks : static_cast<std::uint32_t>(framesRendered);
}

MatchResult GameSession::MeasureMatch() const {
    // When the seat has a host's result, it replaces the local measurement.
    if (seat)
        if (const auto hostResult = seat->HostResult())
            return *hostResult;
    MatchResult result;
    result.frames = framesUpdated;
    result.winner = match->GetWinner() == Winner::Red    ? MatchResult::Side::Red
                    : match->GetWinner() == Winner::Blue ? MatchResult::Side::Blue
                                                         : MatchResult::Side::None;
    result.redDown = match->DownCount(Side::Red);
    result.blueDown = match->DownCount(Side::Blue);
    result.hash = match->BodyHash();
    return result;
}
