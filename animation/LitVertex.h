#pragma once
// A vertex with position, normal and one texture coordinate set (format 274 = XYZ | NORMAL | TEX1).
#include "platform/gfx/D3DTypes.h"

struct LitVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    float tu = 0;
    float tv = 0;
};

/// Vertex format code of LitVertex.
constexpr DWORD LitVertexFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

static_assert(sizeof(LitVertex) == 32);
static_assert(LitVertexFVF == 274);
