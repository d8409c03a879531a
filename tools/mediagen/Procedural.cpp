/*
 * Deterministic 2D noise and distance helpers: an integer hash gives each lattice point a value in
 * [0, 1], ValueNoise blends the four points around a position, and Fbm layers octaves of it.
 */
#include "tools/mediagen/Procedural.h"

#include <algorithm>
#include <cmath>

namespace {

float Lattice(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits over 2^24 - 1 make both 0 and 1 reachable.
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

} // namespace

namespace Procedural {

float Smoothstep(float edge0, float edge1, float x) {
    // Swapped edges give a falling ramp, e.g. (0.45, 0.05, 0.25) gives t = 0.5 and a result of
    // 0.5.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float ValueNoise(float x, float y, uint32_t seed) {
    // Flooring before the cast keeps negative inputs in the cell to their left instead of rounding
    // towards zero.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = Smoothstep(0.0f, 1.0f, x - fx);
    const float ty = Smoothstep(0.0f, 1.0f, y - fy);
    const float top = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * tx;
    const float bottom =
        Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

float Fbm(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(x, y, seed + i) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    // Dividing by the sum of the weights keeps the result in [0, 1].
    return sum / total;
}

float RoundedBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x - cx) - halfW + radius;
    const float qy = std::fabs(y - cy) - halfH + radius;
    // E.g. the centre of a box with half sizes 2 and 1 and radius 0.5 gives qx = -1.5, qy = -0.5
    // and distance -1, one unit inside the nearest edge.
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

} // namespace Procedural
