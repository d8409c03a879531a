#pragma once
// A cheap look at a shot, for screening many candidates: the standing stones on the tiles fixed
// where they stand (a stone cannot shift a tile thousands of times its mass), nothing else, in a
// lighter Bullet set-up than the match's (one step of two ticks' time per tick, fewer solver
// rounds, small pools). Only the stones the shot reaches wake, and the look ends
// once every moving stone has slowed down or is gone. Close to the match's physics for the first
// second or two of a shot, but not exact: a search confirms what it keeps with SimulatePlan.
#include "ai/ShotPlan.h"

/// Ticks a screening look runs at most (2.5 s of play: a lob across the board has landed).
constexpr std::uint32_t kScreenTickCap = 150;

/// What plan does on the cheap model of snapshot's board (a resting board with the shot's stone
/// standing): down counts, falling stones (off the tiles, sinking beside them, heading off them or
/// in flight), footing and travel as SimulatePlan reports them, the winner those down counts
/// give; rested is false and bodyHash 0.
ShotOutcome ScreenPlan(const BodyShapes& shapes, const MatchSnapshot& snapshot, const ShotPlan& plan);
