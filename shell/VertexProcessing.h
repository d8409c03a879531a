#pragma once
// Kinds of vertex processing a device can be created with, and their creation flags.
#include "platform/gfx/D3DTypes.h"

/// Vertex processing of a device; the catalogue lists them best first.
enum class VertexProcessing {
    Software = 0,
    Mixed = 1,
    Hardware = 2,
    PureHardware = 3,
};

/// D3DCREATE flags for a kind: 0x20, 0x80, 0x40, 0x50 in the order above; 0 for other values.
DWORD CreationFlagsOf(VertexProcessing kind);
