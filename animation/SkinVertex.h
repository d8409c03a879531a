#pragma once
// A render-ready vertex of a model object: vertex format 0x111C (XYZB4 with the last beta as four
// bone bytes, normal, one texture coordinate set), 48 bytes.
#include "platform/math/D3DXMath.h"

#include <cstddef>
#include <cstdint>

/// Texture coordinate of a merged vertex that no triangle corner has given coordinates yet.
constexpr float UnsetTexCoord = 9999.0f;

struct SkinVertex {
    D3DXVECTOR3 position;
    float blend[3] = {0, 0, 0}; ///< the first three bone weights; zero for an object without weights
    std::uint32_t indices = 0;  ///< bone numbers, one per byte, byte 0 the least significant
    D3DXVECTOR3 normal;
    float tu = UnsetTexCoord;
    float tv = UnsetTexCoord;
};

/// Vertex format code of SkinVertex.
constexpr std::uint32_t SkinVertexFVF = 0x111C;

static_assert(sizeof(SkinVertex) == 48);
static_assert(offsetof(SkinVertex, blend) == 12);
static_assert(offsetof(SkinVertex, indices) == 24);
static_assert(offsetof(SkinVertex, normal) == 28);
static_assert(offsetof(SkinVertex, tu) == 40);
static_assert(offsetof(SkinVertex, tv) == 44);
