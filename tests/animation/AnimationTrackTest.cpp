/*
 * Checks that AnimationTrack, built from a KeyTrack of position, rotation and scale keys, returns
 * through Sample the transform matrix for a frame. Positions are interpolated linearly between
 * keys and held outside them. Rotations are read as deltas that build up from an identity first
 * key, and scales multiply only the matrix diagonal. Key frames are truncated toward zero and
 * sorted, a channel with fewer than two keys adds nothing, and equal, NaN or infinite frames must
 * still give finite matrices.
 */
#include "animation/AnimationTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Room for float rounding in the interpolation and matrix building, so results are compared
// element by element and not for exact equality.
constexpr float Tolerance = 1e-5f;

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The message names the element the D3DX way, from _11 to _44, which is why the row
            // and column are both shifted by one.
            EXPECT_NEAR(actual(r, c), expected(r, c), Tolerance) << "element _" << r + 1 << c + 1;
        }
    }
}

D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

D3DXQUATERNION AboutY(float angle) {
    D3DXQUATERNION q;
    const D3DXVECTOR3 axis(0, 1, 0);
    D3DXQuaternionRotationAxis(&q, &axis, angle);
    return q;
}

D3DXMATRIX RotationY(float angle) {
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, angle);
    return m;
}

} // namespace

// Positions:   frame  0 ----- 10 ---------- 20
//              value  (0,0,0) (10,0,0)      (10,20,0)
TEST(AnimationTrackTest, PositionKeysAreHeldBeforeAndAfterAndLerpedBetween) {
    KeyTrack keys;
    keys.pos = {{0, {0, 0, 0}}, {10, {10, 0, 0}}, {20, {10, 20, 0}}};
    AnimationTrack track(keys);

    const struct {
        float frame;
        D3DXVECTOR3 expected;
    } cases[] = {
        {-5, {0, 0, 0}},      // before the first key
        {0, {0, 0, 0}},       // on the first key
        {2.5f, {2.5f, 0, 0}}, // between keys 0 and 1
        {10, {10, 0, 0}},     // on an interior key
        {15, {10, 10, 0}},    // between keys 1 and 2
        {20, {10, 20, 0}},    // on the last key
        {99, {10, 20, 0}},    // after the last key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        ExpectMatrixNear(*track.Sample(c.frame), Translation(c.expected.x, c.expected.y, c.expected.z));
    }
}

// Rotations (file deltas about y): frame 0: 90° (ignored) -- 10: +90° -- 20: +90°
// Absolute keys:                   identity            -- 90°      -- 180°
TEST(AnimationTrackTest, RotationKeysAccumulateDeltasFromAnIdentityFirstKey) {
    // acos(0) is π/2, a quarter turn, without writing the constant out.
    const float quarter = std::acos(0.0f);
    KeyTrack keys;
    keys.start = 0;
    keys.rot = {{0, AboutY(quarter)}, {10, AboutY(quarter)}, {20, AboutY(quarter)}};
    AnimationTrack track(keys);

    // Before the first key and on it, the track gives the identity, because the first key's own
    // 90° is ignored.
    ExpectMatrixNear(*track.Sample(-1), D3DXMATRIX());
    ExpectMatrixNear(*track.Sample(0), D3DXMATRIX());
    // Frame 5 lies halfway between the identity and the 90° key, so the rotation is 45°.
    ExpectMatrixNear(*track.Sample(5), RotationY(quarter / 2));
    ExpectMatrixNear(*track.Sample(10), RotationY(quarter));
    ExpectMatrixNear(*track.Sample(15), RotationY(1.5f * quarter));
    ExpectMatrixNear(*track.Sample(20), RotationY(2 * quarter));
    // Past the last key the accumulated 180° holds.
    ExpectMatrixNear(*track.Sample(30), RotationY(2 * quarter));
}

// Rotations with start 5:  frame 0 -- 5 (at the start: no delta) -- 10: +90°
TEST(AnimationTrackTest, RotationKeysAtOrBeforeTheStartAddNoRotation) {
    const float quarter = std::acos(0.0f);
    KeyTrack keys;
    keys.start = 5;
    keys.rot = {{0, AboutY(quarter)}, {5, AboutY(quarter)}, {10, AboutY(quarter)}};
    AnimationTrack track(keys);

    ASSERT_EQ(track.Rotations().size(), 3u);
    // The key at the start frame keeps its place in the list but carries no rotation.
    EXPECT_EQ(track.Rotations()[1].q, D3DXQUATERNION());
    ExpectMatrixNear(*track.Sample(5), D3DXMATRIX());
    // The deltas at frames 0 and 5 both drop out, so frame 10 turns by its own 90° only.
    ExpectMatrixNear(*track.Sample(10), RotationY(quarter));
}

// Positions: frame 2.9 -> 2 ---- 4.5 -> 4
TEST(AnimationTrackTest, FractionalKeyFramesTruncateTowardZero) {
    KeyTrack keys;
    keys.pos = {{2.9f, {0, 0, 0}}, {4.5f, {2, 0, 0}}, {-1.7f, {0, 0, 0}}};
    AnimationTrack track(keys);
    EXPECT_EQ(track.Positions()[0].frame, -1); // sorted: -1.7 became -1
    EXPECT_EQ(track.Positions()[1].frame, 2);
    EXPECT_EQ(track.Positions()[2].frame, 4);
    // Frame 3 lies between frame 2 (x 0) and frame 4 (x 2): (3 - 2) / (4 - 2) * 2 gives 1.
    ExpectMatrixNear(*track.Sample(3), Translation(1, 0, 0));
}

// Scales: frame 0 (2,2,2) ---- 10 (2,2,2)
TEST(AnimationTrackTest, ScaleKeysMultiplyOnlyTheDiagonal) {
    // An eighth of a turn, π/4.
    const float eighth = std::acos(0.0f) / 2;
    KeyTrack keys;
    keys.scl = {{0, {2, 2, 2}}, {10, {2, 2, 2}}};
    AnimationTrack unrotated(keys);
    D3DXMATRIX doubled;
    D3DXMatrixScaling(&doubled, 2, 2, 2);
    ExpectMatrixNear(*unrotated.Sample(5), doubled);

    // The rotation reaches π/4 at frame 1 and holds there, so at frame 5 it is fully applied while
    // the scale is still 2.
    keys.rot = {{0, D3DXQUATERNION()}, {1, AboutY(eighth)}};
    AnimationTrack rotated(keys);
    D3DXMATRIX expected = RotationY(eighth);
    // Only the diagonal is doubled and the off-diagonal sine terms stay as they are, which a full
    // matrix product with the scale would not give.
    expected._11 *= 2;
    expected._22 *= 2;
    expected._33 *= 2;
    ExpectMatrixNear(*rotated.Sample(5), expected);
}

TEST(AnimationTrackTest, ChannelsWithFewerThanTwoKeysContributeNothing) {
    KeyTrack keys;
    keys.pos = {{0, {5, 5, 5}}};
    keys.scl = {{0, {3, 3, 3}}};
    keys.rot = {{0, AboutY(1.0f)}};
    AnimationTrack track(keys);
    // Each channel has a single key, so the result is the identity and not that key's value.
    ExpectMatrixNear(*track.Sample(0), D3DXMATRIX());
}

TEST(AnimationTrackTest, SamplingTheSameFrameTwiceGivesTheSameMatrix) {
    KeyTrack keys;
    keys.pos = {{0, {0, 0, 0}}, {10, {1, 2, 3}}};
    keys.rot = {{0, D3DXQUATERNION()}, {10, AboutY(1.0f)}};
    AnimationTrack track(keys);
    const D3DXMATRIX first = *track.Sample(7.25f);
    // first is a copy taken before a Sample at another frame, so whatever state Sample keeps
    // between calls must not change the repeated result.
    track.Sample(2);
    EXPECT_EQ(*track.Sample(7.25f), first);
}

// Positions: frame 0 (0) ---- 5 (1) 5 (3) ---- 10 (5): two keys truncate to the same frame
TEST(AnimationTrackTest, EqualKeyFramesNeverDivideByZero) {
    KeyTrack keys;
    // Frames 5.2 and 5.7 both truncate to 5.
    keys.pos = {{0, {0, 0, 0}}, {5.2f, {1, 0, 0}}, {5.7f, {3, 0, 0}}, {10, {5, 0, 0}}};
    AnimationTrack track(keys);
    for (const float frame : {4.0f, 5.0f, 5.5f, 7.5f}) {
        const D3DXMATRIX& m = *track.Sample(frame);
        EXPECT_TRUE(std::isfinite(m._41)) << frame;
    }
    // Up to the shared frame the first of the two keys is approached; from it on the second holds.
    EXPECT_NEAR(track.Sample(4)->_41, 0.8f, Tolerance);
    // Frame 4 lies between 0 (x 0) and the first frame-5 key (x 1), giving 4/5 = 0.8. From frame 5
    // the second key, x 3, holds, and 7.5 lies halfway from 3 to 5, giving 4.
    EXPECT_NEAR(track.Sample(5)->_41, 3.0f, Tolerance);
    EXPECT_NEAR(track.Sample(7.5f)->_41, 4.0f, Tolerance);
}

// File order: 20 (2,0,0), 0 (0,0,0), 10 (1,0,0) -- keys out of order are sorted by frame.
TEST(AnimationTrackTest, KeysOutOfOrderAreSortedAndTheSearchEnds) {
    KeyTrack keys;
    keys.pos = {{20, {2, 0, 0}}, {0, {0, 0, 0}}, {10, {1, 0, 0}}};
    AnimationTrack track(keys);
    // Once sorted as 0, 10, 20, frame 5 gives 0.5, frame 15 gives 1.5, and frame 25 holds the last
    // key at 2.
    EXPECT_NEAR(track.Sample(5)->_41, 0.5f, Tolerance);
    EXPECT_NEAR(track.Sample(15)->_41, 1.5f, Tolerance);
    EXPECT_NEAR(track.Sample(25)->_41, 2.0f, Tolerance);
}

TEST(AnimationTrackTest, AFrameThatIsNotANumberTakesTheFirstKey) {
    KeyTrack keys;
    keys.pos = {{0, {1, 0, 0}}, {10, {2, 0, 0}}};
    keys.scl = {{0, {1, 1, 1}}, {std::numeric_limits<float>::infinity(), {4, 4, 4}}};
    AnimationTrack track(keys);
    // A NaN frame samples the first position key, so x is 1.
    EXPECT_EQ(track.Sample(std::numeric_limits<float>::quiet_NaN())->_41, 1.0f);
    // An infinite key frame becomes the largest int32 value.
    EXPECT_EQ(track.Scales()[1].frame, std::numeric_limits<std::int32_t>::max());
}
