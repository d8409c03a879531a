#include "game/NetworkSeat.h"

#include "net/NetGuest.h"
#include "net/NetHost.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr char kBuild[] = "olmadra";

/// A port number least..65535 from text; nullopt otherwise.
std::optional<std::uint16_t> ParsePort(const std::string& text, unsigned least = 1) {
    unsigned port = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, port);
    if (error != std::errc() || last != end || port < least || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

MatchResult ToResult(const ResultMessage& message) {
    MatchResult result;
    result.frames = message.frames;
    result.winner = static_cast<MatchResult::Side>(message.winner);
    result.redDown = message.redDown;
    result.blueDown = message.blueDown;
    result.hash = message.hash;
    return result;
}

} // namespace

std::unique_ptr<NetworkSeat> NetworkSeat::Host(const std::string& port, std::string& error) {
    NetHostSettings settings;
    settings.build = kBuild;
    if (!port.empty()) {
        const auto number = ParsePort(port, 0);
        if (!number) {
            error = "--host needs a UDP port 1-65535 (0: any free one), not " + port;
            return nullptr;
        }
        settings.port = *number;
    }
    std::unique_ptr<NetworkSeat> seat(new NetworkSeat());
    seat->host = NetHost::Start(settings, error);
    if (!seat->host)
        return nullptr;
    std::fprintf(stderr, "olmadra: hosting on UDP port %u; waiting for BLUE to join\n", seat->host->Port());
    return seat;
}

std::unique_ptr<NetworkSeat> NetworkSeat::Join(const std::string& address, std::string& error) {
    NetGuestSettings settings;
    settings.build = kBuild;
    const std::size_t colon = address.rfind(':');
    settings.host = address.substr(0, colon);
    if (colon != std::string::npos) {
        const auto number = ParsePort(address.substr(colon + 1));
        if (!number) {
            error = "--join needs HOST or HOST:PORT with a port 1-65535, not " + address;
            return nullptr;
        }
        settings.port = *number;
    }
    if (settings.host.empty()) {
        error =
            "--join needs the host's address, as in --join 192.168.1.20:" + std::to_string(kDefaultNetPort);
        return nullptr;
    }
    std::unique_ptr<NetworkSeat> seat(new NetworkSeat());
    seat->guest = NetGuest::Connect(settings, error);
    if (!seat->guest)
        return nullptr;
    if (seat->guest->GetSeat() != Seat::Blue) {
        error = "the host at " + address + " took this game as a spectator";
        return nullptr;
    }
    return seat;
}

NetworkSeat::~NetworkSeat() = default;

void NetworkSeat::Tick(Match& match, const TickInput& input) {
    if (const std::string status = Status(); status != shownStatus) {
        shownStatus = status;
        if (!status.empty())
            std::fprintf(stderr, "olmadra: %s\n", status.c_str());
    }
    if (host) {
        if (!attached) {
            host->Attach(match);
            attached = true;
        }
        host->Service(0);
        for (const std::string& notice : host->TakeNotices())
            std::fprintf(stderr, "olmadra: %s\n", notice.c_str());
        host->Tick(input);
        return;
    }
    guest->Service(0);
    const NetView& view = guest->View();
    if (input.selectStone >= 0 && view.blueTurn)
        guest->SelectStone(input.selectStone);
    if (view.tick == mirroredTick)
        return;
    mirroredTick = view.tick;
    MatchSnapshot snapshot = match.Snapshot();
    snapshot.poses = view.poses;
    snapshot.blueTurn = view.blueTurn;
    snapshot.deadStone = view.deadStone;
    snapshot.charging = view.charging;
    snapshot.winner = view.winner;
    snapshot.selectedStone = view.selectedStone;
    snapshot.gauge = view.gauge;
    snapshot.tick = view.tick;
    for (int i = 0; i < kBodyCount; ++i) {
        // The bodies stand where the host's poses put them; only the poses are drawn.
        const D3DXMATRIX& pose = view.poses[static_cast<std::size_t>(i)];
        snapshot.bodies[static_cast<std::size_t>(i)].massFrame.t = {pose._41, pose._42, pose._43};
    }
    match.Restore(snapshot);
}

void NetworkSeat::StartCharging(Match& match) {
    if (host)
        host->ChargeRed();
    else if (guest->View().blueTurn)
        guest->StartCharging();
}

bool NetworkSeat::Fire(Match& match, const NxVec3& eye) {
    if (host)
        return host->FireRed(match.AimShot(eye));
    const NetView& view = guest->View();
    return view.blueTurn && guest->Fire(view.AimShot(eye));
}

void NetworkSeat::Finish(const MatchResult& result) {
    if (!host)
        return;
    const ResultMessage message{result.frames, static_cast<Winner>(result.winner), result.redDown,
                                result.blueDown, result.hash};
    host->Finish(message, 2000);
    const auto& counters = host->GetCounters();
    std::fprintf(stderr,
                 "olmadra: network: BLUE shots %llu, refused actions %llu, malformed messages %llu, foreign "
                 "datagrams %llu\n",
                 static_cast<unsigned long long>(counters.appliedShots),
                 static_cast<unsigned long long>(counters.refusedActions),
                 static_cast<unsigned long long>(counters.malformedMessages),
                 static_cast<unsigned long long>(counters.foreignDatagrams));
}

bool NetworkSeat::Over() const {
    return guest && guest->GetStatus() != NetGuest::Status::Playing;
}

std::optional<MatchResult> NetworkSeat::HostResult() const {
    if (guest && guest->Result())
        return ToResult(*guest->Result());
    return std::nullopt;
}

std::string NetworkSeat::Status() const {
    if (host) {
        if (const auto left = host->RejoinTimeLeft())
            return "waiting for BLUE to come back, " + std::to_string(left->count() / 1000) + " s";
        if (!host->GuestSeated())
            return host->GuestGone() ? "BLUE did not come back" : "waiting for BLUE to join";
        return {};
    }
    return guest->GetStatus() == NetGuest::Status::Playing ? std::string() : guest->StatusText();
}
