#pragma once
// The board a match is played on: 22 bodies in a fixed order (RED stones 0..4, BLUE stones 0..4,
// tiles 0..7, cubes 0..3), each with its mesh file, start position and density.
#include "physics/NxVec3.h"

#include <array>
#include <cstdint>

/// Number of stones of each side.
constexpr int kStonesPerSide = 5;
/// Number of board tiles.
constexpr int kBoardTiles = 8;
/// Number of outer cubes.
constexpr int kBigCubes = 4;
/// Number of bodies of a match.
constexpr int kBodyCount = 2 * kStonesPerSide + kBoardTiles + kBigCubes;
/// Body index of tile 0; the tiles follow the stones.
constexpr int kFirstTile = 2 * kStonesPerSide;
/// Body index of cube 0; the cubes follow the tiles.
constexpr int kFirstCube = kFirstTile + kBoardTiles;
/// A stone whose world y is not greater than this is down (scene units).
constexpr float kDownHeight = 25.0f;
/// True for a stone standing at height y (its frame's world y): down at kDownHeight or below.
constexpr bool IsDownAt(float y) {
    return y <= kDownHeight;
}

/// The two sides; RED plays first.
enum class Side : std::uint8_t { Red, Blue };

/// One body of the board.
struct BodySpec {
    const char* meshFile;         ///< X file, relative to the media folder ("./mesh/nemo.X")
    const char* textureDirectory; ///< folder of the mesh's textures, relative to the media folder
    NxVec3 start;                 ///< position of the body's frame at the start, scene units
    float density;                ///< mass per cubic scene unit
};

/// The 22 bodies in board order.
const std::array<BodySpec, kBodyCount>& BoardBodies();
/// Body index of a side's stone 0..4.
constexpr int StoneBody(Side side, int stone) {
    return (side == Side::Blue ? kStonesPerSide : 0) + stone;
}
/// Start position of RED stone i (scene units).
NxVec3 RedStart(int i);
/// Start position of BLUE stone i (scene units).
NxVec3 BlueStart(int i);
/// Density of stone i of either side.
float StoneDensity(int i);
