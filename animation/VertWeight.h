#pragma once
// The bones that move one vertex and their weights.
#include <cstdint>
#include <vector>

struct VertWeight {
    std::vector<std::int32_t> ID; ///< bone numbers (positions in ModelData::m_boneid), file order
    std::vector<float> fWeight;   ///< one weight per entry of ID
};
