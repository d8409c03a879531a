#pragma once
// What a guest knows of the host's match: the poses to draw and the rules' state to show, as the
// host's state stream last told it.
#include "net/NetMessage.h"

struct NetView {
    NetRules rules;                             ///< as of the last state taken
    std::array<D3DXMATRIX, kBodyCount> poses{}; ///< world matrices, board order

    /// The whole match of a full state.
    void Take(const MatchSnapshot& snapshot);
    /// A tick's state: its rules' state and the poses it carries.
    void Take(const StateMessage& state);

    Side SideToPlay() const { return rules.blueTurn ? Side::Blue : Side::Red; }
    /// Position of a body's frame, scene units.
    NxVec3 Position(int body) const;
    /// Stones of a side that are down, as Match::DownCount counts them (down once, down until the
    /// restart).
    int DownCount(Side side) const;
    /// The shot the side to play would fire now from eye, as Match::AimShot makes it.
    Shot AimShot(const NxVec3& eye) const;
    /// MatchHash of the poses, as Match::BodyHash.
    std::uint64_t BodyHash() const;
};
