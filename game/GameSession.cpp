#include "game/GameSession.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/ImageFile.h"

#include <cstdio>
#include <filesystem>

namespace {

/// The back buffer's alpha (0 where the clear colour is) is not part of the picture.
HRESULT writeOpaquePng(const std::string& path, std::vector<std::uint8_t> rgba, UINT width, UINT height,
                       std::string* message) {
    for (std::size_t alpha = 3; alpha < rgba.size(); alpha += 4)
        rgba[alpha] = 0xFF;
    return WritePngFile(path.c_str(), rgba, width, height, message);
}

/// Writes the frame as DIR/frame-NNNNNN.png. False when the file cannot be written: the failure
/// is reported on stderr and the run goes on.
bool writeNumberedScreenshot(Direct3DDevice* device, const std::string& directory, int frame) {
    std::vector<std::uint8_t> rgba;
    UINT width = 0, height = 0;
    if (!device || FAILED(device->ReadBackBuffer(&rgba, &width, &height)))
        return true;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    const std::string path = (std::filesystem::path(directory) / name).string();
    std::string message;
    if (SUCCEEDED(writeOpaquePng(path, std::move(rgba), width, height, &message)))
        return true;
    std::fprintf(stderr, "olmadra: %s\n", message.c_str());
    return false;
}

} // namespace

GameSession::GameSession(const GameOptions& runOptions, const InputScript* playScript,
                         std::unique_ptr<NetworkSeat> networkSeat)
    : options(runOptions), seat(std::move(networkSeat)) {
    unpacedPresentation = options.unpaced || options.maxFps == 0;
    if (options.maxFps > 0)
        frameRateCap = static_cast<UINT>(options.maxFps);
    // Played and recorded runs count time in ticks of one drawn frame each, so they replay exactly.
    fixedTicks = options.FixedFrameTime();
    if (playScript)
        player = std::make_unique<InputPlayer>(*playScript);
    if (options.red || options.blue)
        computer = std::make_unique<ComputerSeat>(options.red, options.blue, options.seed);
    // The settings dialog's frames count like the game's, and its input is played and recorded.
    modalHooks.drawEveryPass = options.FixedFrameTime();
    modalHooks.frameDrawn = [this] { FrameDrawn(); };
    modalHooks.admit = [this](const MSG& message) {
        return Admit({message.window, message.message, message.wParam, message.lParam});
    };
}

int GameSession::Run() {
    if (player)
        player->InjectFrame(0, window);
    return GameApp::Run();
}

HRESULT GameSession::UpdateFrame() {
    if (options.FixedFrameTime())
        frameDelta = kFixedFrameDelta;
    // A played network game ticks when its seat says; its script counts those ticks.
    const bool tick = !(seat && match && options.FixedFrameTime()) || seat->TickDue(*match);
    const HRESULT updated = tick ? GameApp::UpdateFrame() : S_OK;
    seatTicks += tick ? 1 : 0;
    if (match) {
        framesUpdated = match->Ticks();
        result = MeasureMatch();
    }
    if (seat && seat->Over()) {
        seat->Finish(result);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return updated;
}

LRESULT GameSession::HandleMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Admit({target, message, wParam, lParam}))
        return 0;
    return GameApp::HandleMessage(target, message, wParam, lParam);
}

bool GameSession::Admit(const Message& received) {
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
    ++framesRendered;
    const bool atLimit = options.frames > 0 && framesRendered == options.frames;
    // Without a frame limit any frame may be the last: keep each one.
    if (!options.screenshot.empty() && (options.frames == 0 || atLimit) && device)
        device->ReadBackBuffer(&lastFrame, &lastWidth, &lastHeight);
    if (options.screenshotEvery > 0 && framesRendered % options.screenshotEvery == 0 &&
        !writeNumberedScreenshot(device, options.screenshotDir, framesRendered))
        numberedScreenshotFailed = true;
    if (player)
        player->InjectFrame(ScriptFrame(), window);
    // A played run between two computers ends by itself a little after the win.
    const bool computersDone = computer && match && options.FixedFrameTime() && computer->RunOver(*match);
    if (atLimit || (computersDone && !closing)) {
        closing = true;
        if (seat)
            seat->Finish(result);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

bool GameSession::WriteScreenshot(std::string* message) const {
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
        seat->Tick(*match, input);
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
    return seat && options.FixedFrameTime() ? seatTicks : static_cast<std::uint32_t>(framesRendered);
}

MatchResult GameSession::MeasureMatch() const {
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
