/*
 * Checks the wire codec from both sides: each message kind is encoded and decoded back to an equal
 * value, a few exact byte layouts are pinned, and a table of byte strings must each be refused
 * with an error containing a given phrase. The builders fill messages with awkward float values
 * such as negative zero, denormals, float max and a gauge at its maximum, so round trips exercise
 * bit-exact float transfer. Most malformed rows start from a real encoding and patch one byte or
 * one float at a fixed offset. Those offsets therefore follow the encoder's field layout, and a
 * change to that layout must move them too.
 */
#include "net/NetCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a state with poses 2 and 21 changed, matching bits 2 and 21 of changed; the encoder
// writes one 64-byte pose per set bit, so this encodes to 18 + 128 bytes. downStones 0x201 sets
// bits 0 and 9; setting bit 10 instead (1025) is refused in the malformed table.
StateMessage MovingState() {
    StateMessage state;
    state.rules.tick = 1234;
    state.rules.blueTurn = true;
    state.rules.charging = true;
    state.rules.selectedStone = 3;
    state.rules.gauge = 0.305f;
    state.rules.downStones = 0x201;
    state.changed = 1u << 2 | 1u << 21;
    state.poses[2]._41 = -0.0f;                                    // sign of zero kept
    state.poses[2]._42 = std::numeric_limits<float>::denorm_min(); // denormals kept
    state.poses[21]._43 = std::numeric_limits<float>::max();
    return state;
}

// Gives one body and every snapshot tail field a distinct non-default value, so a field dropped or
// swapped by the codec shows up as an inequality. downStones 0x3e0 sets bits 5 to 9, and gauge
// sits exactly at kGaugeMax, the top of the range the decoder accepts.
FullStateMessage SomeFullState() {
    FullStateMessage full;
    full.snapshot.bodies[4].linearVelocity = {1.5f, -2.25f, 1e-30f};
    full.snapshot.bodies[4].activation = 2;
    full.snapshot.poses[9]._42 = 24.999998f;
    full.snapshot.stepRemainder = 0.013f;
    full.snapshot.winner = Winner::Blue;
    full.snapshot.selectedStone = 4;
    full.snapshot.gauge = kGaugeMax;
    full.snapshot.tick = 77;
    full.snapshot.restTicks = 5;
    full.snapshot.downStones = 0x3e0;
    return full;
}

// A failed decode records a test failure carrying the decoder's error but still returns the
// default-constructed message, so the caller's comparison fails as well instead of the test
// stopping here.
NetMessage RoundTrip(const NetMessage& message) {
    NetMessage decoded;
    std::string error;
    EXPECT_TRUE(DecodeNetMessage(EncodeNetMessage(message), decoded, error)) << error;
    return decoded;
}

// Writes the float's four bytes at offset at, lowest byte first, the same little-endian order the
// aim test pins; at + 4 must not pass the end of the vector.
void PutF32(Bytes& bytes, std::size_t at, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

} // namespace

TEST(NetCodec, EveryKindComesBackAsItWasSent) {
    // One value for each alternative, plus edge cases: a hello with version 9 and empty text still
    // round-trips because the codec does not judge versions, and StateMessage{} carries no changed
    // poses.
    const std::vector<NetMessage> messages = {
        HelloMessage{kProtocolVersion, true, "olmadra 1a2b3c"},
        HelloMessage{9, false, ""},
        WelcomeMessage{kProtocolVersion, Seat::Blue, "host build"},
        RefuseMessage{kProtocolVersion, "h", "BLUE is taken"},
        SelectMessage{4},
        ChargeMessage{},
        AimMessage{{-60.5f, 80.0f, 1e-38f}},
        FireMessage{Shot{Side::Blue, 2, {0.1f, -3.5f, 12.0f}, 0.205f}},
        MovingState(),
        StateMessage{},
        SomeFullState(),
        ResultMessage{600, Winner::Red, 1, 5, 0xfedcba9876543210ull},
        ByeMessage{ByeMessage::Reason::GuestGone},
        RestartMessage{},
    };
    for (const NetMessage& message : messages) {
        // The variant index names the failing alternative in the report.
        SCOPED_TRACE(message.index());
        EXPECT_EQ(RoundTrip(message), message);
    }
}

TEST(NetCodec, FloatsTravelAsTheirExactLittleEndianBits) {
    // An aim is one kind byte and three IEEE-754 floats, 13 bytes in all. 1.0f is 0x3f800000,
    // written 00 00 80 3f; -0.0f keeps only its sign bit, 0x80 in the last byte; 0.1f is
    // 0x3dcccccd.
    const Bytes bytes = EncodeNetMessage(AimMessage{{1.0f, -0.0f, 0.1f}});
    ASSERT_EQ(bytes.size(), 13u);
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(NetKind::Aim));
    EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 5), (Bytes{0x00, 0x00, 0x80, 0x3f}));
    EXPECT_EQ(Bytes(bytes.begin() + 5, bytes.begin() + 9), (Bytes{0x00, 0x00, 0x00, 0x80}));
    EXPECT_EQ(Bytes(bytes.begin() + 9, bytes.end()), (Bytes{0xcd, 0xcc, 0xcc, 0x3d}));
}

TEST(NetCodec, AStateCarriesOnlyTheChangedPoses) {
    StateMessage rest;
    // 18 bytes is the fixed part of a state, the kind byte and the rules up to the changed mask,
    // whose top byte is byte 17; each set mask bit then adds one pose of sixteen floats.
    EXPECT_EQ(EncodeNetMessage(rest).size(), 18u);
    EXPECT_EQ(EncodeNetMessage(MovingState()).size(), 18u + 2 * 64);
}

TEST(NetCodec, TextIsCutAndMadePrintableSoItAlwaysDecodes) {
    // "caf", the two UTF-8 bytes of é, a newline and 300 x come back as exactly kMaxNetText
    // characters, with each of those three non-printable bytes turned into '?'. The encoder shapes
    // text this way so its output always passes the decoder's length and printable checks.
    const auto decoded = std::get<HelloMessage>(
        RoundTrip(HelloMessage{kProtocolVersion, false, "caf\xc3\xa9\n" + std::string(300, 'x')}));
    EXPECT_EQ(decoded.build.size(), kMaxNetText);
    EXPECT_EQ(decoded.build.substr(0, 6), "caf???");
}

TEST(NetCodec, VersionMismatchTextNamesBothVersions) {
    const std::string text = VersionMismatchText(1, "build-a", 7, "build-b");
    EXPECT_NE(text.find("version 1 (build build-a)"), std::string::npos) << text;
    EXPECT_NE(text.find("version 7 (build build-b)"), std::string::npos) << text;
}

// One row of the refusal table: a label for the trace, the bytes to decode, and a phrase the error
// must contain.
struct Malformed {
    const char* name;
    Bytes bytes;
    const char* reason; ///< part of the expected error
};

TEST(NetCodec, MalformedMessagesAreRefusedWithTheirReason) {
    // Encodings to corrupt. In fire, side is byte 1, stone byte 2, the velocity change bytes 3 to
    // 14 and the gauge float starts at 15. In hello, a two-byte version follows the kind, then the
    // spectator byte at 3, the text length at 4 and the text from 5.
    const Bytes fire = EncodeNetMessage(FireMessage{Shot{Side::Blue, 1, {1, 2, 3}, 0.1f}});
    const Bytes state = EncodeNetMessage(MovingState());
    const Bytes full = EncodeNetMessage(SomeFullState());
    const Bytes hello = EncodeNetMessage(HelloMessage{kProtocolVersion, false, "abc"});
    // Each helper takes the bytes by value and returns a changed copy, so one encoding serves many
    // rows.
    auto with = [](Bytes bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    auto withFloat = [](Bytes bytes, std::size_t at, float value) {
        PutF32(bytes, at, value);
        return bytes;
    };
    auto cut = [](Bytes bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    auto grown = [](Bytes bytes) {
        bytes.push_back(0);
        return bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In the state, byte 13 is the high byte of downStones, so 0x04 there turns 0x0201 into 0x0401
    // = 1025. The full state ends with downStones, so 0x7c over its high byte 0x03 gives 0x7ce0 =
    // 31968. The result row is 16 bytes: kind 10, a four-byte frame count, winner, then red down
    // 6. The too-long row is refused on length alone, whatever its first byte.
    const std::vector<Malformed> table = {
        {"empty", {}, "empty message"},
        {"unknown kind 0", {0}, "unknown message kind 0"},
        {"unknown kind 200", {200, 1, 2}, "unknown message kind 200"},
        {"too long", Bytes(kMaxNetMessageBytes + 1, 8), "longer than"},
        {"hello cut in its version", {1, 1}, "hello: ends after 2 bytes"},
        {"hello text longer than sent", cut(hello, hello.size() - 1), "too short"},
        {"hello text not printable", with(hello, 5, 0x07), "not printable"},
        {"hello text length past the limit", with(hello, 4, 250), "longer than 200"},
        {"hello spectator flag 2", with(hello, 3, 2), "spectator is 2"},
        {"welcome seat 3", {2, 1, 0, 3, 0}, "seat is 3"},
        {"select stone 5", {4, 5}, "stone is 5, outside 0..4"},
        {"select with a byte too many", {4, 1, 0}, "1 bytes too many"},
        {"charge with a byte too many", {5, 0}, "bytes too many"},
        {"aim eye NaN", withFloat(EncodeNetMessage(AimMessage{}), 5, nan), "eye.y is not finite"},
        {"fire side 2", with(fire, 1, 2), "side is 2"},
        {"fire stone 9", with(fire, 2, 9), "stone is 9"},
        {"fire velocity infinite", withFloat(fire, 3, inf), "velocity change.x is not finite"},
        {"fire gauge NaN", withFloat(fire, 15, nan), "gauge is not finite"},
        {"fire gauge above the maximum", withFloat(fire, 15, 0.7f), "gauge 0.700000 is outside"},
        {"fire gauge below the start", withFloat(fire, 15, 0.0f), "is outside"},
        {"fire negative gauge", withFloat(fire, 15, -0.3f), "is outside"},
        {"fire cut", cut(fire, 10), "too short"},
        {"state flags 16", with(state, 5, 16), "flags is 16"},
        {"state winner 3", with(state, 6, 3), "winner is 3"},
        {"state down stones past the stones", with(state, 13, 0x04), "down stones is 1025"},
        {"state mask past the bodies", with(state, 17, 0x40), "past 21"},
        {"state pose missing", cut(state, state.size() - 64), "do not match 2 changed poses"},
        {"state pose extra", grown(state), "do not match"},
        {"state pose NaN", withFloat(state, 18 + 64 + 4, nan), "pose 21 is not finite"},
        {"full state activation 0", with(full, 1 + 4 * 18, 0), "activation is 0"},
        {"full state velocity infinite", withFloat(full, 1 + 4 * 12, -inf), "body 0 linear velocity.x"},
        {"full state remainder negative", withFloat(full, full.size() - 23, -0.5f), "step remainder"},
        {"full state stone 7", with(full, full.size() - 15, 7), "stone is 7"},
        {"full state down stones past the stones", with(full, full.size() - 1, 0x7c), "down stones is 31968"},
        {"full state cut", cut(full, full.size() - 1), "too short"},
        {"result red down 6", {10, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "red down is 6"},
        {"bye reason 3", {11, 3}, "reason is 3"},
        {"bye without reason", {11}, "bye: ends after 1 bytes"},
    };
    // Both checks run for every row, so a row refused for another reason than the one listed still
    // fails.
    for (const Malformed& bad : table) {
        SCOPED_TRACE(bad.name);
        NetMessage message;
        std::string error;
        EXPECT_FALSE(DecodeNetMessage(bad.bytes, message, error));
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    }
}
