// The aim assists as a player uses them: P switches the predicted path of the shot, H asks for a
// suggested shot drawn the same way until the board moves.
#include "tests/game/GameFixture.h"

#include "ai/ShotPlan.h"

#include <algorithm>
#include <chrono>
#include <thread>

class AimAssistsTest : public GameFixture {
protected:
    // Each test starts the game and lets 120 frames pass before pressing any key.
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(Start(), S_OK);
        Frames(120);
    }
};

TEST_F(AimAssistsTest, PShowsThePredictedPathOfTheShotAndPSwitchesItOff) {
    EXPECT_EQ(app->Assists().Preview(), nullptr) << "off at start";
    Post(WM_KEYDOWN, 'P');
    Frames(1);
    ASSERT_NE(app->Assists().Preview(), nullptr);
    // The loop polls up to 500 times, 10 ms apart, and advances one frame each time. If no
    // prediction arrives within about five seconds, the test fails.
    for (int i = 0; i < 500 && !app->Assists().Preview()->Latest(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Frames(1);
    }
    ASSERT_TRUE(app->Assists().Preview()->Latest()) << "a prediction arrives while the game goes on";
    // The prediction must be for the stone currently selected, with a path of at least two points.
    EXPECT_EQ(app->Assists().Preview()->Latest()->shot.stone, app->CurrentMatch()->SelectedStone());
    EXPECT_GE(app->Assists().Preview()->Latest()->path.size(), 2u);
    // The recorded calls are cleared before RenderFrame, so the line strip found must come from
    // this frame. Calling rfind at position 0 tests for a prefix.
    Recording()->ClearCalls();
    app->RenderFrame();
    EXPECT_TRUE(
        std::any_of(Recording()->Calls().begin(), Recording()->Calls().end(), [](const std::string& call) {
            return call.rfind("DrawPrimitiveUP(D3DPT_LINESTRIP", 0) == 0;
        }));
    Post(WM_KEYDOWN, 'P');
    Frames(1);
    EXPECT_EQ(app->Assists().Preview(), nullptr);
}

TEST_F(AimAssistsTest, HSuggestsAShotDrawnAsThePreviewUntilTheBoardMoves) {
    ASSERT_TRUE(app->CurrentMatch()->AtRest());
    Post(WM_KEYDOWN, 'H');
    Frames(1);
    ASSERT_NE(app->Assists().Hint(), nullptr) << "the board rests: the search starts at once";
    EXPECT_EQ(app->HintLine(), "HINT: THINKING...");
    // The shot search gets up to 3000 polls, about thirty seconds, far more than the preview.
    for (int i = 0; i < 3000 && !app->Assists().Hint()->Latest(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Frames(1);
    }
    ASSERT_TRUE(app->Assists().Hint()->Latest()) << "a suggestion arrives while the game goes on";
    const ShotHint::Suggestion suggestion = *app->Assists().Hint()->Latest();
    EXPECT_GE(suggestion.prediction.path.size(), 2u);
    EXPECT_EQ(
        app->HintLine().rfind("HINT: STONE " + std::to_string(suggestion.plan.stone + 1) + ", POWER ", 0),
        0u);
    Recording()->ClearCalls();
    app->RenderFrame();
    EXPECT_TRUE(std::any_of(
        Recording()->Calls().begin(), Recording()->Calls().end(),
        [](const std::string& call) { return call.rfind("DrawPrimitiveUP(D3DPT_LINESTRIP", 0) == 0; }))
        << "the suggestion's path is drawn with the preview off";

    // The suggestion is what the computer would play: the same plan played on the board gives
    // the path it showed.
    Match played(app->Scene().Shapes(), app->CurrentMatch()->Snapshot());
    ASSERT_TRUE(CarryOutPlan(played, suggestion.plan));
    const int body = StoneBody(Side::Red, suggestion.plan.stone);
    for (std::size_t i = 1; i < 30 && i < suggestion.prediction.path.size(); ++i) {
        played.Tick();
        const NxVec3 at = played.Position(body);
        EXPECT_EQ(at.x, suggestion.prediction.path[i].x) << "tick " << i;
        EXPECT_EQ(at.z, suggestion.prediction.path[i].z) << "tick " << i;
    }

    // Space is held for five frames and then released, which plays a shot. A shot clears the hint
    // and empties the hint line.
    Post(WM_KEYDOWN, VK_SPACE);
    Frames(5);
    Post(WM_KEYUP, VK_SPACE);
    Frames(2);
    EXPECT_EQ(app->Assists().Hint(), nullptr) << "a shot ends the suggestion";
    EXPECT_EQ(app->HintLine(), "");
}

TEST_F(AimAssistsTest, HAgainForgetsTheSuggestion) {
    Post(WM_KEYDOWN, 'H');
    Frames(1);
    EXPECT_NE(app->Assists().Hint(), nullptr);
    Post(WM_KEYUP, 'H');
    Post(WM_KEYDOWN, 'H');
    Frames(1);
    // A second H removes the current hint and also clears the wish for one.
    EXPECT_EQ(app->Assists().Hint(), nullptr);
    EXPECT_FALSE(app->Assists().HintWanted());
}
