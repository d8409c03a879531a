#pragma once
// Which nodes NodeManager::Render and RenderBounds draw.
#include <cstdint>

enum class RenderSet : std::int32_t {
    All = 0,    ///< every node
    Bones = 1,  ///< the bones only
    Others = 2, ///< every node that is not a bone
};
