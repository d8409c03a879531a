#pragma once
#include <cstdint>

/// Small deterministic helpers for painting textures from code.
namespace Procedural {

/// 0 below `edge0`, 1 above `edge1`, a smooth cubic ramp between.
float Smoothstep(float edge0, float edge1, float x);
/// Value noise in [0, 1] on the integer lattice, smoothly interpolated; `seed` picks the pattern.
float ValueNoise(float x, float y, uint32_t seed);
/// Sum of `octaves` value-noise layers, each twice the frequency and half the weight; in [0, 1].
float Fbm(float x, float y, int octaves, uint32_t seed);
/// Signed distance (negative inside) from (x, y) to the box centred at (cx, cy) with half sizes
/// halfW, halfH whose corners are rounded with `radius`.
float RoundedBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius);

} // namespace Procedural
