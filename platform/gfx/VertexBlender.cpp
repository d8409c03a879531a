/*
 * Does the fixed-function vertex blend in software, one vertex at a time: position, normal,
 * weights and indices are read at the layout's offsets, and the weighted sum of each world
 * matrix's result is written out.
 */
#include "platform/gfx/VertexBlender.h"

#include <cstring>

void VertexBlender::Blend(const std::uint8_t* vertices, UINT count, const FvfLayout& layout,
                          DWORD vertexBlend, bool indexed, const D3DMATRIX* world,
                          std::vector<float>& positions, std::vector<float>& normals) {
    positions.resize(std::size_t(count) * 3);
    normals.resize(layout.normal >= 0 ? std::size_t(count) * 3 : 0);
    // D3DVBF_0WEIGHTS means no explicit weight; any other value is itself the count, and there is
    // one more matrix than explicit weights.
    const UINT explicitWeights = vertexBlend == D3DVBF_0WEIGHTS ? 0 : vertexBlend;
    const UINT matrices = explicitWeights + 1;
    const bool useIndices = indexed && layout.blendIndices >= 0;

    for (UINT v = 0; v < count; ++v) {
        const std::uint8_t* vertex = vertices + std::size_t(v) * layout.stride;
        float p[3];
        std::memcpy(p, vertex + layout.position, sizeof p);
        float n[3] = {0, 0, 0};
        if (layout.normal >= 0) {
            std::memcpy(n, vertex + layout.normal, sizeof n);
        }
        float weights[4] = {0, 0, 0, 0};
        float sum = 0;
        for (UINT j = 0; j < explicitWeights && j < layout.blendWeights && j < 3; ++j) {
            // Weights are floats right after the position's twelve bytes.
            std::memcpy(&weights[j], vertex + layout.position + 12 + 4 * j, 4);
            sum += weights[j];
        }
        // Example: D3DVBF_2WEIGHTS with 0.25 and 0.5 gives the third matrix weight 0.25.
        weights[matrices - 1] = 1.0f - sum;
        // Defaults 0 to 3, so without indices matrix j is world[j].
        std::uint8_t indices[4] = {0, 1, 2, 3};
        if (useIndices) {
            std::memcpy(indices, vertex + layout.blendIndices, 4);
        }

        float outP[3] = {0, 0, 0};
        float outN[3] = {0, 0, 0};
        for (UINT j = 0; j < matrices && j < 4; ++j) {
            const float w = weights[j];
            // A zero weight adds nothing, so its matrix is not read.
            if (w == 0.0f) {
                continue;
            }
            const D3DMATRIX& m = world[indices[j]];
            for (int c = 0; c < 3; ++c) {
                outP[c] += w * (p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
                // Normals skip row 3, the translation, and are not renormalised.
                outN[c] += w * (n[0] * m.m[0][c] + n[1] * m.m[1][c] + n[2] * m.m[2][c]);
            }
        }
        std::memcpy(&positions[std::size_t(v) * 3], outP, sizeof outP);
        if (layout.normal >= 0) {
            std::memcpy(&normals[std::size_t(v) * 3], outN, sizeof outN);
        }
    }
}
