#pragma once
// Vertex blending on the processor: positions and normals of blended vertices carried into world
// space by a weighted sum of world matrices, as the fixed-function pipeline does with
// D3DRS_VERTEXBLEND (and D3DRS_INDEXEDVERTEXBLENDENABLE).
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/FvfLayout.h"

#include <vector>

class VertexBlender {
public:
    /// Blends count vertices starting at vertices (stride layout.stride). vertexBlend is the
    /// D3DRS_VERTEXBLEND value (D3DVBF_0WEIGHTS: one matrix, weight 1; D3DVBF_nWEIGHTS: n explicit
    /// weights, the last weight is 1 minus their sum). With indexed and the layout's byte indices,
    /// matrix j of a vertex is world[index j], otherwise world[j]. world holds 256 matrices.
    /// Results: three floats per vertex in positions (and normals when the layout has them).
    static void Blend(const std::uint8_t* vertices, UINT count, const FvfLayout& layout, DWORD vertexBlend,
                      bool indexed, const D3DMATRIX* world, std::vector<float>& positions,
                      std::vector<float>& normals);
};
