/*
 * Keeps a guest's copy of the host's match: a full state replaces everything, a tick's state the
 * rules and masked poses; positions, down counts, aim shots and the hash read that copy.
 */
#include "net/NetView.h"

void NetView::Take(const MatchSnapshot& snapshot) {
    rules = NetRules::Of(snapshot);
    poses = snapshot.poses;
}

void NetView::Take(const StateMessage& state) {
    rules = state.rules;
    for (int i = 0; i < kBodyCount; ++i)
        if ((state.changed >> i & 1u) != 0)
            poses[static_cast<std::size_t>(i)] = state.poses[static_cast<std::size_t>(i)];
}

NxVec3 NetView::Position(int body) const {
    const D3DXMATRIX& pose = poses[static_cast<std::size_t>(body)];
    return {pose._41, pose._42, pose._43};
}

int NetView::DownCount(Side side) const {
    int down = 0;
    for (int i = 0; i < kStonesPerSide; ++i) {
        const int body = StoneBody(side, i);
        // A stone counts as down if its body's bit in downStones is set or its height is down.
        down += (rules.downStones >> body & 1u) != 0 || IsDownAt(Position(body).y) ? 1 : 0;
    }
    return down;
}

Shot NetView::AimShot(const NxVec3& eye) const {
    const Side side = SideToPlay();
    return MakeShot(side, rules.selectedStone, Position(StoneBody(side, rules.selectedStone)), eye,
                    rules.gauge);
}

std::uint64_t NetView::BodyHash() const {
    return PosesHash(poses);
}
