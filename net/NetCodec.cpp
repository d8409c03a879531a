/*
 * Turns each network message into bytes and back. Writer appends a kind byte, then fields
 * little-endian, floats by their bit patterns and text as a length byte plus printable ASCII.
 * Reader consumes the same fields in the same order, so each encode branch and its decode case
 * must list identical fields. Reader keeps the first fault, after which every read yields zero or
 * the field's low bound, so decoding runs to its end without branching. Finish then turns that
 * fault into one error prefixed by the kind's name. Full states share WriteSnapshot and
 * ReadSnapshot.
 */
#include "net/NetCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

namespace {

// One bit per body, bit i for body i. The encoder clips a state's changed set to this mask, and
// the decoder refuses any bit above it.
constexpr std::uint32_t kAllBodies = (1u << kBodyCount) - 1;
/// Floats of a world matrix, bytes.
constexpr std::size_t kPoseBytes = 16 * 4;
/// Bytes of a state message before its poses.
constexpr std::size_t kStateHeaderBytes = 18;

// Space through tilde. The encoder replaces anything else with '?', and the decoder refuses it.
bool Printable(char c) {
    return c >= 0x20 && c <= 0x7e;
}

class Writer {
public:
    // Every message starts with its kind byte, so even a message with no fields is one byte long.
    explicit Writer(NetKind kind) { U8(static_cast<std::uint8_t>(kind)); }
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) { Le(v, 2); }
    void U32(std::uint32_t v) { Le(v, 4); }
    void U64(std::uint64_t v) { Le(v, 8); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void Vec(const NxVec3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Pose(const D3DXMATRIX& m) {
        for (const auto& row : m.m)
            for (float v : row)
                F32(v);
    }
    // The text is cut to kMaxNetText and unprintable characters become '?', so it always passes
    // the decoder's length and character checks.
    void Text(const std::string& text) {
        const std::size_t size = std::min(text.size(), kMaxNetText);
        U8(static_cast<std::uint8_t>(size));
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(Printable(text[i]) ? text[i] : '?'));
    }
    std::vector<std::uint8_t> bytes;

private:
    // Least significant byte first: 0x0102 written with count 2 gives the bytes 02 01.
    void Le(std::uint64_t v, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

/// Reads fields in order; the first fault is kept and every later read gives zero.
class Reader {
public:
    // message is the kind's name; Finish puts it in front of the kept fault.
    Reader(std::span<const std::uint8_t> input, const char* message) : bytes(input), what(message) {}

    std::uint8_t U8() { return static_cast<std::uint8_t>(Le(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
    std::uint64_t U64() { return Le(8); }
    /// A finite float; field names it in the error.
    float F32(const std::string& field) {
        const float v = std::bit_cast<float>(U32());
        if (!std::isfinite(v))
            Fail(field + " is not finite");
        // After any fault, earlier or this one, the result is 0, so no non-finite value leaves the
        // reader.
        return ok ? v : 0.0f;
    }
    NxVec3 Vec(const std::string& field) {
        const float x = F32(field + ".x");
        const float y = F32(field + ".y");
        const float z = F32(field + ".z");
        return {x, y, z};
    }
    D3DXMATRIX Pose(const std::string& field) {
        D3DXMATRIX m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.m[r][c] = F32(field);
        return m;
    }
    /// An integer in [low, high].
    std::uint32_t Range(std::uint32_t value, std::uint32_t low, std::uint32_t high, const char* field) {
        // A value read after a fault is not judged again, so the first fault stays the one
        // reported.
        if (ok && (value < low || value > high))
            Fail(std::string(field) + " is " + std::to_string(value) + ", outside " + std::to_string(low) +
                 ".." + std::to_string(high));
        // A bad or unread value becomes the low bound, so the caller's enum casts and indices stay
        // in range.
        return ok ? value : low;
    }
    bool Flag(const char* field) { return Range(U8(), 0, 1, field) != 0; }
    float Gauge(const char* field) {
        const float gauge = F32(field);
        if (ok && !(gauge >= kGaugeStart && gauge <= kGaugeMax))
            Fail(std::string(field) + " " + std::to_string(gauge) + " is outside " +
                 std::to_string(kGaugeStart) + ".." + std::to_string(kGaugeMax));
        return gauge;
    }
    Winner ReadWinner() { return static_cast<Winner>(Range(U8(), 0, 2, "winner")); }
    /// A set of stone bodies: bits 0..9 only.
    std::uint16_t DownStones() {
        return static_cast<std::uint16_t>(Range(U16(), 0, (1u << (2 * kStonesPerSide)) - 1, "down stones"));
    }
    std::string Text(const char* field) {
        // The length byte comes first, so a length over kMaxNetText fails before any character is
        // read.
        const std::size_t size = U8();
        if (ok && size > kMaxNetText)
            Fail(std::string(field) + " is longer than " + std::to_string(kMaxNetText) + " bytes");
        std::string text;
        // The loop stops at the first fault instead of reading zeros up to the claimed length.
        for (std::size_t i = 0; ok && i < size; ++i) {
            const char c = static_cast<char>(U8());
            if (ok && !Printable(c))
                Fail(std::string(field) + " holds a byte that is not printable ASCII");
            text.push_back(c);
        }
        // A faulty text yields an empty string, not the part read so far.
        return ok ? text : std::string();
    }
    /// Checks that nothing is left over.
    bool Finish(std::string& error) {
        // Leftover bytes are refused just like missing ones, so sender and receiver must agree on
        // every field.
        if (ok && position != bytes.size())
            Fail(std::to_string(bytes.size() - position) + " bytes too many");
        if (!ok)
            error = std::string(what) + ": " + fault;
        return ok;
    }
    // Only the first fault is kept; later calls leave it unchanged and keep ok false.
    void Fail(const std::string& why) {
        if (ok)
            fault = why;
        ok = false;
    }
    bool Ok() const { return ok; }

private:
    // Every integer read goes through here. After a fault it reads nothing and returns 0.
    // Otherwise it checks the bytes left before reading, so position never passes the end.
    std::uint64_t Le(std::size_t count) {
        if (!ok)
            return 0;
        // The test is a subtraction rather than position + count, so it cannot overflow; position
        // never exceeds the size because it only advances after this check.
        if (bytes.size() - position < count) {
            Fail("ends after " + std::to_string(bytes.size()) + " bytes, too short");
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < count; ++i)
            v |= static_cast<std::uint64_t>(bytes[position + i]) << (8 * i);
        position += count;
        return v;
    }

    std::span<const std::uint8_t> bytes;
    const char* what;
    std::size_t position = 1; // past the kind
    bool ok = true;
    std::string fault;
};

// Names an indexed field for errors, such as "pose 3".
std::string Indexed(const char* field, int i) {
    return std::string(field) + " " + std::to_string(i);
}

// This field order is the wire format of a full state, and ReadSnapshot must follow it step by
// step: all bodies' physics states, then all poses, then the rules.
void WriteSnapshot(Writer& w, const MatchSnapshot& s) {
    for (const NxBodyState& body : s.bodies) {
        for (const auto& row : body.massFrame.M.m)
            for (float v : row)
                w.F32(v);
        w.Vec(body.massFrame.t);
        w.Vec(body.linearVelocity);
        w.Vec(body.angularVelocity);
        w.U32(static_cast<std::uint32_t>(body.activation));
        w.F32(body.deactivationTime);
    }
    for (const D3DXMATRIX& pose : s.poses)
        w.Pose(pose);
    w.F32(s.stepRemainder);
    w.U8(s.blueTurn);
    w.U8(s.deadStone);
    w.U8(s.charging);
    w.U8(static_cast<std::uint8_t>(s.winner));
    w.U8(static_cast<std::uint8_t>(s.selectedStone));
    w.F32(s.gauge);
    w.U32(s.tick);
    w.U32(s.restTicks);
    w.U16(s.downStones);
}

MatchSnapshot ReadSnapshot(Reader& r) {
    MatchSnapshot s;
    for (int i = 0; i < kBodyCount; ++i) {
        NxBodyState& body = s.bodies[static_cast<std::size_t>(i)];
        // Each float is named after its body and part, so an error reads like "body 2 linear
        // velocity is not finite".
        const std::string name = Indexed("body", i);
        for (auto& row : body.massFrame.M.m)
            for (float& v : row)
                v = r.F32(name + " rotation");
        body.massFrame.t = r.Vec(name + " position");
        body.linearVelocity = r.Vec(name + " linear velocity");
        body.angularVelocity = r.Vec(name + " angular velocity");
        // Bullet's activation states: active, island sleeping, wants deactivation, disable
        // deactivation, disable simulation.
        body.activation = static_cast<std::int32_t>(r.Range(r.U32(), 1, 5, "activation"));
        body.deactivationTime = r.F32(name + " deactivation time");
    }
    for (int i = 0; i < kBodyCount; ++i)
        s.poses[static_cast<std::size_t>(i)] = r.Pose(Indexed("pose", i));
    s.stepRemainder = r.F32("step remainder");
    // The range is checked only while no earlier fault exists, so the first fault stays the
    // reported one. The remainder must lie in [0, 1).
    if (r.Ok() && !(s.stepRemainder >= 0.0f && s.stepRemainder < 1.0f))
        r.Fail("step remainder " + std::to_string(s.stepRemainder) + " is outside 0..1 s");
    s.blueTurn = r.Flag("blue turn");
    s.deadStone = r.Flag("dead stone");
    s.charging = r.Flag("charging");
    s.winner = r.ReadWinner();
    s.selectedStone = static_cast<std::int32_t>(r.Range(r.U8(), 0, kStonesPerSide - 1, "stone"));
    s.gauge = r.Gauge("gauge");
    // tick and rest ticks may take any value.
    s.tick = r.U32();
    s.restTicks = r.U32();
    s.downStones = r.DownStones();
    return s;
}

// Indexed by the kind byte, so the order must follow NetKind's values. Entry 0 is empty, and kinds
// past the table also get the empty name, which the decoder treats as unknown.
const char* KindName(std::uint8_t kind) {
    static const char* const names[] = {"",     "hello", "welcome",    "refuse", "select", "charge", "aim",
                                        "fire", "state", "full state", "result", "bye",    "restart"};
    return kind < std::size(names) ? names[kind] : "";
}

} // namespace

std::vector<std::uint8_t> EncodeNetMessage(const NetMessage& message) {
    // The visitor picks the branch for the message's alternative at compile time. The
    // static_assert in the last branch makes any alternative without its own branch fail to build,
    // instead of being encoded as a bye.
    return std::visit(
        [](const auto& m) -> std::vector<std::uint8_t> {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, HelloMessage>) {
                Writer w(NetKind::Hello);
                w.U16(m.version);
                w.U8(m.spectator);
                w.Text(m.build);
                return w.bytes;
            } else if constexpr (std::is_same_v<T, WelcomeMessage>) {
                Writer w(NetKind::Welcome);
                w.U16(m.version);
                w.U8(static_cast<std::uint8_t>(m.seat));
                w.Text(m.build);
                return w.bytes;
            } else if constexpr (std::is_same_v<T, RefuseMessage>) {
                Writer w(NetKind::Refuse);
                w.U16(m.version);
                w.Text(m.build);
                w.Text(m.reason);
                return w.bytes;
            } else if constexpr (std::is_same_v<T, SelectMessage>) {
                Writer w(NetKind::Select);
                w.U8(static_cast<std::uint8_t>(m.stone));
                return w.bytes;
            } else if constexpr (std::is_same_v<T, ChargeMessage>) {
                return Writer(NetKind::Charge).bytes;
            } else if constexpr (std::is_same_v<T, AimMessage>) {
                Writer w(NetKind::Aim);
                w.Vec(m.eye);
                return w.bytes;
            } else if constexpr (std::is_same_v<T, FireMessage>) {
                Writer w(NetKind::Fire);
                w.U8(static_cast<std::uint8_t>(m.shot.side));
                w.U8(static_cast<std::uint8_t>(m.shot.stone));
                w.Vec(m.shot.velocityChange);
                w.F32(m.shot.gauge);
                return w.bytes;
            } else if constexpr (std::is_same_v<T, StateMessage>) {
                Writer w(NetKind::State);
                const NetRules& rules = m.rules;
                w.U32(rules.tick);
                // The four rule flags share one byte: blue turn is bit 0, dead stone bit 1,
                // charging bit 2, at rest bit 3. For example, a charging BLUE turn gives 0b0101 =
                // 5.
                w.U8(static_cast<std::uint8_t>(rules.blueTurn | rules.deadStone << 1 | rules.charging << 2 |
                                               rules.atRest << 3));
                w.U8(static_cast<std::uint8_t>(rules.winner));
                w.U8(static_cast<std::uint8_t>(rules.selectedStone));
                w.F32(rules.gauge);
                w.U16(rules.downStones);
                // The mask is clipped to real bodies. Poses then follow in body order, one per set
                // bit, which is the order the decoder reads them.
                w.U32(m.changed & kAllBodies);
                for (int i = 0; i < kBodyCount; ++i)
                    if ((m.changed >> i & 1u) != 0)
                        w.Pose(m.poses[static_cast<std::size_t>(i)]);
                return w.bytes;
            } else if constexpr (std::is_same_v<T, FullStateMessage>) {
                Writer w(NetKind::FullState);
                WriteSnapshot(w, m.snapshot);
                return w.bytes;
            } else if constexpr (std::is_same_v<T, ResultMessage>) {
                Writer w(NetKind::Result);
                w.U32(m.frames);
                w.U8(static_cast<std::uint8_t>(m.winner));
                w.U8(static_cast<std::uint8_t>(m.redDown));
                w.U8(static_cast<std::uint8_t>(m.blueDown));
                w.U64(m.hash);
                return w.bytes;
            } else if constexpr (std::is_same_v<T, RestartMessage>) {
                return Writer(NetKind::Restart).bytes;
            } else {
                static_assert(std::is_same_v<T, ByeMessage>);
                Writer w(NetKind::Bye);
                w.U8(static_cast<std::uint8_t>(m.reason));
                return w.bytes;
            }
        },
        message);
}

bool DecodeNetMessage(std::span<const std::uint8_t> bytes, NetMessage& message, std::string& error) {
    // Size and kind are checked before a Reader exists, so they get their own plain errors without
    // a kind name.
    if (bytes.empty()) {
        error = "empty message";
        return false;
    }
    if (bytes.size() > kMaxNetMessageBytes) {
        error = "message of " + std::to_string(bytes.size()) + " bytes is longer than " +
                std::to_string(kMaxNetMessageBytes);
        return false;
    }
    const std::uint8_t kind = bytes[0];
    const char* name = KindName(kind);
    // Kind 0 and any kind past the table are unknown; every known kind has a case in the switch
    // below.
    if (*name == '\0') {
        error = "unknown message kind " + std::to_string(kind);
        return false;
    }
    Reader r(bytes, name);
    switch (static_cast<NetKind>(kind)) {
    case NetKind::Hello: {
        HelloMessage m;
        m.version = r.U16(); // any version: a mismatch is told, not refused here
        m.spectator = r.Flag("spectator");
        m.build = r.Text("build");
        message = m;
        break;
    }
    case NetKind::Welcome: {
        WelcomeMessage m;
        m.version = r.U16();
        m.seat = static_cast<Seat>(r.Range(r.U8(), 0, 2, "seat"));
        m.build = r.Text("build");
        message = m;
        break;
    }
    case NetKind::Refuse: {
        RefuseMessage m;
        m.version = r.U16();
        m.build = r.Text("build");
        m.reason = r.Text("reason");
        message = m;
        break;
    }
    case NetKind::Select:
        message = SelectMessage{static_cast<std::int32_t>(r.Range(r.U8(), 0, kStonesPerSide - 1, "stone"))};
        break;
    case NetKind::Charge:
        message = ChargeMessage{};
        break;
    case NetKind::Aim:
        message = AimMessage{r.Vec("eye")};
        break;
    case NetKind::Fire: {
        FireMessage m;
        m.shot.side = static_cast<Side>(r.Range(r.U8(), 0, 1, "side"));
        m.shot.stone = static_cast<std::int32_t>(r.Range(r.U8(), 0, kStonesPerSide - 1, "stone"));
        m.shot.velocityChange = r.Vec("velocity change");
        m.shot.gauge = r.Gauge("gauge");
        message = m;
        break;
    }
    case NetKind::State: {
        StateMessage m;
        NetRules& rules = m.rules;
        rules.tick = r.U32();
        // A flags byte above 15 sets bits no rule uses and is refused.
        const std::uint32_t flags = r.Range(r.U8(), 0, 15, "flags");
        rules.blueTurn = (flags & 1u) != 0;
        rules.deadStone = (flags & 2u) != 0;
        rules.charging = (flags & 4u) != 0;
        rules.atRest = (flags & 8u) != 0;
        rules.winner = r.ReadWinner();
        rules.selectedStone = static_cast<std::int32_t>(r.Range(r.U8(), 0, kStonesPerSide - 1, "stone"));
        rules.gauge = r.Gauge("gauge");
        rules.downStones = r.DownStones();
        m.changed = r.U32();
        // Bits past the last body are refused before the size check, so popcount below counts only
        // real bodies.
        if (r.Ok() && (m.changed & ~kAllBodies) != 0)
            r.Fail("changed-body mask names bodies past " + std::to_string(kBodyCount - 1));
        // The size must equal the header plus 64 bytes per changed body. A wrong pose count
        // therefore gets this error before any pose is read, rather than "too short" or "too
        // many".
        if (r.Ok() && bytes.size() !=
                          kStateHeaderBytes + kPoseBytes * static_cast<std::size_t>(std::popcount(m.changed)))
            r.Fail(std::to_string(bytes.size()) + " bytes do not match " +
                   std::to_string(std::popcount(m.changed)) + " changed poses");
        // Only the poses of bodies in the mask are read; the others keep their default.
        for (int i = 0; r.Ok() && i < kBodyCount; ++i)
            if ((m.changed >> i & 1u) != 0)
                m.poses[static_cast<std::size_t>(i)] = r.Pose(Indexed("pose", i));
        message = m;
        break;
    }
    case NetKind::FullState:
        message = FullStateMessage{ReadSnapshot(r)};
        break;
    case NetKind::Result: {
        ResultMessage m;
        m.frames = r.U32();
        m.winner = r.ReadWinner();
        // Each side can have from 0 to kStonesPerSide stones down.
        m.redDown = static_cast<std::int32_t>(r.Range(r.U8(), 0, kStonesPerSide, "red down"));
        m.blueDown = static_cast<std::int32_t>(r.Range(r.U8(), 0, kStonesPerSide, "blue down"));
        m.hash = r.U64();
        message = m;
        break;
    }
    case NetKind::Bye:
        message = ByeMessage{static_cast<ByeMessage::Reason>(r.Range(r.U8(), 0, 2, "reason"))};
        break;
    case NetKind::Restart:
        message = RestartMessage{};
        break;
    }
    // Finish also refuses leftover bytes, so decoding succeeds only when every field was valid and
    // nothing remained.
    return r.Finish(error);
}
