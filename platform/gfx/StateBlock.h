#pragma once
// A state block of a StateTrackingDevice: the states it names and their stored values. Capture
// reads the values from the device, Apply sets them through the device's own setters.
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/Direct3DStateBlock.h"
#include "platform/gfx/StateKey.h"

#include <vector>

class StateTrackingDevice;

class StateBlock : public Direct3DStateBlock {
public:
    /// An empty block of device (the block holds a reference on it).
    explicit StateBlock(StateTrackingDevice* device);

    /// Names a state as part of the block (once, however often it is added).
    void Add(StateKey key);
    /// The stored values; the block holds one reference on each bound object in them.
    DeviceState& Values() { return values; }
    /// The states of a CreateStateBlock of the given kind.
    void AddAll(D3DSTATEBLOCKTYPE type, const DeviceState& current);

    HRESULT Capture() override;
    HRESULT Apply() override;

private:
    ~StateBlock() override;

    StateTrackingDevice* device;
    std::vector<StateKey> keys;
    DeviceState values;
};
