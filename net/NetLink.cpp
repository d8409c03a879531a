/*
 * Starts ENet once per process, tunes each peer's keep-alive and timeouts, and builds and sends
 * one encoded message on a channel; the host and guest send through SendTo, which builds its
 * packet with MakePacket.
 */
#include "net/NetLink.h"

#include "net/NetCodec.h"

#include <cstdlib>

bool StartEnet(std::string& error) {
    // The function-local static runs the lambda on the first call only, so a failed start is
    // remembered and never retried.
    static const bool started = [] {
        if (enet_initialize() != 0)
            return false;
        // Registered only after a successful start, so enet_deinitialize runs at exit just when
        // initialization held.
        std::atexit(enet_deinitialize);
        return true;
    }();
    if (!started)
        error = "cannot start the network library ENet (enet_initialize failed)";
    return started;
}

void ConfigureLink(ENetPeer* peer) {
    enet_peer_ping_interval(peer, 250);
    enet_peer_timeout(peer, 0, 1000, 3000);
}

ENetPacket* MakePacket(const NetMessage& message, enet_uint8 channel) {
    const std::vector<std::uint8_t> bytes = EncodeNetMessage(message);
    return enet_packet_create(bytes.data(), bytes.size(),
                              channel == kAimChannel ? 0 : ENET_PACKET_FLAG_RELIABLE);
}

bool SendTo(ENetPeer* peer, const NetMessage& message, enet_uint8 channel) {
    ENetPacket* packet = MakePacket(message, channel);
    if (packet == nullptr)
        return false;
    // ENet takes the packet only when the send succeeds; on refusal it is still ours, so it is
    // destroyed here.
    if (enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

std::string AddressText(const ENetAddress& address) {
    char host[64] = "?";
    enet_address_get_host_ip(&address, host, sizeof host);
    return std::string(host) + ":" + std::to_string(address.port);
}
