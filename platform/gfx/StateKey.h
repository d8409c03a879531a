#pragma once
// Names one device state: its kind and up to two numbers (state, stage or slot).
#include "platform/gfx/D3DTypes.h"

enum class StateKind {
    RenderState,  ///< a = D3DRENDERSTATETYPE
    StageState,   ///< a = stage, b = D3DTEXTURESTAGESTATETYPE
    SamplerState, ///< a = sampler, b = D3DSAMPLERSTATETYPE
    Transform,    ///< a = D3DTRANSFORMSTATETYPE
    Material,
    Light,       ///< a = light index
    LightEnable, ///< a = light index
    Viewport,
    Fvf,
    Texture, ///< a = stage
    StreamSource,
    Indices,
};

struct StateKey {
    StateKind kind = StateKind::RenderState;
    DWORD a = 0;
    DWORD b = 0;
    bool operator==(const StateKey&) const = default;
};
