/*
 * Runs the host side of network play: RED plays locally, BLUE is at most one remote guest, and
 * spectators only watch. Start opens a listening ENet host whose intercept drops datagrams that
 * belong to no known peer or connect request. The owner attaches a Match, then keeps calling
 * Service and Tick. Service registers peers, greets them after their hello and queues BLUE's
 * actions. Tick applies those actions, ticks the match with RED's input and broadcasts the rules
 * plus the changed poses. sentPoses is the pose baseline all greeted peers share.
 */
#include "net/NetHost.h"

#include "net/NetCodec.h"
#include "net/NetLink.h"

#include <cstring>
#include <utility>

namespace {

/// The host whose Service is running on this thread: ENet's intercept callback has no user data.
thread_local NetHost* servicing = nullptr;

/// Most guest actions that wait for a tick; a guest that sends more has the rest refused.
constexpr std::size_t kMaxWaitingActions = 64;

/// Most peers a host keeps: the guest, the spectators, and room for refused handshakes.
std::size_t PeerLimit(const NetHostSettings& settings) {
    // With 4 spectators allowed, ENet gets 7 peer slots.
    return settings.maxSpectators + 3;
}

} // namespace

std::unique_ptr<NetHost> NetHost::Start(const NetHostSettings& settings, std::string& error) {
    if (!StartEnet(error))
        return nullptr;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = settings.port;
    if (!settings.bindAddress.empty() &&
        enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0) {
        error = "cannot listen on " + settings.bindAddress + ": not an IPv4 address";
        return nullptr;
    }
    std::unique_ptr<NetHost> self(new NetHost(settings));
    self->host = enet_host_create(&address, PeerLimit(settings), kNetChannels, 0, 0);
    if (self->host == nullptr) {
        error = "cannot listen on UDP port " + std::to_string(settings.port) +
                " (is another game hosting there? choose another port with --host PORT)";
        return nullptr;
    }
    // Every datagram now passes Intercept first, which acts only while Service runs on this
    // thread.
    self->host->intercept = &NetHost::Intercept;
    return self;
}

NetHost::~NetHost() {
    if (host == nullptr)
        return;
    // After Finish the peers have already had their bye and disconnect. Otherwise they learn the
    // host quit, and the flush pushes that out before the host is destroyed.
    if (!finished) {
        Broadcast(ByeMessage{ByeMessage::Reason::Quit});
        for (auto& [peer, info] : peers)
            enet_peer_disconnect_later(peer, 0);
        enet_host_flush(host);
    }
    enet_host_destroy(host);
}

void NetHost::Attach(Match& attached) {
    // The poses are seeded from the new match so the next Tick sends only the bodies that moved.
    match = &attached;
    for (int i = 0; i < kBodyCount; ++i)
        sentPoses[static_cast<std::size_t>(i)] = match->Pose(i);
    // Whoever watches gets the whole of the new match; whoever waited is answered.
    for (auto& [peer, info] : peers)
        if (info.greeted)
            SendTo(peer, FullStateMessage{match->Snapshot()});
        else if (info.hello)
            Greet(peer, info, *std::exchange(info.hello, std::nullopt));
}

int NetHost::Intercept(_ENetHost* enetHost, _ENetEvent*) {
    // The callback gets no user data, so the host comes from the thread-local that Service sets.
    // Outside Service, or for another host, the datagram goes on to ENet.
    NetHost* self = servicing;
    if (self == nullptr || self->host != enetHost || !self->Foreign())
        return 0;
    ++self->counters.foreignDatagrams;
    // Returning 1 tells ENet the datagram is handled, so ENet drops it unread.
    return 1;
}

bool NetHost::Foreign() const {
    // The checks ENet makes before it reads a datagram's commands: a peer id with its session
    // and address, or a connect request.
    const std::uint8_t* data = host->receivedData;
    const std::size_t size = host->receivedDataLength;
    if (size < 2)
        return true;
    const enet_uint16 header = static_cast<enet_uint16>(data[0] << 8 | data[1]);
    const enet_uint16 flags = header & ENET_PROTOCOL_HEADER_FLAG_MASK;
    const enet_uint16 session =
        (header & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT;
    const enet_uint16 peerId = header & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    const std::size_t headerSize = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? 4 : 2;
    // The maximum peer id marks a connect request. It must be uncompressed, be long enough for the
    // connect command and carry that command.
    if (peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        if ((flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0)
            return true;
        return size < headerSize + sizeof(ENetProtocolConnect) ||
               (data[headerSize] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT;
    }
    if (peerId >= host->peerCount)
        return true;
    const ENetPeer& peer = host->peers[peerId];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE)
        return true;
    if (host->receivedAddress.host != peer.address.host || host->receivedAddress.port != peer.address.port)
        return true;
    // While the peer's outgoing id is still the maximum, any session passes; after that, the
    // session must match the peer's incoming one.
    return peer.outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID && session != peer.incomingSessionID;
}

void NetHost::Service(std::uint32_t timeoutMs) {
    // Set for Intercept while ENet reads datagrams, and cleared when Service returns.
    servicing = this;
    ENetEvent event;
    int got = enet_host_service(host, &event, timeoutMs);
    while (got > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            ConfigureLink(event.peer);
            peers[event.peer] = PeerInfo{};
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (peers.contains(event.peer))
                Receive(event.peer, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (event.peer == guest) {
                guest = nullptr;
                // After Finish, a departure needs no rejoin window.
                if (!finished) {
                    guestLeftAt = std::chrono::steady_clock::now();
                    Notice("BLUE left (" + AddressText(event.peer->address) + "); waiting " +
                           std::to_string(settings.rejoinWindow.count() / 1000) + " s for it to come back");
                }
            }
            // Every disconnected peer is erased, which is what lets Finish's wait loop end.
            peers.erase(event.peer);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
        got = enet_host_check_events(host, &event);
    }
    servicing = nullptr;
}

void NetHost::Receive(_ENetPeer* peer, const std::uint8_t* data, std::size_t size) {
    NetMessage message;
    std::string error;
    if (!DecodeNetMessage({data, size}, message, error)) {
        ++counters.malformedMessages;
        Notice("dropped a message from " + AddressText(peer->address) + ": " + error);
        return;
    }
    PeerInfo& info = peers[peer];
    // Until greeted, a peer may send only its hello. If no match is attached yet, the hello is
    // kept and answered when Attach runs.
    if (!info.greeted) {
        if (const auto* hello = std::get_if<HelloMessage>(&message)) {
            if (match != nullptr)
                Greet(peer, info, *hello);
            else
                info.hello = *hello;
        } else {
            ++counters.malformedMessages;
            Notice("dropped a message from " + AddressText(peer->address) + " before its hello");
        }
        return;
    }
    if (std::holds_alternative<SelectMessage>(message) || std::holds_alternative<ChargeMessage>(message) ||
        std::holds_alternative<AimMessage>(message) || std::holds_alternative<FireMessage>(message) ||
        std::holds_alternative<RestartMessage>(message)) {
        // Actions count only from the seated BLUE; a spectator's are refused.
        if (peer != guest) {
            ++counters.refusedActions;
        } else if (const auto* aim = std::get_if<AimMessage>(&message)) {
            // Aim is not queued: only the latest eye matters, so it replaces the previous one at
            // once.
            guestEye = aim->eye;
            ++counters.aimUpdates;
        } else if (guestActions.size() < kMaxWaitingActions) {
            guestActions.push_back(std::move(message));
        } else {
            ++counters.refusedActions;
        }
    } else if (!std::holds_alternative<ByeMessage>(message)) {
        ++counters.malformedMessages;
    }
}

void NetHost::Greet(_ENetPeer* peer, PeerInfo& info, const HelloMessage& hello) {
    // The refusal is queued before disconnect_later, which waits for queued packets, so the peer
    // gets the reason before the link closes.
    auto refuse = [&](const std::string& reason) {
        ++counters.refusedGuests;
        SendTo(peer, RefuseMessage{settings.version, settings.build, reason});
        enet_peer_disconnect_later(peer, 0);
    };
    if (hello.version != settings.version) {
        const std::string text =
            VersionMismatchText(settings.version, settings.build, hello.version, hello.build);
        Notice("refused " + AddressText(peer->address) + ": " + text);
        refuse(text);
        return;
    }
    Seat seat = Seat::Spectator;
    if (!hello.spectator) {
        // A player is refused while BLUE is seated, once a departed BLUE's rejoin window has run
        // out, or after Finish. Inside the window the seat stays open for a return.
        if (guest != nullptr || GuestGone() || finished) {
            refuse(guest != nullptr ? "BLUE is already played; join as a spectator"
                                    : "the match no longer takes a player; join as a spectator");
            return;
        }
        seat = Seat::Blue;
    } else {
        // The peer being greeted is not yet marked greeted, so it is not counted. With a limit of
        // 4 and 4 already watching, a fifth is refused.
        std::size_t spectators = 0;
        for (const auto& [other, otherInfo] : peers)
            spectators += otherInfo.greeted && otherInfo.seat == Seat::Spectator ? 1 : 0;
        if (spectators >= settings.maxSpectators) {
            refuse("the match is full: " + std::to_string(spectators) + " spectators watch already");
            return;
        }
    }
    info.greeted = true;
    info.seat = seat;
    // A newly seated BLUE stops the rejoin clock and drops any actions left over from an earlier
    // guest.
    if (seat == Seat::Blue) {
        Notice(std::string(guestEverSeated ? "BLUE came back" : "BLUE joined") + " from " +
               AddressText(peer->address) + " (build " + hello.build + ")");
        guest = peer;
        guestEverSeated = true;
        guestLeftAt.reset();
        guestActions.clear();
    } else {
        Notice("a spectator joined from " + AddressText(peer->address));
    }
    // Welcome first, then the full state; the guest's Connect waits for both.
    SendTo(peer, WelcomeMessage{settings.version, seat, settings.build});
    SendTo(peer, FullStateMessage{match->Snapshot()});
}

std::int32_t NetHost::ApplyGuestActions() {
    // Drains the queue until a selection applies. That stone is returned, and any later actions
    // wait for the next tick.
    while (!guestActions.empty()) {
        const NetMessage message = std::move(guestActions.front());
        guestActions.pop_front();
        // Recomputed for each action, because an earlier fire or restart in the same batch can
        // change the turn or the winner.
        const bool blueToPlay = match->SideToPlay() == Side::Blue && match->GetWinner() == Winner::None;
        bool applied = false;
        if (const auto* select = std::get_if<SelectMessage>(&message)) {
            if (blueToPlay)
                return select->stone;
        } else if (std::holds_alternative<ChargeMessage>(message)) {
            applied = blueToPlay && !match->DeadStone();
            if (applied)
                match->StartCharging();
        } else if (const auto* fire = std::get_if<FireMessage>(&message)) {
            applied = fire->shot.side == Side::Blue && match->Fire(fire->shot);
            if (applied) {
                ++counters.appliedShots;
                lastGuestShotAt = std::chrono::steady_clock::now();
            }
        } else if (std::holds_alternative<RestartMessage>(message)) {
            applied = match->Restart();
        }
        // Every action not applied is counted as refused, including a selection off BLUE's turn.
        if (!applied)
            ++counters.refusedActions;
    }
    // -1 when no selection applied. Tick passes this value as BLUE's selectStone on BLUE's turn,
    // in place of RED's.
    return -1;
}

bool NetHost::Tick(const TickInput& red) {
    // The match stands still while BLUE is absent and after Finish.
    if (match == nullptr || guest == nullptr || finished)
        return false;
    const std::int32_t blueSelect = ApplyGuestActions();
    TickInput input = red;
    if (match->SideToPlay() == Side::Blue)
        input.selectStone = blueSelect;
    match->Tick(input);

    StateMessage state;
    state.rules = NetRules::Of(match->Snapshot());
    for (int i = 0; i < kBodyCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // Poses are compared byte by byte, so any change in a float's bits counts; sentPoses then
        // holds exactly what the peers were sent.
        if (std::memcmp(&sentPoses[at], &match->Pose(i), sizeof(D3DXMATRIX)) != 0) {
            sentPoses[at] = match->Pose(i);
            state.poses[at] = sentPoses[at];
            state.changed |= 1u << i;
        }
    }
    Broadcast(state);
    // Flushed every tick so the state leaves now rather than at the next Service.
    enet_host_flush(host);
    return true;
}

bool NetHost::ChargeRed() {
    // RED may charge under the same rules a guest's charge meets: its own turn, no winner, no dead
    // stone. BLUE must also be present.
    if (match == nullptr || guest == nullptr || match->SideToPlay() != Side::Red ||
        match->GetWinner() != Winner::None || match->DeadStone())
        return false;
    match->StartCharging();
    return true;
}

bool NetHost::FireRed(const Shot& shot) {
    return match != nullptr && guest != nullptr && shot.side == Side::Red && match->Fire(shot);
}

bool NetHost::Restart() {
    return match != nullptr && !finished && match->Restart();
}

void NetHost::Finish(const ResultMessage& result, std::uint32_t timeoutMs) {
    // Runs once; later calls do nothing.
    if (finished)
        return;
    finished = true;
    Broadcast(result);
    Broadcast(ByeMessage{ByeMessage::Reason::MatchOver});
    for (auto& [peer, info] : peers)
        enet_peer_disconnect_later(peer, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Service erases each peer as it disconnects, so this loop ends when all have gone or the time
    // runs out.
    while (!peers.empty() && std::chrono::steady_clock::now() < deadline)
        Service(20);
}

std::optional<std::chrono::milliseconds> NetHost::RejoinTimeLeft() const {
    // With a 30000 ms window, BLUE gone for 12000 ms gives 18000 ms. Nothing is returned once the
    // window has run out, or while BLUE has not left.
    if (!guestLeftAt)
        return std::nullopt;
    const auto left = settings.rejoinWindow - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - *guestLeftAt);
    if (left <= std::chrono::milliseconds(0))
        return std::nullopt;
    return left;
}

std::optional<std::uint32_t> NetHost::GuestPingMs() const {
    if (guest == nullptr)
        return std::nullopt;
    return guest->roundTripTime;
}

bool NetHost::GuestGone() const {
    // True only after BLUE left and its window ran out; a returning BLUE clears guestLeftAt.
    return guestLeftAt.has_value() && !RejoinTimeLeft().has_value();
}

std::uint16_t NetHost::Port() const {
    ENetAddress address{};
    // Reports the bound port from the socket, which can differ from settings.port when binding to
    // port 0 let the system choose one; falls back to settings.port if it cannot be read.
    return enet_socket_get_address(host->socket, &address) == 0 ? address.port : settings.port;
}

std::uint64_t NetHost::BytesSent() const {
    return host->totalSentData;
}

std::vector<std::string> NetHost::TakeNotices() {
    return std::exchange(notices, {});
}

void NetHost::Broadcast(const NetMessage& message) {
    // One packet is built and shared by every greeted peer.
    ENetPacket* packet = MakePacket(message, kReliableChannel);
    if (packet == nullptr)
        return;
    for (const auto& [peer, info] : peers)
        if (info.greeted)
            enet_peer_send(peer, kReliableChannel, packet);
    // When no greeted peer took the packet, nothing holds a reference to it, so it is destroyed
    // here.
    if (packet->referenceCount == 0)
        enet_packet_destroy(packet);
}

void NetHost::Notice(std::string text) {
    notices.push_back(std::move(text));
}
