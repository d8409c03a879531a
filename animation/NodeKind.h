#pragma once
// What a scene node is, stored in every node.
#include <cstdint>

enum class NodeKind : std::int32_t {
    Plain = 0, ///< a scene object that draws nothing
    Bone = 1,  ///< a bone: drawn as a marker cube, gives a skin matrix to the palette
    Mesh = 2,  ///< an "Editable_mesh" with geometry
};
