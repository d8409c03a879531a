#pragma once
// A set of device states recorded between BeginStateBlock and EndStateBlock (or all states of a
// kind, CreateStateBlock) with their values.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/RefCounted.h"

class Direct3DStateBlock : public RefCounted {
public:
    /// Replaces the stored values with the device's current values of the same states.
    virtual HRESULT Capture() = 0;
    /// Sets the stored values on the device.
    virtual HRESULT Apply() = 0;
};
