#pragma once
// A textured rectangle of the HUD, drawn as a two-triangle strip.
#include "game/hud/HudVertex.h"

/// Four vertices in strip order: bottom left, top left, bottom right, top right.
struct HudQuad {
    /// Rectangle from (x0, y0) (top left) to (x1, y1) (bottom right) in pixels, u from 0 on the
    /// left to u1 on the right, v from 0 at the top to 1 at the bottom, opaque white.
    void Set(float x0, float y0, float x1, float y1, float u1);
    /// Gives every vertex the colour (ARGB).
    void SetDiffuse(D3DCOLOR colour);

    HudVertex vertices[4];
};
