/*
 * Connects to a host as a single ENet client and keeps a NetView in step with what the host sends.
 * Connect pumps the link until the host has both welcomed this guest and sent a full state, or has
 * refused, dropped the link or run past the timeout. After that the owner calls Service, which
 * feeds each packet to Receive. Receive decodes the message and updates the seat, view, result or
 * status. The action methods send only while seated as BLUE and playing.
 */
#include "net/NetGuest.h"

#include "net/NetCodec.h"
#include "net/NetLink.h"

#include <chrono>

std::unique_ptr<NetGuest> NetGuest::Connect(const NetGuestSettings& settings, std::string& error) {
    if (!StartEnet(error))
        return nullptr;
    const std::string where = settings.host + ":" + std::to_string(settings.port);
    ENetAddress address{};
    address.port = settings.port;
    if (enet_address_set_host(&address, settings.host.c_str()) != 0) {
        error = "cannot find the host " + settings.host;
        return nullptr;
    }
    // Once self exists, returning null destroys it, and the destructor closes whatever ENet host
    // was created.
    std::unique_ptr<NetGuest> self(new NetGuest());
    self->settings = settings;
    // A guest needs only one outgoing connection.
    self->host = enet_host_create(nullptr, 1, kNetChannels, 0, 0);
    if (self->host == nullptr) {
        error = "cannot open a UDP socket to reach " + where;
        return nullptr;
    }
    self->peer = enet_host_connect(self->host, &address, kNetChannels, 0);
    if (self->peer == nullptr) {
        error = "cannot start a connection to " + where;
        return nullptr;
    }
    ConfigureLink(self->peer);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.connectTimeoutMs);
    bool connected = false;
    // The loop also ends early on a refusal, on a bye that changes status, or once both the
    // welcome and the full state are in. Each service waits at most 20 ms, so the deadline is
    // checked often.
    while (std::chrono::steady_clock::now() < deadline && self->status == Status::Playing && !self->refusal &&
           !(self->welcomed && self->haveState)) {
        ENetEvent event;
        if (enet_host_service(self->host, &event, 20) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            // connected tells "no game hosted" apart from a host that dropped the handshake, both
            // here and in the timeout error below.
            connected = true;
            self->Send(HelloMessage{settings.version, settings.spectator, settings.build});
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            self->Receive(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            // Cleared so the destructor does not send a bye on a link that is gone.
            self->peer = nullptr;
            if (!self->refusal)
                self->refusal = connected
                                    ? "the host at " + where + " closed the connection during the handshake"
                                    : "no game is hosted at " + where;
        }
    }
    if (self->refusal) {
        error = *self->refusal;
        return nullptr;
    }
    if (!(self->welcomed && self->haveState)) {
        error = connected ? "the host at " + where + " did not finish the handshake within " +
                                std::to_string(settings.connectTimeoutMs) + " ms"
                          : "no answer from " + where + " within " +
                                std::to_string(settings.connectTimeoutMs) + " ms; is a game hosted there?";
        return nullptr;
    }
    return self;
}

NetGuest::~NetGuest() {
    if (host == nullptr)
        return;
    if (peer != nullptr) {
        // The bye goes out first; then the disconnect, at once, so the host frees BLUE's seat now
        // rather than when the link times out.
        Send(ByeMessage{ByeMessage::Reason::Quit});
        enet_host_flush(host);
        enet_peer_disconnect(peer, 0);
        enet_host_flush(host);
    }
    enet_host_destroy(host);
}

void NetGuest::Service(std::uint32_t timeoutMs) {
    ENetEvent event;
    int got = enet_host_service(host, &event, timeoutMs);
    // Only the first call waits. enet_host_check_events then drains events already queued, without
    // waiting again.
    while (got > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            Receive(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            peer = nullptr;
            // If a bye already ended play, its status and text are kept.
            if (status == Status::Playing) {
                status = Status::LinkLost;
                statusText = "lost the link to the host at " + settings.host + ":" +
                             std::to_string(settings.port) + ": no answer for a few seconds";
            }
        }
        got = enet_host_check_events(host, &event);
    }
}

void NetGuest::Receive(const std::uint8_t* data, std::size_t size) {
    NetMessage message;
    std::string error;
    if (!DecodeNetMessage({data, size}, message, error)) {
        ++malformed;
        return;
    }
    if (const auto* welcome = std::get_if<WelcomeMessage>(&message)) {
        welcomed = true;
        seat = welcome->seat;
        hostBuild = welcome->build;
    } else if (const auto* refuse = std::get_if<RefuseMessage>(&message)) {
        refusal = refuse->version != settings.version
                      ? VersionMismatchText(settings.version, settings.build, refuse->version, refuse->build)
                      : "the host refused: " + refuse->reason;
    } else if (const auto* full = std::get_if<FullStateMessage>(&message)) {
        view.Take(full->snapshot);
        haveState = true;
    } else if (const auto* state = std::get_if<StateMessage>(&message)) {
        // Pose deltas are ignored until a full state has given the view a base to apply them to.
        if (haveState)
            view.Take(*state);
    } else if (const auto* over = std::get_if<ResultMessage>(&message)) {
        result = *over;
    } else if (const auto* bye = std::get_if<ByeMessage>(&message)) {
        if (status == Status::Playing) {
            status = bye->reason == ByeMessage::Reason::Quit ? Status::HostQuit : Status::Finished;
            statusText =
                bye->reason == ByeMessage::Reason::Quit ? "the host quit the match" : "the match is over";
        }
    } else {
        // Any other kind, such as an action message, counts as malformed when it comes from the
        // host.
        ++malformed;
    }
}

bool NetGuest::Send(const NetMessage& message, bool aim) {
    // Aim updates go on their own channel and everything else on the reliable one; nothing is sent
    // once the peer is gone.
    return peer != nullptr && SendTo(peer, message, aim ? kAimChannel : kReliableChannel);
}

bool NetGuest::SelectStone(int stone) {
    return seat == Seat::Blue && status == Status::Playing && stone >= 0 && stone < kStonesPerSide &&
           Send(SelectMessage{stone});
}

bool NetGuest::StartCharging() {
    return seat == Seat::Blue && status == Status::Playing && Send(ChargeMessage{});
}

bool NetGuest::Aim(const NxVec3& eye) {
    return seat == Seat::Blue && status == Status::Playing && Send(AimMessage{eye}, true);
}

bool NetGuest::Fire(const Shot& shot) {
    if (!(seat == Seat::Blue && status == Status::Playing && Send(FireMessage{shot})))
        return false;
    // Flushed at once so the shot leaves now rather than with the next service.
    enet_host_flush(host);
    return true;
}

bool NetGuest::RequestRestart() {
    return seat == Seat::Blue && status == Status::Playing && Send(RestartMessage{});
}

std::uint32_t NetGuest::PingMs() const {
    // 0 once the link is gone.
    return peer != nullptr ? peer->roundTripTime : 0;
}

std::uint64_t NetGuest::BytesReceived() const {
    // host is set for every guest Connect returns.
    return host->totalReceivedData;
}
