// olmadra-udprelay: a bad network on 127.0.0.1 for the network tests.
//   olmadra-udprelay relay --to PORT [--port P] [--delay-ms MS] [--drop FRACTION] [--seed S] [--seconds N]
//     listens on 127.0.0.1:P (0 or none: a free port, printed as "relay <port>") and forwards each
//     client's datagrams to 127.0.0.1:PORT from a socket of that client's own, and the answers back;
//     every datagram, either way, is held MS milliseconds and dropped with probability FRACTION
//     (drawn from a generator seeded with S, so a seed drops the same datagrams of a same traffic).
//   olmadra-udprelay spam --to PORT [--rate PER_SECOND] [--seed S] [--seconds N]
//     sends datagrams of random length (1 to 1400 bytes) and random bytes to 127.0.0.1:PORT.
// Both end after N seconds (default 120) and print a summary line ("relayed <n> dropped <d>
// clients <c>" or "sent <n>"). Only 127.0.0.1 is ever bound or addressed. Exit status 2 for a bad
// command line, 1 when a socket cannot be opened.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// Most clients a relay serves; later ones are ignored.
constexpr std::size_t kMaxClients = 8;
/// Largest datagram relayed, bytes.
constexpr std::size_t kMaxDatagram = 65536;
/// Longest a tool runs, seconds.
constexpr long kMaxSeconds = 3600;

std::optional<std::string> Option(int argc, char** argv, const char* name) {
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return std::nullopt;
}

/// A number lo..hi from the option, fallback when absent; nullopt when present but bad.
std::optional<double> Number(int argc, char** argv, const char* name, double fallback, double lo, double hi) {
    const auto text = Option(argc, argv, name);
    if (!text)
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    if (end == text->c_str() || *end != '\0' || !(value >= lo && value <= hi)) {
        std::fprintf(stderr, "olmadra-udprelay: %s needs a number %g to %g, not %s\n", name, lo, hi,
                     text->c_str());
        return std::nullopt;
    }
    return value;
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

/// A UDP socket bound to 127.0.0.1:port (0: any free port); -1 with a message when it cannot be.
int BoundSocket(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const sockaddr_in address = Loopback(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "olmadra-udprelay: cannot bind a UDP socket to 127.0.0.1:%u: %s\n", port,
                     std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t BoundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

/// A datagram on its way: sent from `from` to `to` once `due` has come.
struct Held {
    Clock::time_point due;
    int from;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
};

int Relay(int argc, char** argv) {
    const auto target = Number(argc, argv, "--to", -1, 1, 65535);
    const auto port = Number(argc, argv, "--port", 0, 0, 65535);
    const auto delayMs = Number(argc, argv, "--delay-ms", 0, 0, 10000);
    const auto drop = Number(argc, argv, "--drop", 0, 0, 1);
    const auto seed = Number(argc, argv, "--seed", 1, 0, 4294967295.0);
    const auto seconds = Number(argc, argv, "--seconds", 120, 0, kMaxSeconds);
    if (!target || !port || !delayMs || !drop || !seed || !seconds || *target < 1) {
        std::fprintf(stderr, "olmadra-udprelay: relay needs --to PORT (see the tool's usage)\n");
        return 2;
    }
    const int front = BoundSocket(static_cast<std::uint16_t>(*port));
    if (front < 0)
        return 1;
    std::printf("relay %u\n", BoundPort(front));

    const sockaddr_in server = Loopback(static_cast<std::uint16_t>(*target));
    std::mt19937 random(static_cast<std::uint32_t>(*seed));
    std::bernoulli_distribution dropped(*drop);
    const auto delay = std::chrono::microseconds(static_cast<long long>(*delayMs * 1000));
    std::map<std::pair<std::uint32_t, std::uint16_t>, int> upstream; ///< client address → its socket
    std::map<int, sockaddr_in> clientOf;                             ///< upstream socket → its client
    std::deque<Held> held; ///< in order of due time: the delay is the same for every datagram
    std::uint64_t relayed = 0, lost = 0;
    std::vector<std::uint8_t> buffer(kMaxDatagram);

    const Clock::time_point end =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
    while (Clock::now() < end) {
        const Clock::time_point now = Clock::now();
        while (!held.empty() && held.front().due <= now) {
            const Held& next = held.front();
            ::sendto(next.from, next.bytes.data(), next.bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&next.to), sizeof next.to);
            held.pop_front();
        }
        std::vector<pollfd> fds{{front, POLLIN, 0}};
        for (const auto& [fd, client] : clientOf)
            fds.push_back({fd, POLLIN, 0});
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        if (!held.empty())
            wait =
                std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(held.front().due - now) +
                                   std::chrono::milliseconds(1));
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait.count(), 0)));
        for (const pollfd& ready : fds) {
            if ((ready.revents & POLLIN) == 0)
                continue;
            sockaddr_in sender{};
            socklen_t length = sizeof sender;
            const ssize_t size = ::recvfrom(ready.fd, buffer.data(), buffer.size(), 0,
                                            reinterpret_cast<sockaddr*>(&sender), &length);
            if (size < 0)
                continue;
            Held datagram{Clock::now() + delay, -1, {}, {buffer.begin(), buffer.begin() + size}};
            if (ready.fd == front) {
                const auto key = std::make_pair(sender.sin_addr.s_addr, sender.sin_port);
                auto known = upstream.find(key);
                if (known == upstream.end()) {
                    if (upstream.size() >= kMaxClients)
                        continue;
                    const int fd = BoundSocket(0);
                    if (fd < 0)
                        return 1;
                    known = upstream.emplace(key, fd).first;
                    clientOf[fd] = sender;
                }
                datagram.from = known->second;
                datagram.to = server;
            } else {
                datagram.from = front;
                datagram.to = clientOf[ready.fd];
            }
            if (dropped(random)) {
                ++lost;
                continue;
            }
            ++relayed;
            held.push_back(std::move(datagram));
        }
    }
    std::printf("relayed %llu dropped %llu clients %zu\n", static_cast<unsigned long long>(relayed),
                static_cast<unsigned long long>(lost), upstream.size());
    for (const auto& [fd, client] : clientOf)
        ::close(fd);
    ::close(front);
    return 0;
}

int Spam(int argc, char** argv) {
    const auto target = Number(argc, argv, "--to", -1, 1, 65535);
    const auto rate = Number(argc, argv, "--rate", 200, 1, 100000);
    const auto seed = Number(argc, argv, "--seed", 1, 0, 4294967295.0);
    const auto seconds = Number(argc, argv, "--seconds", 120, 0, kMaxSeconds);
    if (!target || !rate || !seed || !seconds || *target < 1) {
        std::fprintf(stderr, "olmadra-udprelay: spam needs --to PORT (see the tool's usage)\n");
        return 2;
    }
    const int fd = BoundSocket(0);
    if (fd < 0)
        return 1;
    const sockaddr_in to = Loopback(static_cast<std::uint16_t>(*target));
    std::mt19937 random(static_cast<std::uint32_t>(*seed));
    std::uniform_int_distribution<std::size_t> length(1, 1400);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto period = std::chrono::microseconds(static_cast<long long>(1e6 / *rate));
    std::vector<std::uint8_t> datagram;
    std::uint64_t sent = 0;
    const Clock::time_point end =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
    for (Clock::time_point next = Clock::now(); next < end; next += period) {
        std::this_thread::sleep_until(next);
        datagram.resize(length(random));
        for (std::uint8_t& value : datagram)
            value = static_cast<std::uint8_t>(byte(random));
        if (::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to) > 0)
            ++sent;
    }
    std::printf("sent %llu\n", static_cast<unsigned long long>(sent));
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc >= 2 && std::strcmp(argv[1], "relay") == 0)
        return Relay(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "spam") == 0)
        return Spam(argc, argv);
    std::fprintf(stderr,
                 "usage: olmadra-udprelay relay --to PORT [--port P] [--delay-ms MS] [--drop FRACTION] "
                 "[--seed S] [--seconds N]\n"
                 "       olmadra-udprelay spam --to PORT [--rate PER_SECOND] [--seed S] [--seconds N]\n");
    return 2;
}
