/*
 * Hashes poses and whole snapshots with MatchHash, and decides whether a stone is down from a
 * snapshot's sticky down bits or its current height.
 */
#include "match/MatchSnapshot.h"

#include "match/MatchHash.h"

namespace {

void Add(MatchHash& hash, const NxVec3& v) {
    hash.Add(v.x);
    hash.Add(v.y);
    hash.Add(v.z);
}

} // namespace

std::uint64_t PosesHash(const std::array<D3DXMATRIX, kBodyCount>& poses) {
    MatchHash hash;
    for (const D3DXMATRIX& pose : poses)
        hash.Add(pose);
    return hash.Value();
}

std::uint64_t MatchSnapshot::Hash() const {
    MatchHash hash;
    for (const NxBodyState& body : bodies) {
        for (int row = 0; row < 3; ++row)
            Add(hash, body.massFrame.M.getRow(row));
        Add(hash, body.massFrame.t);
        Add(hash, body.linearVelocity);
        Add(hash, body.angularVelocity);
        hash.Add(static_cast<std::uint32_t>(body.activation));
        hash.Add(body.deactivationTime);
    }
    for (const D3DXMATRIX& pose : poses)
        hash.Add(pose);
    hash.Add(stepRemainder);
    // The three flags share one word: blueTurn is bit 0, deadStone bit 1 and charging bit 2, so a
    // BLUE turn while charging adds 5.
    hash.Add(static_cast<std::uint32_t>(blueTurn) | static_cast<std::uint32_t>(deadStone) << 1 |
             static_cast<std::uint32_t>(charging) << 2);
    hash.Add(static_cast<std::uint32_t>(winner));
    hash.Add(static_cast<std::uint32_t>(selectedStone));
    hash.Add(gauge);
    hash.Add(tick);
    hash.Add(restTicks);
    hash.Add(static_cast<std::uint32_t>(downStones));
    return hash.Value();
}

bool StoneDown(const MatchSnapshot& snapshot, Side side, int stone) {
    const int body = StoneBody(side, stone);
    return (snapshot.downStones >> body & 1u) != 0 ||
           IsDownAt(snapshot.poses[static_cast<std::size_t>(body)]._42);
}
