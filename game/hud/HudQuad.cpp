/*
 * Fills a HUD quad's four strip vertices from a pixel rectangle; a u1 below 1 shows only the left
 * part of the texture.
 */
#include "game/hud/HudQuad.h"

void HudQuad::Set(float x0, float y0, float x1, float y1, float u1) {
    vertices[0] = {x0, y1, 0, 1, 0xFFFFFFFF, 0, 1};
    vertices[1] = {x0, y0, 0, 1, 0xFFFFFFFF, 0, 0};
    vertices[2] = {x1, y1, 0, 1, 0xFFFFFFFF, u1, 1};
    vertices[3] = {x1, y0, 0, 1, 0xFFFFFFFF, u1, 0};
}

void HudQuad::SetDiffuse(D3DCOLOR colour) {
    for (HudVertex& vertex : vertices)
        vertex.diffuse = colour;
}
