/*
 * Join splits the address, connects a NetGuest and accepts only a BLUE seat. From then on, each
 * Service pulls the host's view, Tick sends BLUE's stone choice, and Mirror writes the host's
 * state into the local match with BLUE's locally chosen stone and gauge laid over it.
 * StartCharging and Fire keep the gauge here and send the shot. shotAt then holds BLUE back until
 * the host passes the turn or the answer window runs out. Calls from the game stop the keeper
 * thread before they use the guest.
 */
#include "game/links/GuestLink.h"

#include "net/NetGuest.h"

namespace {

// The winner is cast from the message's enum to MatchResult::Side, so the two enums' values must
// line up.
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

std::unique_ptr<GuestLink> GuestLink::Join(const std::string& address, std::string* message) {
    NetGuestSettings settings;
    settings.build = kBuild;
    // A host still loading its media answers the hello once its match is there.
    settings.connectTimeoutMs = 20000;
    // rfind takes the last colon, so "box:27615" splits into host "box" and port 27615. With no
    // colon, substr(0, npos) keeps the whole text as the host and the settings' default port
    // stays.
    const std::size_t colon = address.rfind(':');
    settings.host = address.substr(0, colon);
    if (colon != std::string::npos) {
        const auto number = ParsePort(address.substr(colon + 1));
        if (!number) {
            *message = "--join needs HOST or HOST:PORT with a port 1-65535, not " + address;
            return nullptr;
        }
        settings.port = *number;
    }
    // An address such as ":27615" passes the port check but leaves the host empty.
    if (settings.host.empty()) {
        *message =
            "--join needs the host's address, as in --join 192.168.1.20:" + std::to_string(kDefaultNetPort);
        return nullptr;
    }
    std::unique_ptr<GuestLink> link(new GuestLink());
    link->guest = NetGuest::Connect(settings, *message);
    if (!link->guest)
        return nullptr;
    // A seat other than BLUE ends the attempt, and the link and its connection go with it.
    if (link->guest->GetSeat() != Seat::Blue) {
        *message = "the host at " + address + " took this game as a spectator";
        return nullptr;
    }
    // Connected is marked as already told, so the first Service reports nothing until the status
    // changes.
    link->SetToldPhase(Phase::Connected);
    link->StartKeeping();
    return link;
}

GuestLink::~GuestLink() {
    StopKeeping();
}

void GuestLink::Pump(int milliseconds) {
    guest->Service(milliseconds);
}

void GuestLink::ServiceNetwork(Match&) {
    guest->Service(0);
}

bool GuestLink::TickDue(Match& match) {
    Service(match);
    // The host's tick paces this game: with the host at 50 and 48 ticks played here, two more are
    // due.
    return guest->GetStatus() == NetGuest::Status::Playing && ticksPlayed < guest->View().rules.tick;
}

void GuestLink::Tick(Match& match, const TickInput& input) {
    Service(match);
    ++ticksPlayed;
    const NetRules& rules = guest->View().rules;
    const bool blueToPlay = rules.blueTurn && rules.winner == Winner::None;
    // The wait ends when the turn leaves BLUE or the host passes shotAt + 180. A shot sent at tick
    // 1000 stops blocking after tick 1180.
    if (shotAt && (!blueToPlay || rules.tick > *shotAt + kShotAnswerTicks))
        shotAt.reset();
    // Off turn, or while a shot awaits its answer, the local stone and gauge are dropped, so
    // Mirror shows the host's.
    if (!blueToPlay || shotAt) {
        blueStone = -1;
        blueGauge.reset();
    } else {
        // The local gauge rises each tick from the kGaugeStart that StartCharging set.
        if (blueGauge)
            blueGauge = ChargedGauge(*blueGauge);
        const std::int32_t shown = blueStone >= 0 ? blueStone : rules.selectedStone;
        // A choice equal to the one shown sends nothing. blueStone changes only when the guest
        // accepted the selection.
        if (input.selectStone >= 0 && input.selectStone < kStonesPerSide && input.selectStone != shown &&
            guest->SelectStone(input.selectStone))
            blueStone = input.selectStone;
    }
    Mirror(match);
}

void GuestLink::Mirror(Match& match) {
    const NetView& view = guest->View();
    const std::int32_t stone = blueStone >= 0 ? blueStone : view.rules.selectedStone;
    // When the match already shows this tick, stone and gauge, no snapshot is taken or restored.
    if (match.Ticks() == view.rules.tick && match.SelectedStone() == stone &&
        match.Gauge() == blueGauge.value_or(view.rules.gauge))
        return; // shows that already
    MatchSnapshot snapshot = match.Snapshot();
    snapshot.poses = view.poses;
    snapshot.tick = view.rules.tick;
    snapshot.blueTurn = view.rules.blueTurn;
    snapshot.deadStone = view.rules.deadStone;
    // The board shows charging when either the host reports it or BLUE charges here.
    snapshot.charging = view.rules.charging || blueGauge.has_value();
    snapshot.restTicks = view.rules.atRest ? Match::kRestTicks : 0;
    snapshot.winner = view.rules.winner;
    snapshot.selectedStone = stone;
    snapshot.gauge = blueGauge.value_or(view.rules.gauge);
    for (int i = 0; i < kBodyCount; ++i) {
        // The bodies stand where the host's poses put them; only the poses are drawn.
        const D3DXMATRIX& pose = view.poses[static_cast<std::size_t>(i)];
        // Only the translation row of each pose (_41.._43) goes into the body's mass frame.
        snapshot.bodies[static_cast<std::size_t>(i)].massFrame.t = {pose._41, pose._42, pose._43};
    }
    match.Restore(snapshot);
}

void GuestLink::StartCharging(Match&) {
    StopKeeping();
    const NetRules& rules = guest->View().rules;
    // A charge starts only on BLUE's unfinished turn, with no shot awaiting an answer and no
    // charge under way, and only when the guest sent it.
    if (rules.blueTurn && rules.winner == Winner::None && !shotAt && !blueGauge && guest->StartCharging())
        blueGauge = kGaugeStart;
}

bool GuestLink::Fire(Match&, const NxVec3& eye) {
    StopKeeping();
    const NetView& view = guest->View();
    if (!blueGauge || !view.rules.blueTurn || shotAt)
        return false;
    const std::int32_t stone = blueStone >= 0 ? blueStone : view.rules.selectedStone;
    const Shot shot =
        MakeShot(Side::Blue, stone, view.Position(StoneBody(Side::Blue, stone)), eye, *blueGauge);
    // The gauge is spent before sending, so a failed send also ends the charge.
    blueGauge.reset();
    if (!guest->Fire(shot))
        return false;
    // shotAt is the host's tick as this game last saw it. Tick measures the answer window from it.
    shotAt = view.rules.tick;
    return true;
}

void GuestLink::Restart(Match&) {
    StopKeeping();
    guest->RequestRestart();
}

bool GuestLink::Over() const {
    StopKeeping();
    return guest->GetStatus() != NetGuest::Status::Playing;
}

std::optional<MatchResult> GuestLink::HostResult() const {
    StopKeeping();
    if (guest->Result())
        return ToResult(*guest->Result());
    return std::nullopt;
}

GuestLink::Phase GuestLink::CurrentPhase() const {
    // LinkLost breaks out of the switch to the final return, which also covers any other status.
    switch (guest->GetStatus()) {
    case NetGuest::Status::Playing:
        return Phase::Connected;
    case NetGuest::Status::Finished:
        return Phase::HostEnded;
    case NetGuest::Status::HostQuit:
        return Phase::HostQuit;
    case NetGuest::Status::LinkLost:
        break;
    }
    return Phase::LinkLost;
}

std::string GuestLink::Status() const {
    StopKeeping();
    if (CurrentPhase() == Phase::Connected)
        return "connected to the host, ping " + std::to_string(guest->PingMs()) + " ms";
    return guest->StatusText();
}
