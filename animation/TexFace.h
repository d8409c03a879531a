#pragma once
// Texture indices of one triangle: corner k uses texture vertex index[k].
#include <array>
#include <cstdint>

struct TexFace {
    std::array<std::int32_t, 3> index{}; ///< indices into the object's m_texvertex
};
