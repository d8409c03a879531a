/*
 * Parses port text, runs the keeper thread that pumps the network until the game first calls in,
 * and reports phase changes on stderr.
 */
#include "game/links/NetworkLink.h"

#include "game/app/ErrorLine.h"

#include <charconv>

std::optional<std::uint16_t> NetworkLink::ParsePort(const std::string& text, unsigned least) {
    unsigned port = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, port);
    // The whole text must be digits: "80x" leaves last short of end and fails, and "70000" exceeds
    // 65535.
    if (error != std::errc() || last != end || port < least || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

void NetworkLink::StartKeeping() {
    keeping = true;
    keeper = std::thread([this] {
        while (keeping)
            Pump(10);
    });
}

void NetworkLink::StopKeeping() const {
    if (!keeper.joinable())
        return;
    // keeping is cleared before the join, so the loop ends after its current Pump of up to 10 ms.
    keeping = false;
    keeper.join();
}

void NetworkLink::Service(Match& match) {
    StopKeeping();
    ServiceNetwork(match);
    // A phase is told once, and not at all after Silence.
    if (const Phase phase = CurrentPhase(); phase != toldPhase && !silenced) {
        toldPhase = phase;
        // The host's own notices tell of BLUE joining and leaving.
        if (phase != Phase::Connected && phase != Phase::GuestAway)
            ReportLine(Status());
    }
}
