// The game as the command line runs it, on this machine's OpenGL driver (headless on Mesa).
#include "GameFixture.h"

#include "game/GameSession.h"
#include "tests/ScratchFiles.h"

// No additions, only GameFixture's setup and teardown.
class GameSessionTest : public GameFixture {};

// With a limit of 4 frames, Run returns 0 after exactly 4 rendered frames and closes the window.
// The last frame can then be written as a PNG larger than 1000 bytes, and no message box appears.
TEST_F(GameSessionTest, FrameLimitClosesTheGameAndTheLastFrameBecomesTheScreenshot) {
    const std::filesystem::path shot = scratch::Path("shot.png");
    GameOptions options;
    options.frames = 4;
    options.unpaced = true;
    options.screenshot = shot.string();
    auto owned = std::make_unique<GameSession>(options);
    GameSession* session = owned.get();
    ASSERT_EQ(Start(Device::OpenGL, std::move(owned)), S_OK);
    EXPECT_EQ(session->Run(), 0);
    EXPECT_EQ(session->FramesRendered(), 4);
    EXPECT_EQ(session->window, nullptr) << "the window was closed";
    std::string message;
    ASSERT_TRUE(session->WriteScreenshot(&message)) << message;
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    EXPECT_TRUE(boxes.empty());
}

// The session is never started, so no frame exists, and the message names the requested file.
TEST_F(GameSessionTest, NoScreenshotWithoutARenderedFrame) {
    GameOptions options;
    options.screenshot = "never.png";
    GameSession session(options);
    std::string message;
    EXPECT_FALSE(session.WriteScreenshot(&message));
    EXPECT_EQ(message, "no frame was rendered, so there is no screenshot for never.png");
}
