#pragma once
// The render option of the olmadra-modelinfo command: one frame of a model's animation drawn
// headless and written as a PNG image, kept apart from main() so tests can run it.
#include <cstdio>

/// Side of the square image RunModelRender writes, in pixels.
constexpr int ModelRenderSize = 512;

/// Parses the model file at `path`, builds its scene nodes (textures by base name from the
/// model's directory), poses them at `frame` (clamped to the animation) and draws the nodes the
/// game draws (every node but the bones) as the model viewer frames them: from (0, r, -2r) towards
/// the origin, r the model's radius, with a 45° lens and lighting off, on a grey-blue background.
/// Writes the picture to `pngPath`. Needs a video driver (SDL_VIDEODRIVER=offscreen renders
/// without a display). Returns 0, or 1 with the reason written to `err`.
int RunModelRender(const char* path, float frame, const char* pngPath, std::FILE* err);
