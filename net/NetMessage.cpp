/*
 * Derives the rules' state from a snapshot, compares state messages, and words the
 * version-mismatch text; a tick's state compares only the poses its mask carries, a full state by
 * its encoded bytes.
 */
#include "net/NetMessage.h"

#include "match/Match.h"
#include "net/NetCodec.h"

#include <cstring>

NetRules NetRules::Of(const MatchSnapshot& snapshot) {
    // atRest turns the rest counter into a flag: true once restTicks reaches Match::kRestTicks or
    // more.
    return {snapshot.tick,
            snapshot.blueTurn,
            snapshot.deadStone,
            snapshot.charging,
            snapshot.restTicks >= Match::kRestTicks,
            snapshot.winner,
            snapshot.selectedStone,
            snapshot.gauge,
            snapshot.downStones};
}

bool StateMessage::operator==(const StateMessage& other) const {
    // The masks must match first, so the pose loop checks the same bodies on both sides.
    if (!(rules == other.rules) || changed != other.changed)
        return false;
    // Poses outside the mask are ignored, as receivers never read them; memcmp compares bytes, so
    // -0.0 and 0.0 differ.
    for (int i = 0; i < kBodyCount; ++i)
        if ((changed >> i & 1u) != 0 &&
            std::memcmp(&poses[static_cast<std::size_t>(i)], &other.poses[static_cast<std::size_t>(i)],
                        sizeof(D3DXMATRIX)) != 0)
            return false;
    return true;
}

bool FullStateMessage::operator==(const FullStateMessage& other) const {
    // Two full states are equal exactly when they encode to the same bytes.
    return EncodeNetMessage(*this) == EncodeNetMessage(other);
}

std::string VersionMismatchText(std::uint16_t localVersion, const std::string& localBuild,
                                std::uint16_t remoteVersion, const std::string& remoteBuild) {
    return "network protocol versions differ: this side speaks version " + std::to_string(localVersion) +
           " (build " + localBuild + "), the other side version " + std::to_string(remoteVersion) +
           " (build " + remoteBuild + "); run the same version of the game on both sides";
}
