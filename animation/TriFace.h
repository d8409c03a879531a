#pragma once
// One triangle of a model object.
#include <array>
#include <cstdint>

struct TriFace {
    std::int32_t matID = 0;              ///< the triangle's material id ("MaterialID")
    std::array<std::int32_t, 3> index{}; ///< vertex indices into the object's m_vertex, file order
};
