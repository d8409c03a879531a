#pragma once
// Messages of network play as bytes. Every number travels little-endian, floats as their exact
// bits; text as a length byte and printable ASCII. The decoder trusts nothing: it checks the size,
// the kind, every field's range and that every float is finite, and says why it refuses.
#include "net/NetMessage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// The first byte of every message.
enum class NetKind : std::uint8_t {
    Hello = 1,
    Welcome = 2,
    Refuse = 3,
    Select = 4,
    Charge = 5,
    Aim = 6,
    Fire = 7,
    State = 8,
    FullState = 9,
    Result = 10,
    Bye = 11,
    Restart = 12,
};

/// Longest message either side sends or accepts, bytes.
constexpr std::size_t kMaxNetMessageBytes = 4096;

/// The bytes of message. Text longer than kMaxNetText or not printable ASCII is cut or replaced
/// by '?', so what is sent always decodes.
std::vector<std::uint8_t> EncodeNetMessage(const NetMessage& message);

/// Reads one message from bytes into message. False, with error saying what is wrong ("state:
/// pose 3 is not finite"), when the bytes are not a valid message; message is then unspecified.
bool DecodeNetMessage(std::span<const std::uint8_t> bytes, NetMessage& message, std::string& error);
