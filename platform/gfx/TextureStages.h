#pragma once
// Texture stage set-ups that several drawers share.
class Direct3DDevice;

/// Stage 0 multiplies the texture by the diffuse colour, for colour and for alpha alike.
void SetTextureTimesDiffuse(Direct3DDevice* device);

/// SetTextureTimesDiffuse, stage 0 reading texture coordinates 0 untransformed, and stage 1 (with
/// every stage after it) off: one textured stage, as text and interface quads draw.
void SetSingleTextureStage(Direct3DDevice* device);
