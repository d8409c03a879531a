// Aiming, power gauge and input: the polled selection keys, the gauge's frame count and the
// strength of a shot from the following and from the orbiting camera.
#include "GameFixture.h"

#include "ai/ShotPlan.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

float Length(const NxVec3& v) {
    return std::sqrt(v.dot(v));
}

} // namespace

// Each test starts on the recording device after 120 frames, so the board is at rest before input
// arrives.
class GameInputTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(Start(), S_OK);
        Frames(120);
    }

    /// The velocity change a shot of the selected RED stone gives it (a shot from a resting
    /// board builds the match's world anew, so the actor is looked up again after it).
    NxVec3 ShotVelocityChange() {
        // The velocity is read before and after the queued key-up is dispatched, and the actor is
        // fetched again afterwards.
        const int stone = app->match->SelectedStone();
        const NxVec3 before = app->redStones[stone].actor->getLinearVelocity();
        Post(WM_KEYUP, VK_SPACE);
        Pump();
        return app->redStones[stone].actor->getLinearVelocity() - before;
    }
};

// The gauge starts at 0.01 and gains 0.005 a frame: 60 frames give 0.31 and 119 give 0.605. It
// then stays there, as 500 frames show.
TEST_F(GameInputTest, GaugeCountsChargingFramesAndSettlesAt0605) {
    struct Case {
        int frames;
        float gauge;
    };
    for (const Case& c : {Case{0, 0.01f}, Case{1, 0.015f}, Case{60, 0.31f}, Case{118, 0.6f},
                          Case{119, 0.605f}, Case{500, 0.605f}}) {
        float gauge = kGaugeStart;
        for (int i = 0; i < c.frames; ++i)
            gauge = ChargedGauge(gauge);
        EXPECT_NEAR(gauge, c.gauge, 1e-4f) << c.frames << " frames";
    }
}

// Keys '1' to '5' select stones 0 to 4; with several held, the first one wins.
TEST_F(GameInputTest, FirstHeldKeySelectsAndNoKeyKeepsTheSelection) {
    OverrideAsyncKeyState('1', true);
    OverrideAsyncKeyState('3', true);
    Frames(1);
    EXPECT_EQ(app->match->SelectedStone(), 0) << "'1' and '3' together select stone 0";
    ClearAsyncKeyStateOverrides();
    OverrideAsyncKeyState('5', true);
    Frames(1);
    EXPECT_EQ(app->match->SelectedStone(), 4);
    OverrideAsyncKeyState('5', false);
    Frames(1);
    EXPECT_EQ(app->match->SelectedStone(), 4) << "no key held keeps the selection";

    // Pause makes ReadKeys report every key up, whatever is overridden.
    app->Pause(true);
    OverrideAsyncKeyState('2', true);
    app->ReadKeys();
    EXPECT_FALSE(app->keys.stoneKeys[1]) << "keys read as up while the shell is inactive";
    app->Pause(false);
    app->ReadKeys();
    EXPECT_TRUE(app->keys.stoneKeys[1]);
}

TEST_F(GameInputTest, PressAndReleaseWithinOneFrameFiresWithTheStartingGauge) {
    OverrideAsyncKeyState('3', true);
    Frames(1);
    OverrideAsyncKeyState('3', false);
    const D3DXVECTOR3 p = PositionOf(app->redStones[2]);
    Post(WM_KEYDOWN, VK_SPACE);
    const NxVec3 change = ShotVelocityChange();
    EXPECT_NEAR(change.x, (p.x - 0) * 0.03f, 1e-3f);
    EXPECT_NEAR(change.y, (p.y - 100) * 0.03f, 1e-3f);
    EXPECT_NEAR(change.z, (p.z - 0) * 0.03f, 1e-3f);
    EXPECT_TRUE(app->match->BlueTurn());
}

// The right button starts an orbit at radius 15. The shot scales with the eye's distance, so the
// following camera's distance over 15 must land between 4 and 6.
TEST_F(GameInputTest, ShotWhileOrbitingAtRadius15IsAboutFiveTimesWeaker) {
    const float following = [&] {
        const D3DXVECTOR3 p = PositionOf(app->redStones[0]);
        return std::sqrt(p.x * p.x + (p.y - 100) * (p.y - 100) + p.z * p.z) * 0.03f;
    }();

    Post(WM_RBUTTONDOWN, 0, MAKELPARAM(350, 280));
    Frames(1);
    const D3DXVECTOR3 eye = app->camera.Eye();
    const D3DXVECTOR3 target = app->camera.Target();
    const float radius =
        std::sqrt((eye.x - target.x) * (eye.x - target.x) + (eye.y - target.y) * (eye.y - target.y) +
                  (eye.z - target.z) * (eye.z - target.z));
    EXPECT_NEAR(radius, 15.0f, 1e-3f);
    Post(WM_KEYDOWN, VK_SPACE);
    const float orbiting = Length(ShotVelocityChange());
    EXPECT_GT(following / orbiting, 4.0f);
    EXPECT_LT(following / orbiting, 6.0f);

    Post(WM_RBUTTONUP, 0, MAKELPARAM(350, 280));
    Frames(1);
    EXPECT_FALSE(GameApp::rightDrag);
    EXPECT_EQ(app->camera.Eye(), D3DXVECTOR3(0, 100, 0)) << "the follow resumes";
}

// Each shot hands the turn over and resets the gauge to its start, 0.01.
TEST_F(GameInputTest, ShotSwitchesTheTurnBackAndForth) {
    for (bool blueAfter : {true, false, true}) {
        Post(WM_KEYDOWN, VK_SPACE);
        Post(WM_KEYUP, VK_SPACE);
        Frames(1);
        EXPECT_EQ(app->match->BlueTurn(), blueAfter);
        EXPECT_FLOAT_EQ(app->match->Gauge(), 0.01f);
    }
}

// P toggles the preview. The prediction is worked out while frames run, so the test polls for up
// to 500 times 10 ms.
TEST_F(GameInputTest, PShowsThePredictedPathOfTheShotAndPSwitchesItOff) {
    EXPECT_EQ(app->preview, nullptr) << "off at start";
    Post(WM_KEYDOWN, 'P');
    Frames(1);
    ASSERT_NE(app->preview, nullptr);
    for (int i = 0; i < 500 && !app->preview->Latest(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Frames(1);
    }
    ASSERT_TRUE(app->preview->Latest()) << "a prediction arrives while the game goes on";
    EXPECT_EQ(app->preview->Latest()->shot.stone, app->match->SelectedStone());
    EXPECT_GE(app->preview->Latest()->path.size(), 2u);
    Recording()->ClearCalls();
    app->RenderFrame();
    EXPECT_TRUE(
        std::any_of(Recording()->Calls().begin(), Recording()->Calls().end(), [](const std::string& call) {
            // rfind with position 0 checks that the call starts with the line-strip draw.
            return call.rfind("DrawPrimitiveUP(D3DPT_LINESTRIP", 0) == 0;
        }));
    Post(WM_KEYDOWN, 'P');
    Frames(1);
    EXPECT_EQ(app->preview, nullptr);
}

TEST_F(GameInputTest, HSuggestsAShotDrawnAsThePreviewUntilTheBoardMoves) {
    ASSERT_TRUE(app->match->AtRest());
    Post(WM_KEYDOWN, 'H');
    Frames(1);
    ASSERT_NE(app->hint, nullptr) << "the board rests: the search starts at once";
    EXPECT_EQ(app->HintLine(), "HINT: THINKING...");
    // The search may take longer, so the test allows 3000 polls of 10 ms.
    for (int i = 0; i < 3000 && !app->hint->Latest(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Frames(1);
    }
    ASSERT_TRUE(app->hint->Latest()) << "a suggestion arrives while the game goes on";
    const ShotHint::Suggestion suggestion = *app->hint->Latest();
    EXPECT_GE(suggestion.prediction.path.size(), 2u);
    // The hint line shows the stone 1-based.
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
    Match played(app->shapes, app->match->Snapshot());
    ASSERT_TRUE(CarryOutPlan(played, suggestion.plan));
    const int body = StoneBody(Side::Red, suggestion.plan.stone);
    for (std::size_t i = 1; i < 30 && i < suggestion.prediction.path.size(); ++i) {
        played.Tick();
        const NxVec3 at = played.Position(body);
        EXPECT_EQ(at.x, suggestion.prediction.path[i].x) << "tick " << i;
        EXPECT_EQ(at.z, suggestion.prediction.path[i].z) << "tick " << i;
    }

    // Space is held for 5 frames and then released, which fires a shot and must clear the hint.
    Post(WM_KEYDOWN, VK_SPACE);
    Frames(5);
    Post(WM_KEYUP, VK_SPACE);
    Frames(2);
    EXPECT_EQ(app->hint, nullptr) << "a shot ends the suggestion";
    EXPECT_EQ(app->HintLine(), "");
}

TEST_F(GameInputTest, HAgainForgetsTheSuggestion) {
    Post(WM_KEYDOWN, 'H');
    Frames(1);
    EXPECT_NE(app->hint, nullptr);
    // A second H after a key-up drops the suggestion and the wish for it.
    Post(WM_KEYUP, 'H');
    Post(WM_KEYDOWN, 'H');
    Frames(1);
    EXPECT_EQ(app->hint, nullptr);
    EXPECT_FALSE(app->hintWanted);
}
