#include "animation/AnimationTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// A key frame truncated toward zero; NaN becomes 0 and values beyond 32 bits saturate.
std::int32_t TruncateFrame(float frame) {
    if (std::isnan(frame)) {
        return 0;
    }
    const double t = std::trunc(static_cast<double>(frame));
    if (t <= std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (t >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(t);
}

template <typename Key>
void SortByFrame(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
}

/// The pair of keys that brackets frame x in a list sorted by frame: indices k0 <= k1 with k0 the
/// last key at or before x and k1 the first key after it (k0 = k1 at or past either end, and for a
/// frame that is not a number). False for a list of fewer than two keys. k0 < k1 implies
/// frame[k0] <= x < frame[k1], so their frames differ.
template <typename Key>
bool FindKeys(float x, const std::vector<Key>& keys, std::size_t& k0, std::size_t& k1) {
    const std::size_t n = keys.size();
    if (n <= 1) {
        return false;
    }
    if (x >= static_cast<float>(keys[n - 1].frame)) {
        k0 = k1 = n - 1;
        return true;
    }
    if (!(x >= static_cast<float>(keys[0].frame))) {
        k0 = k1 = 0;
        return true;
    }
    const auto after = std::upper_bound(keys.begin(), keys.end(), x, [](float frame, const Key& key) {
        return frame < static_cast<float>(key.frame);
    });
    k1 = static_cast<std::size_t>(after - keys.begin());
    k0 = k1 - 1;
    return true;
}

/// Where x lies between two key frames, 0 at f0 and 1 at f1 (f1 > f0).
float KeyFraction(std::int32_t f0, std::int32_t f1, float x) {
    const float a = static_cast<float>(f0);
    return (x - a) / (static_cast<float>(f1) - a);
}

} // namespace

AnimationTrack::AnimationTrack(const KeyTrack& track) {
    positions.reserve(track.pos.size());
    for (const PosKey& key : track.pos) {
        positions.push_back({TruncateFrame(key.frame), key.value});
    }
    rotations.reserve(track.rot.size());
    for (std::size_t i = 0; i < track.rot.size(); ++i) {
        RotationKey key;
        key.frame = TruncateFrame(track.rot[i].frame);
        if (i > 0) {
            const D3DXQUATERNION delta =
                track.rot[i].frame > track.start ? track.rot[i].value : D3DXQUATERNION();
            D3DXQuaternionMultiply(&key.q, &rotations[i - 1].q, &delta);
        }
        rotations.push_back(key);
    }
    scales.reserve(track.scl.size());
    for (const SclKey& key : track.scl) {
        scales.push_back({TruncateFrame(key.frame), key.value});
    }
    SortByFrame(positions);
    SortByFrame(rotations);
    SortByFrame(scales);
}

const D3DXMATRIX* AnimationTrack::Sample(float frame) {
    D3DXMatrixIdentity(&result);
    std::size_t k0 = 0, k1 = 0;

    if (FindKeys(frame, rotations, k0, k1)) {
        D3DXQUATERNION q = rotations[k0].q;
        if (k0 != k1) {
            D3DXQuaternionSlerp(&q, &rotations[k0].q, &rotations[k1].q,
                                KeyFraction(rotations[k0].frame, rotations[k1].frame, frame));
        }
        D3DXMatrixRotationQuaternion(&result, &q);
    }
    if (FindKeys(frame, positions, k0, k1)) {
        D3DXVECTOR3 p = positions[k0].value;
        if (k0 != k1) {
            D3DXVec3Lerp(&p, &positions[k0].value, &positions[k1].value,
                         KeyFraction(positions[k0].frame, positions[k1].frame, frame));
        }
        result._41 = p.x;
        result._42 = p.y;
        result._43 = p.z;
    }
    if (FindKeys(frame, scales, k0, k1)) {
        D3DXVECTOR3 s = scales[k0].value;
        if (k0 != k1) {
            D3DXVec3Lerp(&s, &scales[k0].value, &scales[k1].value,
                         KeyFraction(scales[k0].frame, scales[k1].frame, frame));
        }
        result._11 *= s.x;
        result._22 *= s.y;
        result._33 *= s.z;
    }
    return &result;
}
