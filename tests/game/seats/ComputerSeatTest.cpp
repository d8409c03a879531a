// The computer at the board: it plays its plan through the game's own controls at ticks the
// match fixes, shows itself on the HUD line, comes from the command line, and two computers play
// a match to its end.
#include "game/app/GameOptions.h"
#include "tests/game/GameFixture.h"

#include <chrono>
#include <optional>
#include <thread>

class ComputerSeatTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(Start(), S_OK);
    }

    /// Runs frames one by one until the match's board rests; false when it does not in limit.
    bool FramesUntilRest(int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (app->CurrentMatch()->AtRest())
                return true;
            Frames(1);
        }
        return app->CurrentMatch()->AtRest();
    }

    NxVec3 CameraEye() const {
        const D3DXVECTOR3 eye = app->Camera().Eye();
        return {eye.x, eye.y, eye.z};
    }
};

TEST_F(ComputerSeatTest, PlaysItsPlanThroughTheGamesControlsAsPredicted) {
    app->SeatPlayers(nullptr, std::make_unique<ComputerSeat>(ComputerLevel::Easy, std::nullopt, 5, true));
    ASSERT_TRUE(FramesUntilRest());
    // The seat sees the rest after this tick, as the test does now: the same board, the same seed.
    const std::uint32_t restTick = app->CurrentMatch()->Ticks();
    const ComputerDecision expected =
        ComputerPlayer(app->Scene().Shapes(), ComputerLevel::Easy, 5).Decide(app->CurrentMatch()->Snapshot());
    Frames(1);
    EXPECT_NE(app->Computer()->StatusLine().find("RED is thinking"), std::string::npos)
        << app->Computer()->StatusLine();

    // Thinking ends at the rest tick + kThinkTicks; the next tick holds the planned stone's key.
    while (app->CurrentMatch()->Ticks() < restTick + ComputerSeat::kThinkTicks + 1)
        Frames(1);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), expected.plan.stone);
    EXPECT_EQ(app->CurrentMatch()->SideToPlay(), Side::Red);

    // The camera swings from the following eye to the planned eye point.
    const NxVec3 followEye = CameraEye();
    Frames(ComputerSeat::kSwingTicks / 2);
    const NxVec3 midway = CameraEye();
    EXPECT_FALSE(midway == followEye);
    EXPECT_FALSE(midway == expected.plan.eye);
    Frames(ComputerSeat::kSwingTicks / 2);
    EXPECT_TRUE(CameraEye() == expected.plan.eye);
    EXPECT_EQ(app->CurrentMatch()->Charging(), expected.plan.chargeTicks > 0);

    // The charge lasts the planned ticks; the shot passes the turn.
    Frames(expected.plan.chargeTicks);
    ASSERT_EQ(app->CurrentMatch()->SideToPlay(), Side::Blue);
    const std::uint32_t fired = app->CurrentMatch()->Ticks();
    ASSERT_TRUE(FramesUntilRest());
    EXPECT_EQ(app->CurrentMatch()->Ticks() - fired, expected.predicted.ticks);
    EXPECT_EQ(app->CurrentMatch()->BodyHash(), expected.predicted.bodyHash);

    // BLUE is a player's: the computer waits.
    Frames(ComputerSeat::kThinkTicks + ComputerSeat::kSwingTicks + 10);
    EXPECT_EQ(app->CurrentMatch()->SideToPlay(), Side::Blue);
    EXPECT_EQ(app->Computer()->StatusLine(), "RED cpu:easy  BLUE player  ");
}

TEST_F(ComputerSeatTest, ALateSearchIsNotWaitedForAndItsShotPlaysAsPredicted) {
    // Paced by real time (not a played run): ticks go on past the decision tick while the
    // search runs; the computer acts once it is done, and the shot does what the search saw.
    app->SeatPlayers(nullptr, std::make_unique<ComputerSeat>(ComputerLevel::Hard, std::nullopt, 9));
    ASSERT_TRUE(FramesUntilRest());
    const ComputerDecision expected =
        ComputerPlayer(app->Scene().Shapes(), ComputerLevel::Hard, 9).Decide(app->CurrentMatch()->Snapshot());
    for (int i = 0; i < 2000 && app->CurrentMatch()->SideToPlay() == Side::Red; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(app->CurrentMatch()->SideToPlay(), Side::Blue);
    ASSERT_TRUE(FramesUntilRest());
    EXPECT_EQ(app->CurrentMatch()->BodyHash(), expected.predicted.bodyHash);
}

TEST_F(ComputerSeatTest, TwoComputersPlayAMatchToItsEndAndThenTheRunIsOver) {
    app->SeatPlayers(nullptr,
                     std::make_unique<ComputerSeat>(ComputerLevel::Normal, ComputerLevel::Easy, 31, true));
    int frames = 0;
    while (!app->Computer()->RunOver(*app->CurrentMatch()) && frames < 60000) {
        Frames(1);
        ++frames;
    }
    ASSERT_NE(app->CurrentMatch()->GetWinner(), Winner::None) << "after " << frames << " frames";
    EXPECT_TRUE(app->Computer()->RunOver(*app->CurrentMatch()));
}

TEST(ComputerSeatOptionsTest, CommandLineGivesTheSidesLevelsAndTheSeed) {
    const struct {
        std::vector<const char*> arguments;
        std::optional<ComputerLevel> red, blue;
        std::uint64_t seed;
    } cases[] = {
        {{}, std::nullopt, std::nullopt, 1},
        {{"--red", "cpu"}, ComputerLevel::Normal, std::nullopt, 1},
        {{"--blue", "cpu:hard", "--seed", "31"}, std::nullopt, ComputerLevel::Hard, 31},
        {{"--red", "cpu:easy", "--blue", "random"}, ComputerLevel::Easy, ComputerLevel::Random, 1},
        {{"--blue", "cpu:expert"}, std::nullopt, ComputerLevel::Expert, 1},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"olmadra"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        GameOptions options;
        std::string message;
        ASSERT_TRUE(options.Parse(static_cast<int>(argv.size()), argv.data(), &message)) << message;
        EXPECT_EQ(options.seats.red, c.red);
        EXPECT_EQ(options.seats.blue, c.blue);
        EXPECT_EQ(options.seed, c.seed);
    }
    GameOptions options;
    std::string message;
    const char* bad[] = {"olmadra", "--red", "legacy:hard"};
    EXPECT_FALSE(options.Parse(3, bad, &message)) << "the arena's yardstick is not a player";
    EXPECT_NE(message.find(
                  "--red takes cpu, cpu:easy, cpu:normal, cpu:hard, cpu:expert or random, not legacy:hard"),
              std::string::npos)
        << message;
}
