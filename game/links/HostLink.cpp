/*
 * Start reads "[ADDRESS:]PORT" and starts a NetHost. The first Service hands the match to it, and
 * Tick passes this game's input on. RED's charge, shot and restart go to the host. Finish sends
 * the result once, silences phase reports and prints the host's counters. Status builds its line
 * from CurrentPhase.
 */
#include "game/links/HostLink.h"

#include "game/app/ErrorLine.h"
#include "net/NetHost.h"

#include <cstdio>

namespace {

/// "60 s", "1.5 s".
std::string SecondsText(std::chrono::milliseconds span) {
    // Only tenths are kept: 1500 ms gives "1.5 s", 1550 ms also "1.5 s", and 60000 ms "60 s".
    const long long ms = span.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0)
        text += '.' + std::to_string(ms % 1000 / 100);
    return text + " s";
}

} // namespace

std::unique_ptr<HostLink> HostLink::Start(const std::string& where, std::string* message,
                                          std::chrono::milliseconds rejoinWindow) {
    NetHostSettings settings;
    settings.build = kBuild;
    settings.rejoinWindow = rejoinWindow;
    const std::size_t colon = where.rfind(':');
    const std::string port = colon == std::string::npos ? where : where.substr(colon + 1);
    if (colon != std::string::npos) {
        settings.bindAddress = where.substr(0, colon);
        if (settings.bindAddress.empty()) {
            *message =
                "--host needs [ADDRESS:]PORT with the address of one of this computer's interfaces, not " +
                where;
            return nullptr;
        }
    }
    // Empty text keeps the default port. "ADDR:" fails, since an empty port has no digits. least 0
    // lets port 0 through.
    if (!port.empty() || colon != std::string::npos) {
        const auto number = ParsePort(port, 0);
        if (!number) {
            *message =
                "--host needs a UDP port 1-65535 (0: any free one), as PORT or ADDRESS:PORT, not " + where;
            return nullptr;
        }
        settings.port = *number;
    }
    std::unique_ptr<HostLink> link(new HostLink());
    // Kept here for the GuestGone line in Status.
    link->rejoinWindow = rejoinWindow;
    link->host = NetHost::Start(settings, *message);
    if (!link->host)
        return nullptr;
    ReportLine("hosting on UDP port " + std::to_string(link->host->Port()) + "; waiting for BLUE to join");
    // Waiting is marked as already told, so Service stays quiet until a guest changes the phase.
    link->SetToldPhase(Phase::Waiting);
    link->StartKeeping();
    return link;
}

HostLink::~HostLink() {
    StopKeeping();
}

void HostLink::Pump(int milliseconds) {
    host->Service(milliseconds);
}

void HostLink::ServiceNetwork(Match& match) {
    // The match is attached on the first service, since Start has no match to give.
    if (!attached) {
        host->Attach(match);
        attached = true;
    }
    host->Service(0);
    for (const std::string& notice : host->TakeNotices())
        ReportLine(notice);
}

bool HostLink::TickDue(Match& match) {
    Service(match);
    // While no guest is seated, no tick is due, so the match waits for BLUE to join or come back.
    return host->GuestSeated();
}

void HostLink::Tick(Match& match, const TickInput& input) {
    Service(match);
    host->Tick(input);
}

void HostLink::StartCharging(Match&) {
    StopKeeping();
    host->ChargeRed();
}

bool HostLink::Fire(Match& match, const NxVec3& eye) {
    StopKeeping();
    return host->FireRed(match.AimShot(eye));
}

void HostLink::Restart(Match&) {
    StopKeeping();
    host->Restart();
}

void HostLink::Finish(const MatchResult& result) {
    StopKeeping();
    // A second Finish only stops the keeper.
    if (finished)
        return;
    finished = true;
    // Service reports nothing more, so the ending's phase changes stay off stderr.
    Silence();
    const ResultMessage message{result.frames, static_cast<Winner>(result.winner), result.redDown,
                                result.blueDown, result.hash};
    host->Finish(message, 2000);
    const auto& counters = host->GetCounters();
    ReportLine("network: BLUE shots " + std::to_string(counters.appliedShots) + ", refused actions " +
               std::to_string(counters.refusedActions) + ", malformed messages " +
               std::to_string(counters.malformedMessages) + ", foreign datagrams " +
               std::to_string(counters.foreignDatagrams));
}

bool HostLink::Over() const {
    StopKeeping();
    return host->GuestGone();
}

HostLink::Phase HostLink::CurrentPhase() const {
    // A seated guest comes first; otherwise remaining rejoin time means BLUE is away, and after
    // that it is gone or not yet joined.
    if (host->GuestSeated())
        return Phase::Connected;
    if (host->RejoinTimeLeft())
        return Phase::GuestAway;
    return host->GuestGone() ? Phase::GuestGone : Phase::Waiting;
}

std::string HostLink::Status() const {
    StopKeeping();
    switch (CurrentPhase()) {
    case Phase::Connected:
        return "BLUE connected, ping " + std::to_string(host->GuestPingMs().value_or(0)) + " ms";
    case Phase::GuestAway: {
        const auto left = host->RejoinTimeLeft().value_or(std::chrono::milliseconds(0));
        // The time left rounds up: 40001 ms shows "41 s".
        return "BLUE left; waiting " + std::to_string((left.count() + 999) / 1000) + " s for it to come back";
    }
    case Phase::GuestGone:
        return "BLUE did not come back within " + SecondsText(rejoinWindow) + "; the match is over";
    default:
        break;
    }
    return "waiting for BLUE to join on UDP port " + std::to_string(host->Port());
}

std::uint16_t HostLink::Port() const {
    StopKeeping();
    return host->Port();
}
