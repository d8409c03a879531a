#pragma once
// The keyframes of one object: position, rotation and scale keys, in file order.
#include "platform/math/D3DXMath.h"

#include <vector>

struct PosKey {
    float frame = 0; ///< animation frame of the key
    D3DXVECTOR3 value;
};

struct RotKey {
    float frame = 0; ///< animation frame of the key
    D3DXQUATERNION value;
};

struct SclKey {
    float frame = 0; ///< animation frame of the key
    D3DXVECTOR3 value;
};

struct KeyTrack {
    float start = 0; ///< first animation frame (the model's m_animstart)
    float end = 0;   ///< last animation frame (the model's m_animend)
    std::vector<PosKey> pos;
    std::vector<RotKey> rot;
    std::vector<SclKey> scl;
};
