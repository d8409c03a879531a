/*
 * Builds the fixed table of the board's 22 bodies once and serves it by reference. The stone start
 * positions and densities that the table uses are also read by the rest of the match code. Stones
 * take their mesh files by side and index, while all tiles share one mesh and all cubes another.
 */
#include "match/Board.h"

namespace {

constexpr float kTileDensity = 1000.0f;
constexpr float kCubeDensity = 10000.0f;
constexpr float kStoneDensities[kStonesPerSide] = {30, 20, 40, 10, 100};
constexpr const char* kStoneDirectory = "./mesh/smlie";
constexpr const char* kMeshDirectory = "./mesh";

std::array<BodySpec, kBodyCount> MakeBoard() {
    static constexpr const char* redFiles[kStonesPerSide] = {
        "./mesh/smlie/slime_r1.X", "./mesh/smlie/slime_r2.X", "./mesh/smlie/slime_r3.X",
        "./mesh/smlie/slime_r4.X", "./mesh/smlie/slime_r5.X"};
    static constexpr const char* blueFiles[kStonesPerSide] = {
        "./mesh/smlie/slime_b1.X", "./mesh/smlie/slime_b2.X", "./mesh/smlie/slime_b3.X",
        "./mesh/smlie/slime_b4.X", "./mesh/smlie/slime_b5.X"};
    constexpr NxVec3 tiles[kBoardTiles] = {
        {-30.1f, 0, 30.1f}, {0, 0, 20.1f},  {30.1f, 0, 30.1f},   {30.1f, 0, 0},
        {30.1f, 0, -30.1f}, {0, 0, -20.1f}, {-30.1f, 0, -30.1f}, {-30.1f, 0, 0},
    };
    constexpr NxVec3 cubes[kBigCubes] = {{90.5f, 0, 0}, {-90.5f, 0, 0}, {0, 0, -90.5f}, {0, 0, 90.5f}};
    std::array<BodySpec, kBodyCount> board{};
    for (int i = 0; i < kStonesPerSide; ++i) {
        // Each side's stones sit in a row along z. RedStart(2) is (-25, 31.5, 0), and its blue
        // twin mirrors x to 25; both sides use the same density per index.
        board[StoneBody(Side::Red, i)] = {redFiles[i], kStoneDirectory, RedStart(i), StoneDensity(i)};
        board[StoneBody(Side::Blue, i)] = {blueFiles[i], kStoneDirectory, BlueStart(i), StoneDensity(i)};
    }
    for (int i = 0; i < kBoardTiles; ++i)
        board[kFirstTile + i] = {"./mesh/nemo.X", kMeshDirectory, tiles[i], kTileDensity};
    for (int i = 0; i < kBigCubes; ++i)
        board[kFirstCube + i] = {"./mesh/bigcube.X", kMeshDirectory, cubes[i], kCubeDensity};
    return board;
}

} // namespace

const std::array<BodySpec, kBodyCount>& BoardBodies() {
    // A function-local static, so the table is made on the first call only, and C++ guarantees
    // that first initialization runs once even with concurrent callers.
    static const std::array<BodySpec, kBodyCount> board = MakeBoard();
    return board;
}

NxVec3 RedStart(int i) {
    return {-25.0f, 31.5f, -30.0f + 15.0f * static_cast<float>(i)};
}

NxVec3 BlueStart(int i) {
    return {25.0f, 31.5f, -30.0f + 15.0f * static_cast<float>(i)};
}

float StoneDensity(int i) {
    return kStoneDensities[i];
}
