#pragma once
// What the host and the guest share on ENet: the library's start, the channels, the link
// timeouts, and sending one message. Internal to net/.
#include "net/NetMessage.h"

#include <enet/enet.h>

#include <string>

/// Reliable, ordered: handshake, actions, states, result, bye.
constexpr enet_uint8 kReliableChannel = 0;
/// Unreliable, sequenced (late ones dropped): aim updates.
constexpr enet_uint8 kAimChannel = 1;
constexpr std::size_t kNetChannels = 2;

/// Starts ENet once for the process; false (and error) when it cannot.
bool StartEnet(std::string& error);
/// Pings every 250 ms and drops a peer that has not answered for 1 to 3 s, so a lost link shows
/// within a few seconds.
void ConfigureLink(ENetPeer* peer);
/// The message's bytes as a packet for channel (reliable unless it goes on kAimChannel).
ENetPacket* MakePacket(const NetMessage& message, enet_uint8 channel);
/// Sends message to peer on channel; false when ENet refuses it.
bool SendTo(ENetPeer* peer, const NetMessage& message, enet_uint8 channel = kReliableChannel);
/// "a.b.c.d:port" of an address, for messages.
std::string AddressText(const ENetAddress& address);
