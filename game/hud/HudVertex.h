#pragma once
// A pre-transformed, coloured, textured vertex of the HUD.
#include "platform/gfx/D3DTypes.h"

/// Screen-space vertex in back-buffer pixels (FVF 0x144, 28 bytes).
struct HudVertex {
    static constexpr DWORD Fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    float x = 0;          ///< pixels from the left
    float y = 0;          ///< pixels from the top
    float z = 0;          ///< always 0
    float rhw = 1;        ///< always 1
    D3DCOLOR diffuse = 0; ///< ARGB
    float tu = 0;         ///< texture coordinate across
    float tv = 0;         ///< texture coordinate down
};
static_assert(sizeof(HudVertex) == 28, "HudVertex must match FVF 0x144");
static_assert(HudVertex::Fvf == 0x144);
