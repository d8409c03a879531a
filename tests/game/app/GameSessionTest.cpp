// The game as the command line runs it, on this machine's OpenGL driver (headless on Mesa).
#include "tests/game/GameFixture.h"

#include "game/app/GameSession.h"
#include "replay/InputScript.h"
#include "tests/ScratchFiles.h"

#include <algorithm>
#include <fstream>

class GameSessionTest : public GameFixture {};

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

TEST_F(GameSessionTest, NoScreenshotWithoutARenderedFrame) {
    GameOptions options;
    options.screenshot = "never.png";
    GameSession session(options);
    std::string message;
    EXPECT_FALSE(session.WriteScreenshot(&message));
    EXPECT_EQ(message, "no frame was rendered, so there is no screenshot for never.png");
}

TEST_F(GameSessionTest, TheDemoPlayedOnTheMatchAloneEndsAsInTheGame) {
    // The game only feeds the match: the shots it fired, replayed on a match with no window,
    // device or sound, give the same winner and the same bodies to the bit.
    InputScript demo;
    std::string message;
    ASSERT_TRUE(InputScript::Load("demo.txt", &demo, &message)) << message;
    GameOptions options;
    options.play = "demo.txt";
    options.unpaced = true;
    auto owned = std::make_unique<GameSession>(options, &demo);
    GameSession* session = owned.get();
    ASSERT_EQ(Start(Device::Recording, std::move(owned)), S_OK);
    std::vector<MatchEvent> journal;
    session->CurrentMatch()->SetJournal(&journal);
    session->Run();
    const MatchResult played = session->Result();
    ASSERT_NE(played.winner, MatchResult::Side::None) << "the demo is a whole match";

    std::string error;
    const std::shared_ptr<const BodyShapes> shapes = BodyShapes::Load(".", &error);
    ASSERT_NE(shapes, nullptr) << error;
    Match alone(shapes);
    Match::Replay(alone, journal, played.frames);
    EXPECT_EQ(alone.Ticks(), played.frames);
    EXPECT_EQ(alone.GetWinner() == Winner::Blue, played.winner == MatchResult::Side::Blue);
    EXPECT_EQ(alone.GetWinner() == Winner::Red, played.winner == MatchResult::Side::Red);
    EXPECT_EQ(alone.BodyHash(), played.hash);
    EXPECT_GT(std::count_if(journal.begin(), journal.end(),
                            [](const MatchEvent& e) { return e.kind == MatchEvent::Kind::Fire; }),
              5);
}

TEST_F(GameSessionTest, APlayedScriptReachesTheSettingsDialogAndItsFramesCount) {
    // F2 opens the settings dialog, whose own loop must get the script's later events (Esc
    // cancels it) and count its frames towards the limit, or the run would never end.
    InputScript script;
    std::string message;
    const std::filesystem::path file = scratch::Path("dialog.txt");
    std::ofstream(file) << "5 down f2\n6 up f2\n30 down esc\n31 up esc\n";
    ASSERT_TRUE(InputScript::Load(file.string(), &script, &message)) << message;
    GameOptions options;
    options.play = file.string();
    options.frames = 90;
    options.unpaced = true;
    auto owned = std::make_unique<GameSession>(options, &script);
    GameSession* session = owned.get();
    ASSERT_EQ(Start(Device::OpenGL, std::move(owned)), S_OK);
    EXPECT_EQ(session->Run(), 0);
    EXPECT_EQ(session->FramesRendered(), 90);
    EXPECT_LT(session->Result().frames, 70u) << "no ticks while the dialog is open";
    EXPECT_GT(session->Result().frames, 55u) << "the game goes on after the dialog";
}
