#pragma once
// The host of a network match: it runs the one Match (its owner's), plays RED from its own input, takes
// BLUE's actions from one guest, checks each against the rules before applying it, and streams the state to
// the guest and to any spectators. The guest's actions apply in the order it sent them, at tick
// boundaries, a stone selection on a tick of its own, so a selection, a charge and a shot that arrive
// together play as they were sent. A guest that leaves may come back within the rejoin window; the match
// waits for it meanwhile. One thread: the owner calls Service and Tick in turn.
#include "match/Match.h"
#include "net/NetMessage.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

struct NetHostSettings {
    std::string bindAddress;              ///< an interface's address; empty: every interface
    std::uint16_t port = kDefaultNetPort; ///< UDP port to listen on
    std::string build;                    ///< this build's identity, told to guests
    std::uint16_t version = kProtocolVersion;
    std::chrono::milliseconds rejoinWindow{60000}; ///< how long a guest that left may come back
    std::size_t maxSpectators = 6;
};

class NetHost {
public:
    /// What the host dropped or took, since it started.
    struct Counters {
        std::uint64_t foreignDatagrams = 0; ///< datagrams at the port that belong to no peer
        std::uint64_t malformedMessages =
            0;                            ///< messages the decoder refused, or of a kind a guest never sends
        std::uint64_t refusedActions = 0; ///< well-formed actions the rules or the seat do not allow
        std::uint64_t appliedShots = 0;   ///< guest shots fired in the match
        std::uint64_t aimUpdates = 0;     ///< aim updates taken from the guest
        std::uint64_t refusedGuests = 0;  ///< handshakes refused (version, match full)
    };

    /// Listens on settings' address and port. Null, with error saying why ("cannot listen on UDP
    /// port 27615: ..."), when it cannot. A guest that says hello before a match is attached is
    /// answered once one is.
    static std::unique_ptr<NetHost> Start(const NetHostSettings& settings, std::string& error);
    /// The match this host runs from now on; the caller owns it and keeps it alive while the host
    /// runs it (or until another is attached).
    void Attach(Match& match);
    /// Says bye to everyone still connected.
    ~NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    /// Takes what arrived (joins, leaves, the guest's actions, which wait for the next Tick; aim
    /// updates, which count at once), waiting at most timeoutMs for the first event.
    void Service(std::uint32_t timeoutMs);
    /// The guest's waiting actions in order (up to and including the first stone selection, which
    /// takes this tick), one tick of the match with RED's input (its stone selection counts on
    /// RED's turn, the guest's on BLUE's), then the state to every peer. While no guest is seated
    /// (or no match is attached) the match waits: nothing happens and false is returned.
    bool Tick(const TickInput& red);
    /// RED's charge key: false (nothing done) unless RED is to play in an attached match with a
    /// guest seated.
    bool ChargeRed();
    /// RED fires: false unless a guest is seated, the shot is RED's and the match takes it.
    bool FireRed(const Shot& shot);
    /// RED's Page Down: restarts the match after a win, for everyone (the next state carries it).
    /// False, and nothing changes, while nobody has won.
    bool Restart();
    /// Ends the match: the result and a bye to every peer; waits at most timeoutMs for them to go.
    void Finish(const ResultMessage& result, std::uint32_t timeoutMs);

    const Counters& GetCounters() const { return counters; }
    /// A guest plays BLUE now.
    bool GuestSeated() const { return guest != nullptr; }
    /// The link's round-trip time to the seated guest, milliseconds; nullopt while none is seated.
    std::optional<std::uint32_t> GuestPingMs() const;
    /// The guest left and may still come back for this long; nullopt otherwise.
    std::optional<std::chrono::milliseconds> RejoinTimeLeft() const;
    /// The guest left and did not come back within the rejoin window.
    bool GuestGone() const;
    /// The last eye point the guest aimed from, scene units.
    std::optional<NxVec3> GuestEye() const { return guestEye; }
    /// When the guest's last shot was applied (steady clock).
    std::chrono::steady_clock::time_point LastGuestShotAt() const { return lastGuestShotAt; }
    /// The UDP port the host listens on (the one the system chose when settings asked for 0).
    std::uint16_t Port() const;
    /// Bytes ENet has sent from this host, headers included.
    std::uint64_t BytesSent() const;
    /// What happened that the host's user should see ("BLUE joined from ..."), oldest first;
    /// taking them empties the list.
    std::vector<std::string> TakeNotices();

private:
    struct PeerInfo {
        bool greeted = false;
        std::optional<HelloMessage> hello; ///< said before a match was attached; answered at Attach
        Seat seat = Seat::Spectator;
    };

    explicit NetHost(const NetHostSettings& chosen) : settings(chosen) {}
    static int Intercept(_ENetHost* host, _ENetEvent* event);
    bool Foreign() const;
    void Receive(_ENetPeer* peer, const std::uint8_t* data, std::size_t size);
    void Greet(_ENetPeer* peer, PeerInfo& info, const HelloMessage& hello);
    /// Applies the guest's waiting actions up to the first stone selection; the stone it selects
    /// (-1: none).
    std::int32_t ApplyGuestActions();
    void Broadcast(const NetMessage& message);
    void Notice(std::string text);

    NetHostSettings settings;
    Match* match = nullptr;
    _ENetHost* host = nullptr;
    std::unordered_map<_ENetPeer*, PeerInfo> peers;
    _ENetPeer* guest = nullptr;
    bool guestEverSeated = false;
    std::optional<std::chrono::steady_clock::time_point> guestLeftAt;
    std::deque<NetMessage> guestActions; ///< received from the guest, not yet applied
    std::optional<NxVec3> guestEye;
    std::chrono::steady_clock::time_point lastGuestShotAt{};
    std::array<D3DXMATRIX, kBodyCount> sentPoses{};
    Counters counters;
    std::vector<std::string> notices;
    bool finished = false;
};
