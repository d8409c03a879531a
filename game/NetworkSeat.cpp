/*
 * Stands between the game and the network layer. Host and Join each build a seat around either a
 * NetHost or a NetGuest, never both, and start a keeper thread that services it until the game
 * first calls in. Each public method that reaches the link stops that thread first, so from then
 * on only the caller's thread touches the link. Hosting, the first Service attaches the game's
 * match to the host, and RED's actions go to it. Joined, BLUE's actions go to the host, the seat
 * tracks BLUE's local stone, gauge and pending shot, and Mirror rewrites the local match from the
 * host's view after each tick.
 */
#include "game/NetworkSeat.h"

#include "net/NetGuest.h"
#include "net/NetHost.h"

#include <charconv>
#include <cstdio>

namespace {

// Host and Join put this same tag in their settings.
constexpr char kBuild[] = "olmadra";

/// A port number least..65535 from text; nullopt otherwise.
std::optional<std::uint16_t> ParsePort(const std::string& text, unsigned least = 1) {
    unsigned port = 0;
    const char* end = text.data() + text.size();
    // from_chars must use up the whole text: "80x" leaves last short of end, and "" or "-1" set an
    // error, so each of them gives nullopt.
    const auto [last, error] = std::from_chars(text.data(), end, port);
    // Host passes least 0 so that "0" (any free port) is allowed; Join keeps 1. A value such as
    // "70000" passes from_chars but fails the 65535 bound.
    if (error != std::errc() || last != end || port < least || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

/// "60 s", "1.5 s".
std::string SecondsText(std::chrono::milliseconds span) {
    const long long ms = span.count();
    // Keeps at most one truncated decimal digit: 60000 gives "60 s", 1500 gives "1.5 s", and 1050
    // gives "1.0 s" because 50 / 100 is 0.
    return std::to_string(ms / 1000) + (ms % 1000 == 0 ? "" : "." + std::to_string(ms % 1000 / 100)) + " s";
}

MatchResult ToResult(const ResultMessage& message) {
    MatchResult result;
    result.frames = message.frames;
    // The winner is converted between the two enums by its numeric value.
    result.winner = static_cast<MatchResult::Side>(message.winner);
    result.redDown = message.redDown;
    result.blueDown = message.blueDown;
    result.hash = message.hash;
    return result;
}

} // namespace

std::unique_ptr<NetworkSeat> NetworkSeat::Host(const std::string& where, std::string& error,
                                               std::chrono::milliseconds rejoinWindow) {
    NetHostSettings settings;
    settings.build = kBuild;
    settings.rejoinWindow = rejoinWindow;
    // Splits at the last colon. "5000" is a bare port; an empty text keeps the settings' default
    // port, because the check below skips parsing; ":5000" has an empty address and is refused;
    // "ADDR:" has an empty port, which fails to parse.
    const std::size_t colon = where.rfind(':');
    const std::string port = colon == std::string::npos ? where : where.substr(colon + 1);
    if (colon != std::string::npos) {
        settings.bindAddress = where.substr(0, colon);
        if (settings.bindAddress.empty()) {
            error =
                "--host needs [ADDRESS:]PORT with the address of one of this computer's interfaces, not " +
                where;
            return nullptr;
        }
    }
    if (!port.empty() || colon != std::string::npos) {
        const auto number = ParsePort(port, 0);
        if (!number) {
            error =
                "--host needs a UDP port 1-65535 (0: any free one), as PORT or ADDRESS:PORT, not " + where;
            return nullptr;
        }
        settings.port = *number;
    }
    // Built with new because the constructor is private, which make_unique cannot reach.
    std::unique_ptr<NetworkSeat> seat(new NetworkSeat());
    seat->rejoinWindow = rejoinWindow;
    // Start fills error on failure. No keeper has started yet, so the seat's destructor has
    // nothing to join.
    seat->host = NetHost::Start(settings, error);
    if (!seat->host)
        return nullptr;
    std::fprintf(stderr, "olmadra: hosting on UDP port %u; waiting for BLUE to join\n", seat->host->Port());
    // Set to the phase just printed, so the first Service does not print the waiting line again.
    seat->toldPhase = Phase::Waiting;
    seat->StartKeeping();
    return seat;
}

std::unique_ptr<NetworkSeat> NetworkSeat::Join(const std::string& address, std::string& error) {
    NetGuestSettings settings;
    settings.build = kBuild;
    // A host still loading its media answers the hello once its match is there.
    settings.connectTimeoutMs = 20000;
    const std::size_t colon = address.rfind(':');
    // With no colon, substr(0, npos) is the whole text, and the settings keep their default port.
    settings.host = address.substr(0, colon);
    if (colon != std::string::npos) {
        const auto number = ParsePort(address.substr(colon + 1));
        if (!number) {
            error = "--join needs HOST or HOST:PORT with a port 1-65535, not " + address;
            return nullptr;
        }
        settings.port = *number;
    }
    // Both "" and ":5000" leave the host empty.
    if (settings.host.empty()) {
        error =
            "--join needs the host's address, as in --join 192.168.1.20:" + std::to_string(kDefaultNetPort);
        return nullptr;
    }
    std::unique_ptr<NetworkSeat> seat(new NetworkSeat());
    seat->guest = NetGuest::Connect(settings, error);
    if (!seat->guest)
        return nullptr;
    // A connection that seated this game anywhere but BLUE is dropped here; the seat is freed on
    // return.
    if (seat->guest->GetSeat() != Seat::Blue) {
        error = "the host at " + address + " took this game as a spectator";
        return nullptr;
    }
    // Connected is already the state, so nothing is printed until the phase changes.
    seat->toldPhase = Phase::Connected;
    seat->StartKeeping();
    return seat;
}

NetworkSeat::~NetworkSeat() {
    // Joins the keeper before the host and guest members are destroyed; a thread still joinable at
    // its own destruction would end the program.
    StopKeeping();
}

void NetworkSeat::StartKeeping() {
    keeping = true;
    // Host and Join set exactly one of host or guest before this runs, so the loop services
    // whichever exists until keeping is cleared.
    keeper = std::thread([this] {
        while (keeping) {
            if (host)
                host->Service(10);
            else
                guest->Service(10);
        }
    });
}

void NetworkSeat::StopKeeping() const {
    // After one join the thread is no longer joinable, so each later call returns here at once.
    if (!keeper.joinable())
        return;
    keeping = false;
    keeper.join();
}

void NetworkSeat::Service(Match& match) {
    // Running from here on the caller's thread, this is the only code touching the link.
    StopKeeping();
    if (host) {
        // Attaches the game's match once, on the first call, so the host runs that match from then
        // on.
        if (!attached) {
            host->Attach(match);
            attached = true;
        }
        host->Service(0);
        for (const std::string& notice : host->TakeNotices())
            std::fprintf(stderr, "olmadra: %s\n", notice.c_str());
    } else {
        guest->Service(0);
    }
    // After Finish, phase changes are no longer printed.
    if (const Phase phase = CurrentPhase(); phase != toldPhase && !finished) {
        toldPhase = phase;
        // The host's own notices tell of BLUE joining and leaving.
        if (phase != Phase::Connected && phase != Phase::GuestAway)
            std::fprintf(stderr, "olmadra: %s\n", Status().c_str());
    }
}

bool NetworkSeat::TickDue(Match& match) {
    Service(match);
    if (host)
        return host->GuestSeated();
    // Joined, a tick is due only while this game trails the host tick it has seen: with host tick
    // 5 and ticksPlayed 3, two ticks are due, and then none until the view moves on.
    return guest->GetStatus() == NetGuest::Status::Playing && ticksPlayed < guest->View().rules.tick;
}

void NetworkSeat::Tick(Match& match, const TickInput& input) {
    Service(match);
    if (host) {
        host->Tick(input);
        return;
    }
    // Counts the ticks that TickDue compares with the host's tick.
    ++ticksPlayed;
    const NetRules& rules = guest->View().rules;
    const bool blueToPlay = rules.blueTurn && rules.winner == Winner::None;
    // A pending shot is forgotten once the turn leaves BLUE, or after kShotAnswerTicks without an
    // answer: a shot sent at host tick 100 clears when the view reaches tick 281.
    if (shotAt && (!blueToPlay || rules.tick > *shotAt + kShotAnswerTicks))
        shotAt.reset();
    // While BLUE cannot act, local choices are dropped so Mirror shows the host's stone and gauge.
    if (!blueToPlay || shotAt) {
        blueStone = -1;
        blueGauge.reset();
    } else {
        if (blueGauge)
            blueGauge = ChargedGauge(*blueGauge);
        const std::int32_t shown = blueStone >= 0 ? blueStone : rules.selectedStone;
        // Only an in-range stone that differs from the one shown is sent, and it is kept locally
        // only if the guest accepted the request.
        if (input.selectStone >= 0 && input.selectStone < kStonesPerSide && input.selectStone != shown &&
            guest->SelectStone(input.selectStone))
            blueStone = input.selectStone;
    }
    Mirror(match);
}

void NetworkSeat::Mirror(Match& match) {
    const NetView& view = guest->View();
    const std::int32_t stone = blueStone >= 0 ? blueStone : view.rules.selectedStone;
    // Skips the restore when the match already shows this tick, stone and gauge; the gauge
    // comparison is exact.
    if (match.Ticks() == view.rules.tick && match.SelectedStone() == stone &&
        match.Gauge() == blueGauge.value_or(view.rules.gauge))
        return; // shows that already
    // Starts from the match's own snapshot so any field not overwritten below keeps its local
    // value.
    MatchSnapshot snapshot = match.Snapshot();
    snapshot.poses = view.poses;
    snapshot.tick = view.rules.tick;
    snapshot.blueTurn = view.rules.blueTurn;
    snapshot.deadStone = view.rules.deadStone;
    snapshot.charging = view.rules.charging || blueGauge.has_value();
    // The host only reports whether the board is at rest; at rest the full kRestTicks are
    // restored, otherwise none.
    snapshot.restTicks = view.rules.atRest ? Match::kRestTicks : 0;
    snapshot.winner = view.rules.winner;
    snapshot.selectedStone = stone;
    snapshot.gauge = blueGauge.value_or(view.rules.gauge);
    for (int i = 0; i < kBodyCount; ++i) {
        // The bodies stand where the host's poses put them; only the poses are drawn.
        const D3DXMATRIX& pose = view.poses[static_cast<std::size_t>(i)];
        snapshot.bodies[static_cast<std::size_t>(i)].massFrame.t = {pose._41, pose._42, pose._43};
    }
    match.Restore(snapshot);
}

void NetworkSeat::StartCharging(Match&) {
    StopKeeping();
    // Hosting, charging goes straight to the host as RED's action.
    if (host) {
        host->ChargeRed();
        return;
    }
    const NetRules& rules = guest->View().rules;
    // Joined, charging starts only on BLUE's turn with no winner, no shot pending and no charge
    // running, and only if the guest accepted the request; the local gauge then starts at
    // kGaugeStart.
    if (rules.blueTurn && rules.winner == Winner::None && !shotAt && !blueGauge && guest->StartCharging())
        blueGauge = kGaugeStart;
}

bool NetworkSeat::Fire(Match& match, const NxVec3& eye) {
    StopKeeping();
    if (host)
        return host->FireRed(match.AimShot(eye));
    const NetView& view = guest->View();
    // Fires only while charging on BLUE's turn with no earlier shot waiting for its answer.
    if (!blueGauge || !view.rules.blueTurn || shotAt)
        return false;
    const std::int32_t stone = blueStone >= 0 ? blueStone : view.rules.selectedStone;
    // The shot is aimed from the stone's position in the host's view, with the locally charged
    // gauge.
    const Shot shot =
        MakeShot(Side::Blue, stone, view.Position(StoneBody(Side::Blue, stone)), eye, *blueGauge);
    // Cleared before sending, so a send that fails also ends the charge.
    blueGauge.reset();
    if (!guest->Fire(shot))
        return false;
    // Records the host tick of the shot, which Tick uses to time out the wait for an answer.
    shotAt = view.rules.tick;
    return true;
}

void NetworkSeat::Restart(Match&) {
    StopKeeping();
    if (host)
        host->Restart();
    else
        guest->RequestRestart();
}

void NetworkSeat::Finish(const MatchResult& result) {
    StopKeeping();
    // Joined seats send nothing, and a second call after the first is ignored.
    if (!host || finished)
        return;
    finished = true;
    // Converts the result to the network message field by field, casting the winner enum by value.
    const ResultMessage message{result.frames, static_cast<Winner>(result.winner), result.redDown,
                                result.blueDown, result.hash};
    host->Finish(message, 2000);
    // The counters summarise BLUE's traffic for the whole match on stderr.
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
    StopKeeping();
    if (host)
        return host->GuestGone();
    // Joined, the run ends once the guest leaves the Playing status, whatever the reason.
    return guest->GetStatus() != NetGuest::Status::Playing;
}

std::optional<MatchResult> NetworkSeat::HostResult() const {
    StopKeeping();
    // Only a guest carries the host's result; hosting always gives nullopt.
    if (guest && guest->Result())
        return ToResult(*guest->Result());
    return std::nullopt;
}

NetworkSeat::Phase NetworkSeat::CurrentPhase() const {
    if (host) {
        // The checks run in order: a seated guest counts as connected even while a rejoin window
        // is open, and only a closed window with no guest counts as gone.
        if (host->GuestSeated())
            return Phase::Connected;
        if (host->RejoinTimeLeft())
            return Phase::GuestAway;
        return host->GuestGone() ? Phase::GuestGone : Phase::Waiting;
    }
    switch (guest->GetStatus()) {
    case NetGuest::Status::Playing:
        return Phase::Connected;
    case NetGuest::Status::Finished:
        return Phase::HostEnded;
    case NetGuest::Status::HostQuit:
        return Phase::HostQuit;
    case NetGuest::Status::LinkLost:
        // LinkLost, like any status not listed, falls through to the final return.
        break;
    }
    return Phase::LinkLost;
}

std::string NetworkSeat::Status() const {
    StopKeeping();
    switch (CurrentPhase()) {
    case Phase::Waiting:
        // Waiting, GuestAway and GuestGone come only from the host branch of CurrentPhase, so host
        // is set in those cases.
        return "waiting for BLUE to join on UDP port " + std::to_string(host->Port());
    case Phase::Connected:
        return host ? "BLUE connected, ping " + std::to_string(host->GuestPingMs().value_or(0)) + " ms"
                    : "connected to the host, ping " + std::to_string(guest->PingMs()) + " ms";
    case Phase::GuestAway: {
        const auto left = host->RejoinTimeLeft().value_or(std::chrono::milliseconds(0));
        // Rounds up to whole seconds: 40001 ms left shows as 41 s, and 0 shows as 0.
        return "BLUE left; waiting " + std::to_string((left.count() + 999) / 1000) + " s for it to come back";
    }
    case Phase::GuestGone:
        return "BLUE did not come back within " + SecondsText(rejoinWindow) + "; the match is over";
    case Phase::HostEnded:
    case Phase::HostQuit:
    case Phase::LinkLost:
        break;
    }
    // The three guest-side endings take their wording from the guest.
    return guest->StatusText();
}

std::uint16_t NetworkSeat::Port() const {
    StopKeeping();
    return host ? host->Port() : 0;
}
