#pragma once
// A guest of a network match: it plays BLUE (or only watches) by sending its actions to the host
// and keeps the host's state as the host streams it. One thread: the owner calls Service.
#include "net/NetMessage.h"
#include "net/NetView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct _ENetHost;
struct _ENetPeer;

struct NetGuestSettings {
    std::string host = "127.0.0.1";       ///< the host's IPv4 address or name
    std::uint16_t port = kDefaultNetPort; ///< the host's UDP port
    bool spectator = false;               ///< only watch
    std::string build;                    ///< this build's identity, told to the host
    std::uint16_t version = kProtocolVersion;
    std::uint32_t connectTimeoutMs = 5000; ///< how long Connect waits for the host
};

class NetGuest {
public:
    enum class Status {
        Playing,  ///< connected; the view follows the host
        Finished, ///< the host ended the match; Result() holds its final state
        HostQuit, ///< the host quit before the match ended
        LinkLost, ///< the host stopped answering
    };

    /// Connects and shakes hands; returns once the host has welcomed this guest and sent the
    /// match. Null, with error saying why (no answer, refused, versions differ: both named).
    static std::unique_ptr<NetGuest> Connect(const NetGuestSettings& settings, std::string& error);
    /// Says bye to the host when still connected.
    ~NetGuest();
    NetGuest(const NetGuest&) = delete;
    NetGuest& operator=(const NetGuest&) = delete;

    /// Takes what arrived, waiting at most timeoutMs for the first event.
    void Service(std::uint32_t timeoutMs);

    /// BLUE's actions, sent to the host, which checks and applies them. False when this guest
    /// does not play or the link is down; the host may still refuse what was sent.
    bool SelectStone(int stone);
    bool StartCharging();
    bool Aim(const NxVec3& eye);
    bool Fire(const Shot& shot);
    /// Page Down: asks the host to restart the match after a win (the host refuses it otherwise).
    bool RequestRestart();

    Status GetStatus() const { return status; }
    /// Why the status is what it is, for the user ("the host quit", "no answer from ... for 3 s").
    const std::string& StatusText() const { return statusText; }
    Seat GetSeat() const { return seat; }
    const NetView& View() const { return view; }
    /// The host's final state once the match is over.
    const std::optional<ResultMessage>& Result() const { return result; }
    /// The host's build identity.
    const std::string& HostBuild() const { return hostBuild; }
    /// The link's round-trip time to the host, milliseconds (ENet's running estimate).
    std::uint32_t PingMs() const;
    /// Bytes ENet has received at this guest, headers included.
    std::uint64_t BytesReceived() const;
    /// Messages from the host the decoder refused.
    std::uint64_t MalformedMessages() const { return malformed; }

private:
    NetGuest() = default;
    void Receive(const std::uint8_t* data, std::size_t size);
    bool Send(const NetMessage& message, bool aim = false);

    NetGuestSettings settings;
    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
    Status status = Status::Playing;
    std::string statusText;
    Seat seat = Seat::Spectator;
    bool welcomed = false;
    bool haveState = false;
    std::optional<std::string> refusal;
    std::string hostBuild;
    NetView view;
    std::optional<ResultMessage> result;
    std::uint64_t malformed = 0;
};
