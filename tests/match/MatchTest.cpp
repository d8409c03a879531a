// The match on its own: rules, shots, snapshots and threads, on the generated media's shapes.
#include "MatchFixture.h"

#include "match/ShotPrediction.h"

#include <random>
#include <thread>
#include <vector>

namespace {

/// Selects the first live stone of the side to play (through a tick, as a held key does).
void SelectLiveStone(Match& match) {
    // Scans the side to play's stones in index order; if every one is down, no tick is run and
    // nothing changes.
    for (int stone = 0; stone < kStonesPerSide; ++stone)
        if (!match.IsDown(match.SideToPlay(), stone)) {
            match.Tick({stone, true});
            return;
        }
}

/// From the resting start, RED flicks its stone 0 off the board and BLUE shoots (weakly), so it
/// is RED's turn with stone 0 on its way down.
void KnockOffRedStoneZero(Match& match) {
    TickUntilRest(match);
    match.Tick({0, true});
    // By MakeShot's rule (stone position minus eye, times gauge times three), an eye at (-25, 40,
    // 0) with gauge 0.605 pushes the selected stone away from that eye.
    ASSERT_TRUE(match.Fire(MakeShot(Side::Red, 0, match.Position(0), {-25, 40, 0}, 0.605f)));
    // BLUE's answer is aimed from the following camera at the starting gauge, and firing it passes
    // the turn back to RED.
    ASSERT_TRUE(match.Fire(match.AimShot(kFollowEye)));
}

/// Charges for ticks, then fires from eye; the result of Fire.
bool ChargeAndFire(Match& match, int ticks, const NxVec3& eye) {
    // The gauge rises only on ticks after StartCharging; 120 ticks reach the 0.605 ceiling that
    // GaugeRisesByTicksAndSettlesAt0605 shows.
    match.StartCharging();
    for (int i = 0; i < ticks; ++i)
        match.Tick();
    return match.Fire(match.AimShot(eye));
}

/// Plays shots from the following camera at full power until a side wins or limit shots; the
/// number of shots.
int PlayToTheEnd(Match& match, int limit) {
    // Only shots that Fire accepts count toward limit; the closing TickUntilRest leaves the board
    // resting after the last shot.
    int shots = 0;
    while (match.GetWinner() == Winner::None && shots < limit) {
        TickUntilRest(match);
        SelectLiveStone(match);
        if (ChargeAndFire(match, 120, kFollowEye))
            ++shots;
    }
    TickUntilRest(match);
    return shots;
}

/// A random shot of the side to play from a resting board: a live stone, an eye around it, a
/// gauge; selection and charge go through ticks.
Shot RandomShot(Match& match, std::mt19937& random) {
    std::uniform_int_distribution<int> stonePick(0, kStonesPerSide - 1);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> height(5.0f, 60.0f);
    std::uniform_int_distribution<int> charge(0, 130);
    int stone = stonePick(random);
    // Steps to the next stone, wrapping round, until a live one is found; after kStonesPerSide
    // tries the last stone tried is kept.
    for (int tries = 0; tries < kStonesPerSide && match.IsDown(match.SideToPlay(), stone); ++tries)
        stone = (stone + 1) % kStonesPerSide;
    match.Tick({stone, true});
    match.StartCharging();
    // Up to 130 ticks, past the 120 that settle the gauge at 0.605, so full-power shots occur as
    // well.
    const int ticks = charge(random);
    for (int i = 0; i < ticks; ++i)
        match.Tick();
    const NxVec3 p = match.Position(StoneBody(match.SideToPlay(), stone));
    const float a = angle(random);
    // The eye lies 20 units from the stone horizontally, at a random bearing, and between 5 and 60
    // units above it.
    const NxVec3 eye{p.x + 20.0f * std::cos(a), p.y + height(random), p.z + 20.0f * std::sin(a)};
    return match.AimShot(eye);
}

} // namespace

TEST(MatchTest, NewMatchStandsAtTheStartWithRedToPlay) {
    Match match(MediaShapes());
    EXPECT_EQ(match.SideToPlay(), Side::Red);
    EXPECT_EQ(match.SelectedStone(), 0);
    EXPECT_FLOAT_EQ(match.Gauge(), kGaugeStart);
    EXPECT_EQ(match.GetWinner(), Winner::None);
    for (int i = 0; i < kBodyCount; ++i) {
        ASSERT_NE(match.Actor(i), nullptr) << "body " << i;
        const NxVec3 p = match.Position(i);
        EXPECT_EQ(p.x, BoardBodies()[i].start.x);
        EXPECT_EQ(p.z, BoardBodies()[i].start.z);
    }
    EXPECT_EQ(match.DownCount(Side::Red), 0);
    EXPECT_EQ(match.DownCount(Side::Blue), 0);
    // Bodies begin exactly at their board positions and must settle within 200 ticks without any
    // stone going down.
    EXPECT_LT(TickUntilRest(match), 200) << "the start position settles";
    EXPECT_EQ(match.DownCount(Side::Red), 0);
}

TEST(MatchTest, GaugeRisesByTicksAndSettlesAt0605) {
    Match match(MediaShapes());
    match.StartCharging();
    for (int i = 0; i < 119; ++i)
        match.Tick();
    EXPECT_GT(match.Gauge(), 0.6f);
    match.Tick();
    // The 120th tick is the one that reaches the cap; later ticks leave the gauge there.
    EXPECT_FLOAT_EQ(match.Gauge(), 0.605f);
    for (int i = 0; i < 50; ++i)
        match.Tick();
    EXPECT_FLOAT_EQ(match.Gauge(), 0.605f);
}

TEST(MatchTest, ShotIsTheLineFromTheEyeThroughTheStoneTimesGaugeTimesThree) {
    const Shot shot = MakeShot(Side::Red, 2, {-25, 31.5f, 0}, kFollowEye, 0.605f);
    // Stone (-25, 31.5, 0) minus eye (0, 100, 0) is (-25, -68.5, 0), and gauge 0.605 times three
    // scales it by 1.815.
    EXPECT_EQ(shot.velocityChange, NxVec3(-25, -68.5f, 0) * (0.605f * 3.0f));
    Match match(MediaShapes());
    match.Tick({2, true});
    // AimShot fills in the side to play, the selected stone and the current gauge from the match.
    const Shot aimed = match.AimShot(kFollowEye);
    EXPECT_EQ(aimed.side, Side::Red);
    EXPECT_EQ(aimed.stone, 2);
    EXPECT_EQ(aimed.gauge, kGaugeStart);
    ASSERT_TRUE(match.Fire(aimed));
    EXPECT_EQ(match.SideToPlay(), Side::Blue) << "the turn passes with the shot";
    EXPECT_FALSE(match.Charging());
}

TEST(MatchTest, FireRefusesShotsTheRulesDoNotAllow) {
    Match match(MediaShapes());
    const Shot good = match.AimShot(kFollowEye);
    struct Case {
        const char* what;
        Shot shot;
    };
    Shot wrongSide = good;
    wrongSide.side = Side::Blue;
    Shot otherStone = good;
    otherStone.stone = 3;
    Shot overcharged = good;
    overcharged.gauge = 0.7f;
    Shot notFinite = good;
    notFinite.velocityChange.y = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{"wrong side", wrongSide}, Case{"not the selected stone", otherStone},
                          Case{"gauge out of range", overcharged}, Case{"not finite", notFinite}}) {
        // Comparing the snapshot hash before and after shows that a refused shot leaves the match
        // untouched, so good still fires afterwards.
        const std::uint64_t before = match.Snapshot().Hash();
        EXPECT_FALSE(match.Fire(c.shot)) << c.what;
        EXPECT_EQ(match.Snapshot().Hash(), before) << c.what;
    }
    EXPECT_TRUE(match.Fire(good));
}

TEST(MatchTest, DeadStoneBlocksTheShotAndKeepsCharging) {
    Match match(MediaShapes());
    KnockOffRedStoneZero(match);
    TickUntilRest(match);
    ASSERT_TRUE(match.IsDown(Side::Red, 0));
    // After the knock-off it is RED's turn, with stone 0 selected and down.
    ASSERT_TRUE(match.DeadStone());
    match.StartCharging();
    match.Tick();
    EXPECT_FALSE(match.Fire(match.AimShot(kFollowEye)));
    // A refused fire leaves the charge running rather than ending it.
    EXPECT_TRUE(match.Charging());
    // Selecting a live stone through a tick clears the dead-stone state, and the same aiming now
    // fires.
    match.Tick({1, true});
    EXPECT_FALSE(match.DeadStone());
    EXPECT_TRUE(match.Fire(match.AimShot(kFollowEye)));
}

TEST(MatchTest, DeadStoneHoldsWhileTheViewDoesNotFollow) {
    Match match(MediaShapes());
    KnockOffRedStoneZero(match);
    // Ticks with no stone and the second field false. The dead-stone state is refreshed only by a
    // default tick, as the next lines show.
    for (int i = 0; i < 300; ++i)
        match.Tick({-1, false});
    ASSERT_TRUE(match.IsDown(Side::Red, 0));
    EXPECT_FALSE(match.DeadStone()) << "not updated while not following";
    match.Tick();
    EXPECT_TRUE(match.DeadStone());
}

TEST(MatchTest, AWholeMatchEndsWithAWinnerAndRestartPutsTheStonesBack) {
    Match match(MediaShapes());
    EXPECT_FALSE(match.Restart()) << "no restart while nobody has won";
    const int shots = PlayToTheEnd(match, 80);
    ASSERT_NE(match.GetWinner(), Winner::None) << "after " << shots << " shots";
    const Side loser = match.GetWinner() == Winner::Red ? Side::Blue : Side::Red;
    EXPECT_EQ(match.DownCount(loser), kStonesPerSide);
    // Restart keeps the side to play; after one tick the stones stand within 0.5 of their starts.
    const bool blueTurn = match.BlueTurn();
    ASSERT_TRUE(match.Restart());
    EXPECT_EQ(match.GetWinner(), Winner::None);
    EXPECT_EQ(match.BlueTurn(), blueTurn) << "the turn stays";
    match.Tick();
    for (int i = 0; i < kStonesPerSide; ++i) {
        EXPECT_NEAR(match.Position(StoneBody(Side::Red, i)).x, RedStart(i).x, 0.5f);
        EXPECT_NEAR(match.Position(StoneBody(Side::Blue, i)).z, BlueStart(i).z, 0.5f);
    }
}

TEST(MatchTest, AStoneOnceDownStaysDownForTheRulesAndTheCountsUntilTheRestart) {
    Match match(MediaShapes());
    TickUntilRest(match);
    // Every RED stone below the line: BLUE wins at the next tick.
    for (int i = 0; i < kStonesPerSide; ++i)
        match.Actor(StoneBody(Side::Red, i))->setGlobalPosition({RedStart(i).x, 10, RedStart(i).z});
    match.Tick();
    ASSERT_EQ(match.GetWinner(), Winner::Blue);
    // One of them comes back onto the board: it stays down, so the count agrees with the winner.
    match.Actor(StoneBody(Side::Red, 2))->setGlobalPosition(RedStart(2));
    for (int i = 0; i < 30; ++i)
        match.Tick();
    // The stone is truly back above kDownHeight, yet IsDown, the count and the winner all keep the
    // earlier state.
    ASSERT_GT(match.Position(StoneBody(Side::Red, 2)).y, kDownHeight);
    EXPECT_TRUE(match.IsDown(Side::Red, 2));
    EXPECT_EQ(match.DownCount(Side::Red), kStonesPerSide);
    EXPECT_EQ(match.GetWinner(), Winner::Blue);
    EXPECT_TRUE(Match(MediaShapes(), match.Snapshot()).IsDown(Side::Red, 2)) << "a snapshot carries it";
    ASSERT_TRUE(match.Restart());
    match.Tick();
    EXPECT_EQ(match.DownCount(Side::Red), 0) << "the restart stands every stone up again";
}

TEST(MatchTest, SnapshotRebuildsTheSameMatch) {
    Match match(MediaShapes());
    TickUntilRest(match);
    ASSERT_TRUE(match.Fire(match.AimShot({-10, 45, 5})));
    for (int i = 0; i < 7; ++i)
        match.Tick();
    const MatchSnapshot moving = match.Snapshot();
    Match rebuilt(MediaShapes(), moving);
    // The rebuilt match reproduces both the full snapshot hash and the body poses.
    EXPECT_EQ(rebuilt.Snapshot().Hash(), moving.Hash()) << "a rebuilt match snapshots as it was";
    EXPECT_EQ(rebuilt.BodyHash(), match.BodyHash());
    // Two matches rebuilt from one snapshot go on identically, also mid-motion.
    Match other(MediaShapes(), moving);
    for (int i = 0; i < 120; ++i) {
        rebuilt.Tick();
        other.Tick();
    }
    EXPECT_EQ(rebuilt.Snapshot().Hash(), other.Snapshot().Hash());
    MatchSnapshot changed = moving;
    // The snapshot hash covers the gauge, not only the bodies.
    changed.gauge = 0.3f;
    EXPECT_NE(changed.Hash(), moving.Hash());
}

TEST(MatchTest, ShotsFromRestingBoardsPlayLiveExactlyAsPredicted) {
    // A shot fired on the live match plays bit for bit as the same shot in a match built from a
    // snapshot of the resting board, however long the board rested before it.
    std::mt19937 random(20261213);
    Match live(MediaShapes());
    int compared = 0;
    for (int shot = 0; shot < 200; ++shot) {
        TickUntilRest(live);
        if (live.GetWinner() != Winner::None) {
            // A finished match is restarted so that every one of the 200 shots can be fired.
            live.Restart();
            TickUntilRest(live);
        }
        const MatchSnapshot resting = live.Snapshot();
        Match predicted(MediaShapes(), resting);
        const Shot planned = RandomShot(predicted, random);
        // The live match gets there through the same ticks of selection and charge.
        live.Tick({planned.stone, true});
        live.StartCharging();
        // RandomShot ran one selection tick and its charge ticks on predicted. Live gets the same
        // selection tick, then plain charging ticks until the tick counts agree, so both fire at
        // the same tick with the same gauge.
        while (live.Ticks() < predicted.Ticks())
            live.Tick();
        ASSERT_TRUE(predicted.Fire(planned));
        ASSERT_TRUE(live.Fire(planned)) << "shot " << shot;
        for (int i = 0; i < 60; ++i) {
            predicted.Tick();
            live.Tick();
        }
        // After 60 more ticks on each, the body poses must hash identically.
        ASSERT_EQ(live.BodyHash(), predicted.BodyHash()) << "shot " << shot;
        ++compared;
    }
    EXPECT_EQ(compared, 200);
}

TEST(MatchTest, TwoMatchesOnTwoThreadsPlayAsOneAfterTheOther) {
    // Each call builds and plays its own match; only the loaded shapes are shared.
    auto play = [](std::uint64_t* hash) {
        Match match(MediaShapes());
        PlayToTheEnd(match, 12);
        *hash = match.Snapshot().Hash();
    };
    std::uint64_t first = 0, second = 0;
    play(&first);
    play(&second);
    ASSERT_EQ(first, second) << "a match is deterministic";
    std::uint64_t a = 0, b = 0;
    MediaShapes(); // loaded before the threads start
    std::thread one(play, &a);
    std::thread two(play, &b);
    one.join();
    two.join();
    // The serial runs give the reference that both threaded runs must reproduce.
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, first);
}

TEST(MatchTest, JournalReplaysTheMatch) {
    std::vector<MatchEvent> journal;
    Match match(MediaShapes());
    match.SetJournal(&journal);
    PlayToTheEnd(match, 6);
    Match replayed(MediaShapes());
    // Replay runs the recorded events on a fresh match up to the original's tick count.
    Match::Replay(replayed, journal, match.Ticks());
    EXPECT_EQ(replayed.Snapshot().Hash(), match.Snapshot().Hash());
}

TEST(MatchTest, PredictionOfAShotFromRestIsWhatTheShotDoes) {
    Match match(MediaShapes());
    TickUntilRest(match);
    match.Tick({2, true});
    const Shot shot = MakeShot(Side::Red, 2, match.Position(StoneBody(Side::Red, 2)), {0, 35, 0}, kGaugeMax);
    // The prediction runs from the snapshot for at most 400 ticks, before the live match fires.
    const ShotPrediction prediction = ShotPrediction::Make(MediaShapes(), match.Snapshot(), shot, 400);
    ASSERT_TRUE(match.Fire(shot));
    ASSERT_GE(prediction.path.size(), 2u);
    // path[i] is matched against the stone's position after i live ticks, so entry 0 is not
    // compared.
    for (std::size_t i = 1; i < prediction.path.size(); ++i) {
        match.Tick();
        ASSERT_EQ(match.Position(StoneBody(Side::Red, 2)), prediction.path[i]) << "tick " << i;
    }
    EXPECT_TRUE(prediction.knocked[StoneBody(Side::Red, 2)]) << "the flick takes the stone off the board";
    // The loop pairs index i with RED stone i for the first kStonesPerSide entries and with BLUE
    // stone i - kStonesPerSide after that.
    for (int i = 0; i < 2 * kStonesPerSide; ++i)
        EXPECT_EQ(prediction.knocked[static_cast<std::size_t>(i)],
                  match.IsDown(i < kStonesPerSide ? Side::Red : Side::Blue, i % kStonesPerSide))
            << "stone body " << i;
    // Now that BLUE is to play, the same RED shot is refused, so the path is empty; 10 is the tick
    // limit.
    EXPECT_TRUE(ShotPrediction::Make(MediaShapes(), match.Snapshot(), shot, 10).path.empty())
        << "RED's shot on BLUE's turn is refused and predicts nothing";
}
