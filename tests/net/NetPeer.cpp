// A peer of a network match in a process of its own, for the session tests: a host that plays
// RED by script, or a guest that plays BLUE by script or watches. Every line it prints is flushed
// at once, so a test reads it even when it kills the process.
//   net_peer host  --media DIR [--frames N] [--tick-ms MS] [--rejoin-ms MS] [--idle-ms MS]
//                  [--quit-at-tick T] [--die-at-tick T]
//   net_peer guest --port P [--spectator] [--version V] [--die-at-tick T] [--retry-ms MS]
// The host listens on 127.0.0.1 on a port the system picks and prints "listening <port>"; the guest
// prints "fired_ns <t>" as it fires, the host "guest_shot_moved_ns <t>" on the tick that shot starts
// moving (steady clock, comparable between the two on one machine). Both
// end with the result line of the match as they hold it ("frames ... hash ..."); the guest also
// prints the host's own result as "host <line>".
#include "match/BodyShapes.h"
#include "net/NetGuest.h"
#include "net/NetHost.h"
#include "replay/MatchResult.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the value after the first argument equal to name, or fallback if there is none. Scanning
// starts at argv[2] because argv[1] is the mode. A name given as the last argument has no value
// and is ignored. For "host --frames 30", argv[2] matches and "30" is returned.
std::string Option(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

// True when name appears anywhere from argv[2] on.
bool Flag(int argc, char** argv, const char* name) {
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

// Steady-clock time since that clock's epoch, in nanoseconds, as printed in the timing lines.
long long Nanoseconds(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// Formats a result line through MatchResult. The winner is converted by its numeric value, so
// Winner and MatchResult::Side must keep the same numbering.
std::string Line(std::uint32_t frames, Winner winner, int redDown, int blueDown, std::uint64_t hash) {
    MatchResult result;
    result.frames = frames;
    result.winner = static_cast<MatchResult::Side>(winner);
    result.redDown = redDown;
    result.blueDown = blueDown;
    result.hash = hash;
    return result.Line();
}

/// The eye a scripted player aims from: behind its stone, looking across the board.
NxVec3 ScriptEye(Side side, const NxVec3& stone) {
    // RED aims from 40 units toward negative x, BLUE from 40 toward positive x, both 15 units up.
    return stone + NxVec3(side == Side::Red ? -40.0f : 40.0f, 15.0f, 0.0f);
}

int RunHost(int argc, char** argv) {
    std::string error;
    const auto shapes = BodyShapes::Load(Option(argc, argv, "--media", "."), &error);
    if (shapes == nullptr) {
        std::printf("error %s\n", error.c_str());
        return 1;
    }
    NetHostSettings settings;
    settings.bindAddress = "127.0.0.1";
    // Port 0 lets the system choose; Port() then gives the real port for the listening line.
    settings.port = 0;
    settings.build = "net-peer";
    settings.rejoinWindow =
        std::chrono::milliseconds(std::atoi(Option(argc, argv, "--rejoin-ms", "60000").c_str()));
    auto host = NetHost::Start(settings, error);
    if (host == nullptr) {
        std::printf("error %s\n", error.c_str());
        return 1;
    }
    std::printf("listening %u\n", host->Port());
    const std::uint32_t frames =
        static_cast<std::uint32_t>(std::atoi(Option(argc, argv, "--frames", "600").c_str()));
    const auto tickPeriod =
        std::chrono::milliseconds(std::atoi(Option(argc, argv, "--tick-ms", "4").c_str()));
    const auto idleLimit =
        std::chrono::milliseconds(std::atoi(Option(argc, argv, "--idle-ms", "20000").c_str()));

    // The default of -1 turns each of these off.
    const long quitAtTick = std::atol(Option(argc, argv, "--quit-at-tick", "-1").c_str());
    const long dieAtTick = std::atol(Option(argc, argv, "--die-at-tick", "-1").c_str());

    Match match(shapes);
    host->Attach(match);
    // RED's script: Idle picks a stone, Select asks to charge on the next tick, and Charging fires
    // once the gauge reaches 0.25. A refused charge sends it back to Idle.
    enum class Red { Idle, Select, Charging } red = Red::Idle;
    const Clock::time_point started = Clock::now();
    Clock::time_point nextTick = started;
    // Whole seconds last printed, so the waiting line appears once per second. For example, 29999
    // ms and 29001 ms left both give 29.
    long long waitingSecond = -1;
    bool idle = false;
    std::uint64_t movingBytes = 0, restBytes = 0, movingTicks = 0, restTicks = 0;
    while (match.Ticks() < frames && !host->GuestGone()) {
        host->Service(1);
        for (const std::string& notice : host->TakeNotices())
            std::printf("notice %s\n", notice.c_str());
        // No ticks run while no guest is seated. Resetting nextTick keeps the match from running a
        // burst of catch-up ticks when BLUE arrives or returns.
        if (!host->GuestSeated()) {
            if (const auto left = host->RejoinTimeLeft()) {
                if (left->count() / 1000 != waitingSecond) {
                    waitingSecond = left->count() / 1000;
                    std::printf("waiting for BLUE, %lld s left\n", waitingSecond);
                }
            } else if (Clock::now() - started > idleLimit) {
                idle = true;
                break;
            }
            nextTick = Clock::now();
            continue;
        }
        // Spins until the next tick time. Adding the period to nextTick, not to now, keeps a fixed
        // cadence, and a late loop runs ticks back to back until it catches up.
        if (Clock::now() < nextTick)
            continue;
        nextTick += tickPeriod;
        if (quitAtTick >= 0 && match.Ticks() >= static_cast<std::uint32_t>(quitAtTick)) {
            std::printf("quitting at tick %u\n", match.Ticks());
            // Returning here skips the counters, the result and Finish.
            return 0;
        }
        if (dieAtTick >= 0 && match.Ticks() >= static_cast<std::uint32_t>(dieAtTick)) {
            std::printf("dying at tick %u\n", match.Ticks());
            // SIGKILL ends the process at once; lines already printed survive because stdout is
            // line-buffered.
            std::raise(SIGKILL);
        }

        TickInput input;
        const bool redToPlay = match.SideToPlay() == Side::Red && match.GetWinner() == Winner::None;
        // Selects the first RED stone still standing, and only when RED is to move, no one has won
        // and all bodies rest.
        if (redToPlay && red == Red::Idle && match.AtRest()) {
            for (int stone = 0; stone < kStonesPerSide; ++stone)
                if (!match.IsDown(Side::Red, stone)) {
                    input.selectStone = stone;
                    red = Red::Select;
                    break;
                }
        } else if (red == Red::Select) {
            // Runs on the tick after the selection went in.
            red = host->ChargeRed() ? Red::Charging : Red::Idle;
        } else if (red == Red::Charging && match.Gauge() >= 0.25f) {
            const NxVec3 stone = match.Position(StoneBody(Side::Red, match.SelectedStone()));
            host->FireRed(match.AimShot(ScriptEye(Side::Red, stone)));
            red = Red::Idle;
        }
        // Whether the bodies rested before this tick decides which byte total and tick count the
        // tick goes to.
        const bool atRest = match.AtRest();
        const std::uint64_t before = host->BytesSent();
        const std::uint64_t shotsBefore = host->GetCounters().appliedShots;
        host->Tick(input);
        // If appliedShots rose during Tick, a guest shot started moving on this tick.
        if (host->GetCounters().appliedShots != shotsBefore)
            std::printf("guest_shot_moved_ns %lld\n", Nanoseconds(host->LastGuestShotAt()));
        // The byte difference covers both Tick and this Service call.
        host->Service(0);
        (atRest ? restBytes : movingBytes) += host->BytesSent() - before;
        ++(atRest ? restTicks : movingTicks);
    }
    const auto& c = host->GetCounters();
    std::printf(
        "counters foreign %llu malformed %llu refused %llu shots %llu aims %llu refused_guests %llu\n",
        static_cast<unsigned long long>(c.foreignDatagrams),
        static_cast<unsigned long long>(c.malformedMessages),
        static_cast<unsigned long long>(c.refusedActions), static_cast<unsigned long long>(c.appliedShots),
        static_cast<unsigned long long>(c.aimUpdates), static_cast<unsigned long long>(c.refusedGuests));
    // Prints average bytes per tick times 60; for example, 3000 bytes over 25 moving ticks gives
    // 7200. It prints only when both kinds of tick occurred, which also avoids dividing by zero.
    if (movingTicks > 0 && restTicks > 0)
        std::printf("bytes_per_second_at_60 moving %llu rest %llu\n",
                    static_cast<unsigned long long>(movingBytes * 60 / movingTicks),
                    static_cast<unsigned long long>(restBytes * 60 / restTicks));
    // With no guest ever seated there is no result to send, and the exit code is still 0.
    if (idle) {
        std::printf("no guest came\n");
        return 0;
    }
    if (c.appliedShots > 0)
        std::printf("guest_shot_applied_ns %lld\n", Nanoseconds(host->LastGuestShotAt()));
    const ResultMessage result{match.Ticks(), match.GetWinner(), match.DownCount(Side::Red),
                               match.DownCount(Side::Blue), match.BodyHash()};
    // After Finish, the host prints its own result as its last line, which the tests compare with
    // each guest's last line.
    host->Finish(result, 2000);
    if (host->GuestGone())
        std::printf("BLUE did not come back\n");
    std::printf("%s\n",
                Line(result.frames, result.winner, result.redDown, result.blueDown, result.hash).c_str());
    return 0;
}

int RunGuest(int argc, char** argv) {
    NetGuestSettings settings;
    settings.port = static_cast<std::uint16_t>(std::atoi(Option(argc, argv, "--port", "0").c_str()));
    settings.spectator = Flag(argc, argv, "--spectator");
    // Defaults to this build's protocol version; --version lets a test provoke a version mismatch.
    settings.version = static_cast<std::uint16_t>(
        std::atoi(Option(argc, argv, "--version", std::to_string(kProtocolVersion).c_str()).c_str()));
    settings.build = "net-peer";
    settings.connectTimeoutMs = 3000;
    const long dieAtTick = std::atol(Option(argc, argv, "--die-at-tick", "-1").c_str());
    const auto retryFor = std::chrono::milliseconds(std::atoi(Option(argc, argv, "--retry-ms", "0").c_str()));

    std::string error;
    std::unique_ptr<NetGuest> guest;
    const Clock::time_point started = Clock::now();
    // Retries every 250 ms until retryFor has passed. With the default of 0, the first failure
    // ends the run with code 3.
    while ((guest = NetGuest::Connect(settings, error)) == nullptr) {
        std::printf("refused %s\n", error.c_str());
        if (Clock::now() - started >= retryFor)
            return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::printf("joined as %s\n", guest->GetSeat() == Seat::Blue ? "BLUE" : "spectator");

    // BLUE's script: Idle selects the first standing stone. Select waits until the host's state
    // shows that stone selected, then starts charging. Charging aims on every pass and fires at a
    // gauge of 0.2 or more. Fired waits for the turn to leave BLUE, so it cannot fire twice in one
    // turn.
    enum class Blue { Idle, Select, Charging, Fired } blue = Blue::Idle;
    int stone = 0;
    while (guest->GetStatus() == NetGuest::Status::Playing) {
        guest->Service(1);
        const NetView& view = guest->View();
        // Dies at the host's tick as the view shows it.
        if (dieAtTick >= 0 && view.rules.tick >= static_cast<std::uint32_t>(dieAtTick)) {
            std::printf("dying at tick %u\n", view.rules.tick);
            std::raise(SIGKILL);
        }
        // A spectator only keeps its view up to date.
        if (guest->GetSeat() != Seat::Blue)
            continue;
        const bool blueToPlay = view.rules.blueTurn && view.rules.winner == Winner::None;
        if (blue == Blue::Idle && blueToPlay && view.rules.atRest) {
            // A stone whose y is above kDownHeight is still standing. If none is, stone ends at
            // kStonesPerSide and nothing is selected.
            for (stone = 0; stone < kStonesPerSide; ++stone)
                if (view.Position(StoneBody(Side::Blue, stone)).y > kDownHeight)
                    break;
            if (stone < kStonesPerSide && guest->SelectStone(stone))
                blue = Blue::Select;
        } else if (blue == Blue::Select && view.rules.selectedStone == stone) {
            if (guest->StartCharging())
                blue = Blue::Charging;
        } else if (blue == Blue::Charging && view.rules.charging) {
            const NxVec3 eye = ScriptEye(Side::Blue, view.Position(StoneBody(Side::Blue, stone)));
            guest->Aim(eye);
            if (view.rules.gauge >= 0.2f && guest->Fire(view.AimShot(eye))) {
                std::printf("fired_ns %lld\n", Nanoseconds(Clock::now()));
                blue = Blue::Fired;
            }
        } else if (blue == Blue::Fired && !view.rules.blueTurn) {
            blue = Blue::Idle;
        }
    }
    // Prints the status text, then the host's result if one arrived, then last this side's own
    // result from its view, which the tests compare with the host's last line.
    std::printf("status %s\n", guest->StatusText().c_str());
    const NetView& view = guest->View();
    if (const auto& result = guest->Result())
        std::printf(
            "host %s\n",
            Line(result->frames, result->winner, result->redDown, result->blueDown, result->hash).c_str());
    std::printf("bytes_received %llu\n", static_cast<unsigned long long>(guest->BytesReceived()));
    std::printf("%s\n", Line(view.rules.tick, view.rules.winner, view.DownCount(Side::Red),
                             view.DownCount(Side::Blue), view.BodyHash())
                            .c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // stdout sent to a file is fully buffered by default; line buffering writes each line as soon
    // as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The mode must be argv[1]; Option and Flag read the arguments after it.
    if (argc >= 2 && std::strcmp(argv[1], "host") == 0)
        return RunHost(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "guest") == 0)
        return RunGuest(argc, argv);
    // Any other mode prints the usage and exits with 2.
    std::fprintf(stderr, "usage: net_peer host|guest [options] (see NetPeer.cpp)\n");
    return 2;
}
