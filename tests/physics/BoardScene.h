#pragma once
// Meshes made in code in the shapes of the game's media, and the game's board of 22 bodies built
// from them through CreateMeshActor. Shared by the physics tests and benchmarks.
#include "physics/PhysicsWorld.h"
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <vector>

/// Positions and 16-bit triangle indices, front faces clockwise as Direct3D draws them.
struct MeshGeometry {
    std::vector<NxVec3> points;
    std::vector<std::uint16_t> indices; ///< three per triangle
};

/// A box of size (x, y, z) with 4 vertices per face (24, as render meshes split them for texture
/// coordinates); origin at the centre of its base, or at its centre.
MeshGeometry BoxGeometry(const NxVec3& size, bool originAtBase);
/// The stone: a rounded blob 8 wide and 6 tall with a flattened base, origin at the base centre,
/// about 760 vertices with a texture seam (duplicated column), about 1,500 triangles.
MeshGeometry StoneGeometry();

/// A mesh made without a device in vertex format fvf (position first) holding geometry; the
/// elements after the position are filled with a pattern. The caller releases it.
D3DXMesh* MakeMesh(const MeshGeometry& geometry, DWORD fvf = D3DFVF_XYZ, DWORD options = 0);

/// One body of the game's board.
struct BoardBody {
    const MeshGeometry* geometry;
    NxVec3 position;
    float density;
};

/// The game's 22 bodies in its order: RED stones 0..4, BLUE stones 0..4, tiles 0..7 (30 x 30 x 30,
/// density 1000), cubes 0..3 (30 x 30 x 30, density 10000), at the game's start positions.
const std::vector<BoardBody>& GameBoard();
/// Creates the actors of GameBoard() in the current world, in order; null where one fails.
std::vector<NxActor*> CreateGameBoard();
