#pragma once
// The keyframe track of one scene node: position, rotation and scale keys on integer frames, and
// the matrix they give at a frame.
#include "animation/KeyTrack.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <vector>

class AnimationTrack {
public:
    struct PositionKey {
        std::int32_t frame = 0; ///< key frame, truncated toward zero
        D3DXVECTOR3 value;
    };
    struct RotationKey {
        std::int32_t frame = 0; ///< key frame, truncated toward zero
        D3DXQUATERNION q;       ///< absolute rotation: the running product of the file's deltas
    };
    struct ScaleKey {
        std::int32_t frame = 0; ///< key frame, truncated toward zero
        D3DXVECTOR3 value;
    };

    /// Builds the key lists from a parsed track: frames truncated toward zero (and held inside the
    /// 32-bit range); rotation key 0 is the identity and key i multiplies key i-1 by the file's
    /// quaternion i when that key's frame lies after the track's start, else by the identity.
    /// Each list is then sorted by frame, keeping file order among equal frames, so that a file
    /// with keys out of order still gives every key its value at its frame.
    explicit AnimationTrack(const KeyTrack& track);

    /// The matrix of a frame: the slerped rotation, the lerped position in the translation row,
    /// and the lerped scale multiplied into the three diagonal elements only. A channel with fewer
    /// than two keys contributes nothing; frames before the first key or after the last take that
    /// key's value. Between keys, the pair is the last key at or before the frame and the first key
    /// after it, so equal frames never divide by zero. The result stays valid until the next Sample.
    const D3DXMATRIX* Sample(float frame);

    const std::vector<PositionKey>& Positions() const { return positions; }
    const std::vector<RotationKey>& Rotations() const { return rotations; }
    const std::vector<ScaleKey>& Scales() const { return scales; }

private:
    std::vector<PositionKey> positions;
    std::vector<RotationKey> rotations;
    std::vector<ScaleKey> scales;
    D3DXMATRIX result; ///< the last Sample
};
