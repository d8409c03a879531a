#include "game/GameSession.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/ImageFile.h"

GameSession::GameSession(const GameOptions& runOptions) : options(runOptions) {
    unpacedPresentation = options.unpaced;
}

void GameSession::UpdateFrameStats() {
    AppShell::UpdateFrameStats();
    ++framesRendered;
    const bool atLimit = options.frames > 0 && framesRendered == options.frames;
    // Without a frame limit any frame may be the last: keep each one.
    if (!options.screenshot.empty() && (options.frames == 0 || atLimit) && device)
        device->ReadBackBuffer(&lastFrame, &lastWidth, &lastHeight);
    if (atLimit)
        PostMessageA(window, WM_CLOSE, 0, 0);
}

bool GameSession::WriteScreenshot(std::string* message) const {
    if (lastFrame.empty() || lastWidth == 0 || lastHeight == 0) {
        *message = "no frame was rendered, so there is no screenshot for " + options.screenshot;
        return false;
    }
    // The window shows colour only; the back buffer's alpha (0 where the clear colour is) is not
    // part of the picture.
    std::vector<std::uint8_t> opaque = lastFrame;
    for (std::size_t alpha = 3; alpha < opaque.size(); alpha += 4)
        opaque[alpha] = 0xFF;
    return SUCCEEDED(WritePngFile(options.screenshot.c_str(), opaque, lastWidth, lastHeight, message));
}
