#pragma once
// The messages of network play, as values. A host runs the match and streams it; a guest plays
// BLUE by sending its actions; spectators only watch. NetCodec turns these into bytes and back.
#include "match/Board.h"
#include "match/MatchSnapshot.h"
#include "match/Shot.h"
#include "match/Winner.h"
#include "platform/math/D3DXMath.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>

/// Version of the byte layout below; peers of different versions refuse each other.
constexpr std::uint16_t kProtocolVersion = 3;
/// UDP port a host listens on when none is given.
constexpr std::uint16_t kDefaultNetPort = 27615;
/// Longest build identity or refusal text carried, bytes (printable ASCII only).
constexpr std::size_t kMaxNetText = 200;

/// Where a peer sits in a match.
enum class Seat : std::uint8_t { Red, Blue, Spectator };

/// Guest to host, first: who it is and what it wants to be.
struct HelloMessage {
    std::uint16_t version = kProtocolVersion;
    bool spectator = false; ///< only watch; otherwise play BLUE
    std::string build;      ///< build identity of the guest, for messages
    bool operator==(const HelloMessage&) const = default;
};

/// Host to guest: accepted; a FullStateMessage follows.
struct WelcomeMessage {
    std::uint16_t version = kProtocolVersion;
    Seat seat = Seat::Spectator; ///< where the guest sits: Blue or Spectator
    std::string build;           ///< build identity of the host
    bool operator==(const WelcomeMessage&) const = default;
};

/// Host to guest: not accepted; the host disconnects after it.
struct RefuseMessage {
    std::uint16_t version = kProtocolVersion; ///< the host's protocol version
    std::string build;                        ///< the host's build identity
    std::string reason;                       ///< what the guest should be told
    bool operator==(const RefuseMessage&) const = default;
};

/// Guest to host: the key of a stone is pressed (held for one tick).
struct SelectMessage {
    std::int32_t stone = 0; ///< 0..4
    bool operator==(const SelectMessage&) const = default;
};

/// Guest to host: the charge key went down.
struct ChargeMessage {
    bool operator==(const ChargeMessage&) const = default;
};

/// Guest to host, unreliable: where the guest's eye is while it aims, scene units.
struct AimMessage {
    NxVec3 eye{};
    bool operator==(const AimMessage&) const = default;
};

/// Guest to host: the shot the guest fired, made with MakeShot.
struct FireMessage {
    Shot shot;
    bool operator==(const FireMessage&) const = default;
};

/// The rules' state of a match after a tick: what a guest shows besides the poses.
struct NetRules {
    std::uint32_t tick = 0; ///< ticks played
    bool blueTurn = false;
    bool deadStone = false;
    bool charging = false;
    bool atRest = false;
    Winner winner = Winner::None;
    std::int32_t selectedStone = 0;
    float gauge = kGaugeStart;
    std::uint16_t downStones = 0; ///< as MatchSnapshot::downStones
    bool operator==(const NetRules&) const = default;

    /// The rules' state a snapshot holds.
    static NetRules Of(const MatchSnapshot& snapshot);
};

/// Host to everyone, each tick: what is needed to draw the match and show the side to play's
/// selection and gauge. Only the poses that changed since the previous state are carried.
struct StateMessage {
    NetRules rules;
    std::uint32_t changed = 0; ///< bit i set: poses[i] is carried (bits 0..kBodyCount-1 only)
    std::array<D3DXMATRIX, kBodyCount> poses{}; ///< board order; only the changed ones count
    bool operator==(const StateMessage& other) const;
};

/// Host to a guest that joins or rejoins: the whole match.
struct FullStateMessage {
    MatchSnapshot snapshot;
    bool operator==(const FullStateMessage& other) const;
};

/// Guest to host: Page Down, restart the match after a win.
struct RestartMessage {
    bool operator==(const RestartMessage&) const = default;
};

/// Host to everyone when the match ends: the host's final state as a run's result line tells it.
struct ResultMessage {
    std::uint32_t frames = 0;
    Winner winner = Winner::None;
    std::int32_t redDown = 0;  ///< 0..5
    std::int32_t blueDown = 0; ///< 0..5
    std::uint64_t hash = 0;    ///< Match::BodyHash
    bool operator==(const ResultMessage&) const = default;
};

/// Either side, last: why the connection ends.
struct ByeMessage {
    enum class Reason : std::uint8_t { Quit, MatchOver, GuestGone };
    Reason reason = Reason::Quit;
    bool operator==(const ByeMessage&) const = default;
};

using NetMessage =
    std::variant<HelloMessage, WelcomeMessage, RefuseMessage, SelectMessage, ChargeMessage, AimMessage,
                 FireMessage, StateMessage, FullStateMessage, ResultMessage, ByeMessage, RestartMessage>;

/// What a peer of one version tells its user when the other speaks another.
std::string VersionMismatchText(std::uint16_t localVersion, const std::string& localBuild,
                                std::uint16_t remoteVersion, const std::string& remoteBuild);
