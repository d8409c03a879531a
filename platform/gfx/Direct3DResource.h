#pragma once
// Base of the device's resources (textures, surfaces, vertex and index buffers).
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/RefCounted.h"

class Direct3DResource : public RefCounted {
public:
    /// The kind of resource.
    virtual D3DRESOURCETYPE GetType() const = 0;
};
